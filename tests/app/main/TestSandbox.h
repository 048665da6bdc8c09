#pragma once
// A test's own world: an empty current folder (where Ordelin.dat goes) and its own per-user
// settings folder, both removed afterwards. The old folder and setting come back on destruction.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    bool IsValid() const { return FDir.isValid(); }
    QString Folder() const;        // the current folder while the sandbox lives
    QString ConfigFolder() const;  // $XDG_CONFIG_HOME while the sandbox lives
    QString RegistryFile() const;  // where the per-user settings are kept
    QString DatabaseFile() const;  // Ordelin.dat in the current folder

    // Writes the settings file as given (the text of a .reg file).
    void WriteRegistry(const QByteArray& text) const;
    QByteArray ReadRegistry() const;

private:
    QTemporaryDir FDir;
    QString FOldFolder;
    QByteArray FOldConfig;
    bool FHadConfig = false;
};
