#pragma once
// The red tick of the About window's "OK" button, 16 x 16, and its greyed twin for the disabled state.

#include <QImage>

QImage DrawOkTick(bool enabled);
