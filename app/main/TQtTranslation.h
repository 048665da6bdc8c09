#pragma once
// Qt's own texts (the context menu of an edit, the standard buttons) in Russian like the rest of the
// window, from Qt's translation "qtbase_ru".
class QCoreApplication;
class QTranslator;

class TQtTranslation {
public:
    // Loads and installs the translation; returns it (owned by app), or nullptr when it is not installed.
    static QTranslator* Install(QCoreApplication& app);
};
