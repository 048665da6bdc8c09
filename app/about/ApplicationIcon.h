#pragma once
// The program's icon, a stack of index cards, at 32 x 32 and 16 x 16 in 16 colours; both windows use it.

#include <QIcon>

QIcon ApplicationIcon();
