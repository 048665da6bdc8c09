#include "app/main/TTransferDialogs.h"
#include "app/main/TRussianFileModel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QStringList>

#include <vector>

#include "app/main/TMessageBoxes.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/ImportSummary.h"
#include "taskstore/formats/TTaskTransfer.h"
#include "taskstore/formats/TaskFormat.h"

namespace {

struct TFileType {
    TTaskFormat Format;
    QString Filter;
    char Separator;  // CSV only
    bool ForImport;  // an import reads either separator, so it lists CSV once
};

// One type a format from the formats' table, and CSV once more with ';' for a spreadsheet set to
// Russian.
const std::vector<TFileType>& FileTypes() {
    static const std::vector<TFileType> types = [] {
        std::vector<TFileType> out;
        for (const TExchangeFormat& f : ExchangeFormats()) {
            if (!f.ByPath) continue;  // a type the dialog could not tell from its extension
            const QString pattern =
                QStringLiteral(" (*") + QString::fromStdString(TaskFormatExtension(f.Format)) + QLatin1Char(')');
            out.push_back({f.Format, QString::fromUtf8(f.Title) + pattern, ',', true});
            if (f.Format == tfCsv)
                out.push_back({f.Format, QStringLiteral("CSV, разделитель \"точка с запятой\"") + pattern, ';', false});
        }
        return out;
    }();
    return types;
}

QString SystemChooser(QWidget* owner, bool save, const QString& filter, QString* selectedFilter) {
    QFileDialog dialog(owner, save ? QStringLiteral("Экспорт заданий") : QStringLiteral("Импорт заданий"), QString(),
                       filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    TTransferDialogs::Russify(&dialog);
    if (selectedFilter != nullptr && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (selectedFilter != nullptr) *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

TTransferDialogs::TChooser& Chooser() {
    static TTransferDialogs::TChooser chooser = SystemChooser;
    return chooser;
}

std::optional<QString> SystemProgramAsker(QWidget* owner, const QString& offered) {
    bool ok = false;
    const QString program =
        QInputDialog::getText(owner, QStringLiteral("Импорт заданий"),
                              QString::fromUtf8(TaskMessages::ImportAskProgram), QLineEdit::Normal, offered, &ok);
    if (!ok || program.isEmpty()) return std::nullopt;
    return program;
}

TTransferDialogs::TProgramAsker& ProgramAsker() {
    static TTransferDialogs::TProgramAsker asker = SystemProgramAsker;
    return asker;
}

bool LacksAProgram(const TImportPlan& plan) {
    for (const auto& refused : plan.Refused)
        if (refused.Fault == ifNoProgram) return true;
    return false;
}

}  // namespace

void TTransferDialogs::SetChooser(TChooser chooser) { Chooser() = chooser ? std::move(chooser) : SystemChooser; }

void TTransferDialogs::SetProgramAsker(TProgramAsker asker) {
    ProgramAsker() = asker ? std::move(asker) : SystemProgramAsker;
}

QString TTransferDialogs::Filter(bool withAll) {
    QStringList filters;
    if (withAll) {
        QStringList patterns;
        for (const TExchangeFormat& f : ExchangeFormats())
            if (f.ByPath) patterns << QStringLiteral("*") + QString::fromStdString(TaskFormatExtension(f.Format));
        filters << QStringLiteral("Все списки заданий (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    for (const TFileType& type : FileTypes())
        if (!withAll || type.ForImport) filters << type.Filter;
    return filters.join(QStringLiteral(";;"));
}

void TTransferDialogs::Export() {
    QString selected = FileTypes().front().Filter;
    QString path = Chooser()(FOwner, true, Filter(false), &selected);
    if (path.isEmpty()) return;
    const TFileType* chosen = &FileTypes().front();
    for (const TFileType& type : FileTypes())
        if (selected == type.Filter) chosen = &type;
    std::optional<TTaskFormat> format = TaskFormatFromPath(path.toStdString());
    if (!format) {
        // No known extension: the chosen file type decides, and the file gets its extension.
        format = chosen->Format;
        path += QString::fromStdString(TaskFormatExtension(*format));
    }
    FTransfer.Export(path.toStdString(), *format, *format == chosen->Format ? chosen->Separator : ',');
}

void TTransferDialogs::Import() {
    QString selected;
    const QString path = Chooser()(FOwner, false, Filter(true), &selected);
    if (path.isEmpty()) return;
    const std::optional<TTaskFormat> format = TaskFormatFromPath(path.toStdString());
    if (!format) {
        TMessageBoxes::ShowMessage(FOwner, QString::fromUtf8(TaskMessages::UnknownFileType));
        return;
    }
    std::optional<TImportPlan> plan = FTransfer.Plan(path.toStdString(), *format);
    if (!plan) return;
    if (LacksAProgram(*plan)) {
        // Cancelled, those tasks stay refused and the summary says why.
        if (const auto program = ProgramAsker()(FOwner, QFileInfo(path).completeBaseName()))
            plan = FTransfer.Plan(path.toStdString(), *format, program->toStdString());
        if (!plan) return;
    }
    const QString summary = QString::fromStdString(ImportSummary(*plan));
    if (!plan->ChangesTable()) {
        TMessageBoxes::ShowMessage(FOwner, summary);
        return;
    }
    if (TMessageBoxes::Ask(FOwner, summary)) FTransfer.Import(*plan);
}

void TTransferDialogs::Russify(QFileDialog* dialog) {
    TRussianFileModel::Install(dialog);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Тип файла:"));
    dialog->setLabelText(QFileDialog::Accept, dialog->acceptMode() == QFileDialog::AcceptSave
                                                  ? QStringLiteral("Сохранить")
                                                  : QStringLiteral("Открыть"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
}
