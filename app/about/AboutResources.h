#pragma once
// The About window's resources (:/about) live in a static library; nothing would pull them into the
// program unless something calls their registration. Every reader of :/about calls this first.

void EnsureAboutResources();
