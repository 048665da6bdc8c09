#pragma once
// The About picture before compression: 243 x 68, the program's name beside its card-stack icon.

#include <QImage>

QImage DrawAboutArt();
