// The main window offscreen: start-up until the first program's tasks are listed, and refilling the
// task list, at several database sizes, next to an empty Qt Widgets window shown in the same process.
// Sizes 0, 250, 500 and 1000 show how the cost grows with the number of tasks; "distinct" gives every
// task a program of its own, so the program lists are as long as the task list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QDir>
#include <QIcon>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchTasks.h"
#ifdef ORDELIN_BENCH_LIBDEFLATE
#include "LibdeflateFloor.h"
#endif
#include "app/main/ProgramStart.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TfrmMain.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskCaption.h"

namespace {

std::int64_t Messages = 0;

// An empty current folder and settings folder for the whole run.
class BenchFolder {
public:
    BenchFolder() {
        if (!FDir.isValid()) throw std::runtime_error("no temporary folder");
        QDir(FDir.path()).mkpath(QStringLiteral("work"));
        QDir(FDir.path()).mkpath(QStringLiteral("config"));
        QDir::setCurrent(FDir.filePath(QStringLiteral("work")));
        qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")).toLocal8Bit());
    }

private:
    QTemporaryDir FDir;
};

// The database for a run: the program's own first start for no tasks, otherwise the generated table.
void PrepareDatabase(int tasks, bool distinct) {
    const std::string db = TTaskStore::DatabasePath();
    ordelin::platform::TryRemoveFile(db);
    if (tasks == 0) {
        TProgramWindows first;
        return;
    }
    bench::FillTaskTable(5, tasks, distinct);
    bench::WriteDatabaseFile(db);
}

// Boxes are recorded, not shown. Only a start on a database without programs raises one, since
// there is no program to open ("Введите название программы").
void CheckMessages(benchmark::State& state, std::int64_t expected) {
    if (Messages != expected) state.SkipWithError("an unexpected message box was raised");
}

void BM_EmptyWidgetsWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto w = std::make_unique<QWidget>();
        w->resize(TfrmMain::ClientWidth, TfrmMain::ClientHeight);
        w->show();
        QApplication::processEvents();
        state.PauseTiming();
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EmptyWidgetsWindow)->Unit(benchmark::kMillisecond);

// The program's start-up (the main window, its creation handler with the style, the two loads and the
// first program's tasks listed, the About window), the window shown.
void BM_StartUp(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    const bool distinct = state.range(1) != 0;
    PrepareDatabase(tasks, distinct);
    Messages = 0;
    int listed = 0, programs = 0;
    for (auto _ : state) {
        auto windows = std::make_unique<TProgramWindows>();
        windows->Main().show();
        QApplication::processEvents();
        state.PauseTiming();
        listed = windows->Main().lstText->topLevelItemCount();
        programs = windows->Main().txtName->count();
        windows.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    CheckMessages(state, tasks == 0 ? static_cast<std::int64_t>(state.iterations()) : 0);
    const int expected = tasks == 0 ? 0 : distinct ? 1 : (tasks + 4) / 5;
    if (listed != expected) state.SkipWithError("the first program's tasks were not listed");
    state.counters["listed"] = listed;
    state.counters["programs"] = programs;
}
BENCHMARK(BM_StartUp)
    ->ArgNames({"tasks", "distinct"})
    ->Args({0, 0})
    ->Args({250, 0})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({250, 1})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// "Открыть задания" on a shown window whose program holds every task: the load and the refill of
// lstText with all of them. With bar 0 the progress bar is hidden, so the load does not repaint it
// after every record: the difference is what those repaints cost.
void BM_OpenProgramTasks(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    const bool bar = state.range(1) != 0;
    bench::FillTaskTable(1, tasks);
    bench::WriteDatabaseFile(TTaskStore::DatabasePath());
    Messages = 0;
    TProgramWindows windows;
    TfrmMain& w = windows.Main();
    w.show();
    if (!bar) w.ProgressBar1->hide();
    QApplication::processEvents();
    for (auto _ : state) {
        w.cmdConnectClick();
        QApplication::processEvents();
    }
    CheckMessages(state, 0);
    if (w.lstText->topLevelItemCount() != tasks) state.SkipWithError("the tasks were not listed");
    state.counters["listed"] = w.lstText->topLevelItemCount();
}
BENCHMARK(BM_OpenProgramTasks)
    ->ArgNames({"tasks", "bar"})
    ->Args({250, 1})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({250, 0})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);

// The list alone: emptied and filled with the captions of every task, as a load fills it.
void BM_RefillTaskList(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    bench::FillTaskTable(1, tasks);
    bench::WriteDatabaseFile(TTaskStore::DatabasePath());
    Messages = 0;
    TProgramWindows windows;
    TfrmMain& w = windows.Main();
    w.show();
    QApplication::processEvents();
    std::vector<std::string> captions;
    for (int i = 0; i < tasks; ++i) captions.push_back(TaskCaption(TaskSlots[i]));
    for (auto _ : state) {
        w.ClearTaskItems();
        for (int i = 0; i < tasks; ++i) w.AddTaskItem(captions[static_cast<std::size_t>(i)], TaskSlots[i].Status);
        QApplication::processEvents();
    }
    CheckMessages(state, 0);
    if (w.lstText->topLevelItemCount() != tasks) state.SkipWithError("the list was not filled");
}
BENCHMARK(BM_RefillTaskList)->ArgName("items")->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor of a refill: a bare QTreeWidget of the same size and font, shown in the same window,
// filled with the same captions, pictures and check boxes, with no delegate and nothing derived.
void BM_RefillBareTreeWidget(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    bench::FillTaskTable(1, tasks);
    bench::WriteDatabaseFile(TTaskStore::DatabasePath());
    TProgramWindows windows;
    TfrmMain& w = windows.Main();
    auto* bare = new QTreeWidget(w.lstText->parentWidget());
    bare->setGeometry(w.lstText->geometry());
    bare->setFont(w.lstText->font());
    bare->setColumnCount(1);
    bare->setRootIsDecorated(false);
    bare->setUniformRowHeights(true);
    bare->setIconSize(w.lstText->iconSize());
    bare->setColumnWidth(0, w.lstText->columnWidth(0));
    w.show();
    QApplication::processEvents();
    std::vector<QString> captions;
    std::vector<QIcon> icons;
    for (int i = 0; i < tasks; ++i) {
        captions.push_back(QString::fromStdString(TaskCaption(TaskSlots[i])));
        icons.push_back(w.ImageList1.StatusIcon(TaskSlots[i].Status));
    }
    for (auto _ : state) {
        bare->clear();
        for (int i = 0; i < tasks; ++i) {
            auto* item = new QTreeWidgetItem(bare);
            item->setText(0, captions[static_cast<std::size_t>(i)]);
            item->setCheckState(0, Qt::Unchecked);
            item->setIcon(0, icons[static_cast<std::size_t>(i)]);
        }
        QApplication::processEvents();
    }
    if (bare->topLevelItemCount() != tasks) state.SkipWithError("the list was not filled");
}
BENCHMARK(BM_RefillBareTreeWidget)->ArgName("items")->Arg(1000)->Unit(benchmark::kMillisecond);

// "Применить" in the window on a full database (1000 tasks, 5 programs): ten lines ticked and marked
// important, then active, and so on, so that every round changes them and its save writes; the save,
// the reload and the refill of the list, and its message (recorded, not shown).
void BM_WindowApplyOnFullDatabase(benchmark::State& state) {
    bench::FillTaskTable(5, TTaskSlots::Count);
    bench::WriteDatabaseFile(TTaskStore::DatabasePath());
    TProgramWindows windows;
    TfrmMain& w = windows.Main();
    w.show();
    QApplication::processEvents();
    Messages = 0;
    int round = 0;
    for (auto _ : state) {
        w.lstDo->setCurrentIndex(++round % 2);
        for (int i = 0; i < 10 && i < w.lstText->topLevelItemCount(); ++i)
            w.lstText->topLevelItem(i)->setCheckState(0, Qt::Checked);
        w.cmdDelete->click();
        QApplication::processEvents();
    }
    CheckMessages(state, static_cast<std::int64_t>(state.iterations()));
    state.counters["listed"] = w.lstText->topLevelItemCount();
}
BENCHMARK(BM_WindowApplyOnFullDatabase)->Unit(benchmark::kMillisecond);

#ifdef ORDELIN_BENCH_LIBDEFLATE
// The floor of a save and a load with libdeflate: the full table compressed at level 9 and inflated once.
void BM_LibdeflateLevel9Floor(benchmark::State& state) {
    bench::FillTaskTable(5, TTaskSlots::Count);
    bench::LibdeflateLevel9Floor(state);
}
BENCHMARK(BM_LibdeflateLevel9Floor)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    SetUpApplication(app);
    TMessageBoxes::SetHook([](const TMessageRecord&) { ++Messages; });
    BenchFolder folder;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TMessageBoxes::SetHook({});
    return 0;
}
