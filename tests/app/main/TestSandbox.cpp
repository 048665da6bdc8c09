/*
 * Moves the whole process into a temporary folder tree and points XDG_CONFIG_HOME at it, then puts
 * both back. The path helpers derive from the one temporary directory, so the registry reader and
 * writer use the same file. The current folder and the environment are shared by the process, so
 * sandboxes that overlap must be destroyed in reverse order of creation.
 */
#include "TestSandbox.h"

#include <QDir>
#include <QFile>

TestSandbox::TestSandbox()
    : FOldFolder(QDir::currentPath()),
      FOldConfig(qgetenv("XDG_CONFIG_HOME")),
      FHadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    if (!FDir.isValid()) return;
    QDir(FDir.path()).mkpath(QStringLiteral("work"));
    QDir(FDir.path()).mkpath(QStringLiteral("config"));
    QDir::setCurrent(Folder());
    qputenv("XDG_CONFIG_HOME", ConfigFolder().toLocal8Bit());
}

TestSandbox::~TestSandbox() {
    // Leaves the work folder here because FDir, which deletes it, is destroyed only after this
    // body.
    QDir::setCurrent(FOldFolder);
    // An unset variable and an empty one both read as empty bytes, so the flag decides which to
    // restore.
    if (FHadConfig)
        qputenv("XDG_CONFIG_HOME", FOldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TestSandbox::Folder() const { return FDir.filePath(QStringLiteral("work")); }

QString TestSandbox::ConfigFolder() const { return FDir.filePath(QStringLiteral("config")); }

QString TestSandbox::RegistryFile() const { return ConfigFolder() + QStringLiteral("/Morlenk Soft/Ordelin.reg"); }

QString TestSandbox::DatabaseFile() const { return Folder() + QStringLiteral("/Ordelin.dat"); }

void TestSandbox::WriteRegistry(const QByteArray& text) const {
    QDir().mkpath(ConfigFolder() + QStringLiteral("/Morlenk Soft"));
    QFile file(RegistryFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

QByteArray TestSandbox::ReadRegistry() const {
    QFile file(RegistryFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
