#pragma once
// What the file dialogs of export and import show in their list, in Russian. Qt's own dialog takes its
// column titles, the type of a folder, the units of a size and the dates from Qt's translations and the locale,
// and Debian's Russian translation of Qt 6.4 lacks "Folder" while its Russian locale still writes
// "KiB": this model stands between the dialog and its file system model and says those in Russian.
#include <QDateTime>
#include <QIdentityProxyModel>

class QFileDialog;

class TRussianFileModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A size as the list shows it: bytes, then КБ, МБ, ГБ with one decimal.
    static QString SizeText(qint64 bytes);
    // A time of change as the list shows it, in the way the task list writes dates.
    static QString DateText(const QDateTime& when);
    // Puts the model into a non-native dialog and widens the list's columns to their titles and text.
    static void Install(QFileDialog* dialog);
};
