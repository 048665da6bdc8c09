#pragma once
// The 16 colours of a classic Windows 16-colour icon, in palette order.

#include <QRgb>

#include <array>

inline constexpr std::array<QRgb, 16> kVga16Palette = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};
