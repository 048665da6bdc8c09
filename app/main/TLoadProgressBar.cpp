/*
 * Returns an empty text while hidden, which skips QProgressBar's percentage formatting.
 */
#include "app/main/TLoadProgressBar.h"

QString TLoadProgressBar::text() const { return isTextVisible() ? QProgressBar::text() : QString(); }
