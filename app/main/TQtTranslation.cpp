/*
 * Loads Qt's own Russian texts from its translations folder and installs them for the whole
 * application.
 */
#include "app/main/TQtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* TQtTranslation::Install(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // Russian whatever the user's locale: the whole window speaks Russian.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Otherwise the failed translator would stay a child of app until exit.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
