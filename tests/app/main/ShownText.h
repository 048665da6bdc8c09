#pragma once
// The text a caption shows: '&' marks the letter of its Alt key and is not shown; "&&" shows one '&'.
#include <QString>

inline QString ShownText(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}
