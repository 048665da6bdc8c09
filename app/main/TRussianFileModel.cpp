// The file dialogs' list in Russian; see the header.
#include "app/main/TRussianFileModel.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {
// The columns of Qt's file system model.
enum TColumn { cName, cSize, cType, cDate };

// Gives null when the source is some other model or not set yet; data() then falls back to the
// proxy's own answer.
QFileSystemModel* Files(const QAbstractItemModel* model) {
    return qobject_cast<QFileSystemModel*>(const_cast<QAbstractItemModel*>(model));
}
}  // namespace

// Below 1024 the exact count is shown. Above that the first division already gives КБ and each
// further one moves a unit up: 1536 gives 1,5 КБ, and 5242880 becomes 5120, then 5,0 МБ.
QString TRussianFileModel::SizeText(qint64 bytes) {
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (bytes < 1024) return russian.toString(bytes) + QStringLiteral(" байт");
    double size = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // The limit of 3 keeps the index inside the four units, so 2048 ТБ stays in ТБ.
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    return russian.toString(size, 'f', 1) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

QString TRussianFileModel::DateText(const QDateTime& when) {
    return QLocale(QLocale::Russian, QLocale::Russia).toString(when, QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Only the displayed text is replaced; icons, alignment and other roles pass through. The index
// belongs to this proxy, so it is mapped before the file system model is asked.
QVariant TRussianFileModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole && index.isValid()) {
        const QModelIndex source = mapToSource(index);
        if (QFileSystemModel* files = Files(sourceModel())) {
            // A folder's size cell falls through to Qt's own text.
            if (index.column() == cSize && !files->isDir(source)) return SizeText(files->size(source));
            if (index.column() == cType && files->isDir(source)) return QStringLiteral("Папка");
            if (index.column() == cDate) return DateText(files->lastModified(source));
        }
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant TRussianFileModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case cName: return QStringLiteral("Имя");
        case cSize: return QStringLiteral("Размер");
        case cType: return QStringLiteral("Тип");
        case cDate: return QStringLiteral("Изменён");
        default: break;
        }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

void TRussianFileModel::Install(QFileDialog* dialog) {
    // Must come first: Qt ignores a proxy model while the dialog is native, and there would be no
    // tree view to find below.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new TRussianFileModel(dialog));
    // This is the object name inside Qt's own dialog; if it is not found, the Russian texts still
    // work and only the widths stay as they were.
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Each column as wide as its title and its widest entry, the name taking what is left.
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(cName, QHeaderView::Stretch);
        for (const int column : {cSize, cType, cDate})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}
