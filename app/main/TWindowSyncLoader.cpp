// Finding and loading the window's sync module.
#include "app/main/TWindowSyncLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "taskstore/TaskMessages.h"

namespace {

TWindowSyncFactory& Registered() {
    static TWindowSyncFactory factory = nullptr;
    return factory;
}

// What the first load came to: a failure is said again without trying again in the same run.
struct TLoaded {
    bool Tried = false;
    TWindowSyncFactory Factory = nullptr;
    QString Why;
};

TLoaded& Loaded() {
    static TLoaded loaded;
    return loaded;
}

}  // namespace

void TWindowSyncLoader::Register(TWindowSyncFactory factory) { Registered() = factory; }

bool TWindowSyncLoader::Linked() { return Registered() != nullptr; }

QStringList TWindowSyncLoader::Candidates() {
    const QString program = QCoreApplication::applicationDirPath();
    const QString file = QStringLiteral(ORDELIN_SYNC_MODULE_FILE);
    return {QDir::cleanPath(program + QLatin1Char('/') + file),
            QDir::cleanPath(program + QStringLiteral("/" ORDELIN_SYNC_MODULE_DIR "/") + file)};
}

TWindowSyncFactory TWindowSyncLoader::LoadModule(const QString& path, QString& why) {
    // The whole file name: QLibrary tries no other names, and the path is absolute.
    QLibrary library(path);
    // Every symbol bound now: a module that does not fit this program fails here, not at a later call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        why = library.errorString();
        return nullptr;
    }
    auto factory = reinterpret_cast<TWindowSyncFactory>(library.resolve(EntryName));
    if (!factory) why = library.errorString();
    // Never unloaded: the sync's objects and code live until the program ends.
    return factory;
}

TWindowSyncFactory TWindowSyncLoader::Factory(QString& why) {
    if (Registered()) return Registered();
    TLoaded& loaded = Loaded();
    if (!loaded.Tried) {
        loaded.Tried = true;
        const QStringList candidates = Candidates();
        QString missing;
        for (const QString& path : candidates) {
            if (!QFileInfo(path).isFile()) {
                missing = QString::fromStdString(
                    TaskMessages::SyncModuleMissing(QDir::toNativeSeparators(path).toStdString()));
                continue;
            }
            loaded.Factory = LoadModule(path, loaded.Why);
            break;
        }
        if (!loaded.Factory && loaded.Why.isEmpty()) loaded.Why = missing;
    }
    why = loaded.Why;
    return loaded.Factory;
}
