// The find dialog; see the header.
#include "app/main/TFindDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog owns every widget made here, directly or through the button box, so none is deleted
// by hand. The signals are connected last, once all the controls their handlers touch exist.
TFindDialog::TFindDialog(TSearch search, QWidget* owner) : QDialog(owner), FSearch(std::move(search)) {
    setWindowTitle(QStringLiteral("Найти задание"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    lblFind = new QLabel(QStringLiteral("&Текст задания:"), this);
    txtFind = new QLineEdit(this);
    txtFind->setAccessibleName(QStringLiteral("Текст задания"));
    txtFind->setAccessibleDescription(QStringLiteral("Часть текста задания; регистр букв не важен"));
    // The buddy lets the label's Alt shortcut move the focus to the field.
    lblFind->setBuddy(txtFind);
    lblFound = new QLabel(QStringLiteral("&Найдено:"), this);
    lstFound = new QListWidget(this);
    lstFound->setAccessibleName(QStringLiteral("Найденные задания"));
    lstFound->setAccessibleDescription(
        QStringLiteral("Программа и задание; Enter открывает программу на этом задании"));
    lblFound->setBuddy(lstFound);
    auto* buttons = new QDialogButtonBox(this);
    cmdShow = buttons->addButton(QStringLiteral("&Показать"), QDialogButtonBox::AcceptRole);
    cmdClose = buttons->addButton(QStringLiteral("&Закрыть"), QDialogButtonBox::RejectRole);
    cmdShow->setEnabled(false);
    layout->addWidget(lblFind);
    layout->addWidget(txtFind);
    layout->addWidget(lblFound);
    layout->addWidget(lstFound);
    layout->addWidget(buttons);
    resize(420, 300);

    connect(txtFind, &QLineEdit::textChanged, this, &TFindDialog::Search);
    // The row is -1 when nothing is current, so the button is enabled exactly while there is
    // something to show.
    connect(lstFound, &QListWidget::currentRowChanged, this, [this](int row) { cmdShow->setEnabled(row >= 0); });
    connect(lstFound, &QListWidget::itemActivated, this, &TFindDialog::Choose);
    connect(cmdShow, &QPushButton::clicked, this, &TFindDialog::Choose);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the text goes to the first result; Down moves into the list.
    connect(txtFind, &QLineEdit::returnPressed, this, [this] {
        if (lstFound->count() == 0) return;
        if (lstFound->currentRow() < 0) lstFound->setCurrentRow(0);
        Choose();
    });
    // Push buttons in a QDialog are auto-default unless told otherwise, which lets them become the
    // Enter button as the focus moves.
    cmdShow->setAutoDefault(false);
    cmdClose->setAutoDefault(false);
}

// Runs on every change of the text. FFound and the list are refilled together and in the same
// order: row n of the list is FFound[n], and Choose relies on that, so the list must not be sorted
// or filtered on its own.
void TFindDialog::Search() {
    const QString piece = txtFind->text();
    // An empty text gives no results without asking FSearch.
    FFound = piece.isEmpty() ? std::vector<TFoundTask>() : FSearch(piece.toStdString());
    // Clearing the list drops the current row, which disables cmdShow through currentRowChanged.
    lstFound->clear();
    for (const TFoundTask& task : FFound) {
        QString caption = QString::fromStdString(task.Caption);
        // Keeps a result on one line: a caption "a\r\nb" is listed as "a b", while the tooltip
        // below keeps the line break.
        caption.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // Passing the list as parent also appends the item to it.
        auto* item =
            new QListWidgetItem(QString::fromStdString(task.ProgramName) + QStringLiteral(" — ") + caption, lstFound);
        item->setToolTip(QString::fromStdString(task.Caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    lblFound->setText(QStringLiteral("&Найдено: %1").arg(FFound.size()));
    // Selects the first result, so Enter and cmdShow work at once.
    if (!FFound.empty()) lstFound->setCurrentRow(0);
}

// Shared by the list, the button and Enter in the text. It goes by the current row, and does
// nothing when there is none.
void TFindDialog::Choose() {
    const int row = lstFound->currentRow();
    if (row < 0 || row >= static_cast<int>(FFound.size())) return;
    // Stored before accept(), so the caller finds it in Chosen() as soon as the dialog closes.
    FChosen = FFound[static_cast<std::size_t>(row)];
    accept();
}
