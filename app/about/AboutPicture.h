#pragma once
// The picture of the About window: the program's name and its icon, a JPEG of 243 x 68 pixels.

#include <QImage>
#include <QString>

inline constexpr int kAboutPictureWidth = 243;
inline constexpr int kAboutPictureHeight = 68;

// Where the JPEG lives among the program's resources.
QString AboutPicturePath();
// The decoded picture; a null image if the resource is missing or damaged.
QImage AboutPicture();
