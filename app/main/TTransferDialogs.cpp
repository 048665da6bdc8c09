/*
 * Runs an export or an import from the file choice to the call that does the work. The chooser
 * returns paths, the extension or the chosen file type gives the format, and FTransfer writes the
 * export or plans the import file by file. An import collects its plans and hands them over
 * together after one question, so leaving at an earlier step imports nothing. The chooser and the
 * program asker are replaceable functions shared by every instance.
 */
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

// One entry of the dialog's type list. Filter is both the text shown and the key by which an
// export finds the entry again, so each must differ from the others.
struct TFileType {
    TTaskFormat Format;
    QString Filter;
    char Separator;  // CSV only
    bool ForImport;  // an import reads either separator, so it lists CSV once
};

// One type a format from the formats' table, and CSV once more with ';' for a spreadsheet set to
// Russian.
const std::vector<TFileType>& FileTypes() {
    // Built on the first call and kept, so references and pointers into it stay valid. Entries
    // follow the order of the formats' table, with the comma CSV directly before the semicolon
    // one.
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

// selectedFilter goes both ways: a type named in it is preselected, and an accepted dialog writes
// back the one chosen. A cancelled dialog returns no paths and leaves it as it was.
QStringList SystemChooser(QWidget* owner, bool save, const QString& filter, QString* selectedFilter) {
    QFileDialog dialog(owner, save ? QStringLiteral("Экспорт заданий") : QStringLiteral("Импорт заданий"), QString(),
                       filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An import may take several files at once; an export writes one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
    TTransferDialogs::Russify(&dialog);
    if (selectedFilter != nullptr && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (selectedFilter != nullptr) *selectedFilter = dialog.selectedNameFilter();
    return save ? QStringList{dialog.selectedFiles().first()} : dialog.selectedFiles();
}

// The chooser in use, the system dialog until SetChooser replaces it. It is returned by reference
// so that the setter can assign through it.
TTransferDialogs::TChooser& Chooser() {
    static TTransferDialogs::TChooser chooser = SystemChooser;
    return chooser;
}

std::optional<QString> SystemProgramAsker(QWidget* owner, const QString& offered) {
    bool ok = false;
    const QString program =
        QInputDialog::getText(owner, QStringLiteral("Импорт заданий"),
                              QString::fromUtf8(TaskMessages::ImportAskProgram), QLineEdit::Normal, offered, &ok);
    // An empty answer counts as a cancel, so a caller that gets a value has a program name that is
    // not empty.
    if (!ok || program.isEmpty()) return std::nullopt;
    return program;
}

TTransferDialogs::TProgramAsker& ProgramAsker() {
    static TTransferDialogs::TProgramAsker asker = SystemProgramAsker;
    return asker;
}

// A single task refused for want of a program is enough to make the import ask for one.
bool LacksAProgram(const TImportPlan& plan) {
    for (const auto& refused : plan.Refused)
        if (refused.Fault == ifNoProgram) return true;
    return false;
}

}  // namespace

// An empty function brings the system dialog back, so Chooser() can be called without a check.
void TTransferDialogs::SetChooser(TChooser chooser) { Chooser() = chooser ? std::move(chooser) : SystemChooser; }

void TTransferDialogs::SetProgramAsker(TProgramAsker asker) {
    ProgramAsker() = asker ? std::move(asker) : SystemProgramAsker;
}

// withAll makes the import's list: first one entry matching every extension, then the types marked
// ForImport. Without it the export gets every entry, both CSV ones included. Qt takes ";;" as the
// break between entries.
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
    // Relies on at least one format being recognised by its path. The first type is the
    // preselection, and it also stands when the returned filter matches no entry.
    QString selected = FileTypes().front().Filter;
    const QStringList chosen = Chooser()(FOwner, true, Filter(false), &selected);
    if (chosen.isEmpty() || chosen.front().isEmpty()) return;
    QString path = chosen.front();
    const TFileType* type = &FileTypes().front();
    for (const TFileType& t : FileTypes())
        if (selected == t.Filter) type = &t;
    // An extension in the path wins over the chosen file type.
    std::optional<TTaskFormat> format = TaskFormatFromPath(path.toStdString());
    if (!format) {
        // No known extension: the chosen file type decides, and the file gets its extension.
        format = type->Format;
        path += QString::fromStdString(TaskFormatExtension(*format));
    }
    // The separator counts only if the chosen type agrees with the final format: a .csv path under
    // the ';' type is written with ';', but the same path under the JSON type gets ','.
    FTransfer.Export(path.toStdString(), *format, *format == type->Format ? type->Separator : ',');
}

void TTransferDialogs::Import() {
    QString selected;
    QStringList paths = Chooser()(FOwner, false, Filter(true), &selected);
    paths.removeAll(QString());
    if (paths.isEmpty()) return;
    // Every file is read and planned before anything is asked, each against the table as the files
    // before it leave it; one that cannot be read or has an unknown type stops the whole import.
    std::vector<TNamedImportPlan> named;
    // Holds the same plans as named, without the file names: each further Plan call and the final
    // import take these, the summary takes the named ones.
    std::vector<TImportPlan> plans;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const bool folder = info.isDir();
        // A folder is taken as iCalendar whatever its name ends in; only a file's format comes
        // from its path.
        const std::optional<TTaskFormat> format =
            folder ? std::optional<TTaskFormat>(tfICalendar) : TaskFormatFromPath(path.toStdString());
        if (!format) {
            const QString text = QString::fromUtf8(TaskMessages::UnknownFileType);
            TMessageBoxes::ShowMessage(FOwner,
                                       paths.size() == 1 ? text : info.fileName() + QStringLiteral(": ") + text);
            return;
        }
        std::optional<TImportPlan> plan = FTransfer.Plan(path.toStdString(), *format, std::nullopt, plans);
        if (!plan) return;
        // The second plan, made with the program given, replaces the first one. It gets the same
        // earlier plans, since this file's own is not added until below.
        if (LacksAProgram(*plan)) {
            // Cancelled, those tasks stay refused and the summary says why.
            const QString offered = folder ? info.fileName() : info.completeBaseName();
            if (const auto program = ProgramAsker()(FOwner, offered))
                plan = FTransfer.Plan(path.toStdString(), *format, program->toStdString(), plans);
            if (!plan) return;
        }
        // Copied here before the next line moves the plan away; the other order would store a
        // moved-from plan.
        plans.push_back(*plan);
        named.push_back({info.fileName().toStdString(), std::move(*plan)});
    }
    const QString summary = QString::fromStdString(ImportSummary(named));
    // One plan that changes the table is enough to ask. When none does, the summary is only shown,
    // as there is nothing to confirm.
    bool changes = false;
    for (const TImportPlan& plan : plans) changes = changes || plan.ChangesTable();
    if (!changes) {
        TMessageBoxes::ShowMessage(FOwner, summary);
        return;
    }
    if (TMessageBoxes::Ask(FOwner, summary)) FTransfer.Import(plans);
}

void TTransferDialogs::Russify(QFileDialog* dialog) {
    TRussianFileModel::Install(dialog);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Тип файла:"));
    // The label follows the accept mode at the time of the call, so the mode has to be set before
    // Russify runs, as SystemChooser does.
    dialog->setLabelText(QFileDialog::Accept, dialog->acceptMode() == QFileDialog::AcceptSave
                                                  ? QStringLiteral("Сохранить")
                                                  : QStringLiteral("Открыть"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
}
