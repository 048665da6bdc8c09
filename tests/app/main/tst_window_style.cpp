// The window style: read at start from the per-user value "Office XP Style", stored by the two
// commands, applied to the open window at once, and left alone when the value cannot be written.
#include "app/main/TfrmMain.h"
#include "app/main/TXPMenu.h"
#include "platform/SettingsRegistry.h"
#include "TStyleChangeCounter.h"
#include "TWindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

using ordelin::platform::kOfficeXPStyleValue;
using ordelin::platform::kOrdelinSettingsKey;
using ordelin::platform::TRegValue;
using ordelin::platform::TSettingsRegistry;
namespace reg = ordelin::platform;

namespace {
using TSetup = std::function<void(TSettingsRegistry&)>;

// Reads the stored value through a registry object of its own, so the answer comes from what was
// saved and not from an object the window may hold. A key that cannot be opened gives nullopt,
// which fails a comparison with any expected number.
std::optional<TRegValue> StoredValue() {
    TSettingsRegistry registry;
    if (!registry.OpenKey(kOrdelinSettingsKey, false)) return std::nullopt;
    return registry.ReadValue(kOfficeXPStyleValue);
}

// Builds the stored form of a number: type rdInteger with four bytes, lowest byte first. Dword(7)
// becomes {7, 0, 0, 0} and 0xFFFFFFFF becomes four bytes of 255. Comparing whole TRegValue objects
// therefore checks type, length and content together.
TRegValue Dword(std::uint32_t v) {
    return {reg::rdInteger, {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}};
}
}  // namespace

// Lets a std::function travel in a test data column and come back through QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TSetup)

class TestWindowStyle : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startFollowsTheStoredValue_data();
    void startFollowsTheStoredValue();
    void commandsStoreTheChoiceAndRestyleAtOnce();
    void choosingTheCurrentStyleAgainOnlyWritesTheValue();
    void failedWriteKeepsMarksAndLook_data();
    void failedWriteKeepsMarksAndLook();
    void failedWriteAtStartEndsTheStartUp();

private:
    void Start();
    void VerifyStyle(bool officeXP);
    void BlockSettings();
    void UnblockSettings();
};

// Runs before every test function and every data row, so no row sees the values another one
// stored.
void TestWindowStyle::init() { QVERIFY(OpenSandbox()); }

// The window goes first, while the boxes it may report to and the sandbox still exist. The
// blocking file is removed before CloseAll because its path is taken from FSandbox.
void TestWindowStyle::cleanup() {
    FWindow.reset();
    FBoxes.reset();
    UnblockSettings();
    CloseAll();
}

// A failed QVERIFY in this helper, or in the others below, marks the test as failed but returns
// from the helper alone; the calling test carries on with its next line.
void TestWindowStyle::Start() { QVERIFY(StartWindow(TShown::Exposed)); }

// Marks, sets and what is drawn flat must all agree with the style.
void TestWindowStyle::VerifyStyle(bool officeXP) {
    TfrmMain& w = *FWindow;
    QCOMPARE(w.XP1->isChecked(), !officeXP);
    QCOMPARE(w.OfficeXP1->isChecked(), officeXP);
    // Normal means no containers at all, yet the control set is not empty: the bit for xcMainMenu
    // stays set, so the drop-down menus keep the menu style in both cases.
    QCOMPARE(w.XPMenu1->XPContainers(), officeXP ? TXPMenu::AllContainers : TXPContainers{0});
    QCOMPARE(w.XPMenu1->XPControls(), officeXP ? TXPMenu::AllControls : TXPControls{1u << xcMainMenu});
    // Styles are compared by address. A widget passes when it uses this very style object, not
    // merely one that looks alike.
    QStyle* const controls = officeXP ? w.XPMenu1->FlatStyle() : QApplication::style();
    const QList<QWidget*> restyled = {w.cmdConnect, w.cmdDelete, w.cmdAdd,  w.txtName, w.txtTo,
                                      w.lstDo,      w.txtPass,   w.txtText, w.lstText, w.ProgressBar1};
    for (QWidget* widget : restyled) QCOMPARE(widget->style(), controls);
    // These stay in the application's style whichever command is chosen, so a change that restyles
    // every child of the window fails here.
    const QList<QWidget*> kept = {w.lblName, w.lblStatus, w.Label1, w.lblTo, w.lblText, w.PagePanel1};
    for (QWidget* widget : kept) QCOMPARE(widget->style(), QApplication::style());
    for (QMenu* menu : {w.N1, w.N2, w.N5}) QCOMPARE(menu->style(), w.XPMenu1->MenuStyle());
    QCOMPARE(w.MainMenu1->style(), QApplication::style());
    // One face on the screen: every drop-down menu reads in the window's face, at its size.
    const QFontInfo face(w.font());
    // QFontInfo tells which font is really used after matching, where QFont would repeat what was
    // asked for. The menu title goes into the message because the loop covers every menu found
    // under the window.
    for (QMenu* menu : w.findChildren<QMenu*>()) {
        const QFontInfo drawn(menu->font());
        QVERIFY2(drawn.family() == face.family(), qPrintable(menu->title() + QStringLiteral(": ") + drawn.family()));
        QCOMPARE(drawn.pixelSize(), face.pixelSize());
    }
}

void TestWindowStyle::BlockSettings() {
    // A file where the settings folder belongs: no write can succeed, not even as root.
    QDir(FSandbox->ConfigFolder() + QStringLiteral("/Morlenk Soft")).removeRecursively();
    // The folder has to be gone before this, since a file cannot be opened under a name a folder
    // holds. Opening for writing creates an empty file, which stays on disk when the QFile object
    // closes at the end of the helper.
    QFile blocker(FSandbox->ConfigFolder() + QStringLiteral("/Morlenk Soft"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

// Harmless when nothing is blocked: QFile::remove does not delete a folder, so a real settings
// folder stays, and the result is ignored. The check on FSandbox lets cleanup call this without a
// sandbox.
void TestWindowStyle::UnblockSettings() {
    if (FSandbox) QFile::remove(FSandbox->ConfigFolder() + QStringLiteral("/Morlenk Soft"));
}

void TestWindowStyle::startFollowsTheStoredValue_data() {
    QTest::addColumn<TSetup>("setup");
    QTest::addColumn<bool>("officeXP");
    // Turns a value into a setup step that stores it. The inner lambda copies the value, because
    // it runs later, in the test body, when the argument is long gone.
    const auto store = [](TRegValue value) {
        return TSetup([value](TSettingsRegistry& r) {
            r.OpenKey(kOrdelinSettingsKey, true);
            r.WriteValue(kOfficeXPStyleValue, value);
        });
    };
    QTest::newRow("no key at all") << TSetup([](TSettingsRegistry&) {}) << false;
    QTest::newRow("key without the value") << TSetup([](TSettingsRegistry& r) {
        r.OpenKey(kOrdelinSettingsKey, true);
        r.WriteInteger("Other", 1);
    }) << false;
    QTest::newRow("0") << store(Dword(0)) << false;
    QTest::newRow("1") << store(Dword(1)) << true;
    // Any nonzero 4-byte number selects Office XP. The start then writes the plain form back, so a
    // stored 7 is expected to read as 1 afterwards.
    QTest::newRow("7") << store(Dword(7)) << true;
    QTest::newRow("0xFFFFFFFF") << store(Dword(0xFFFFFFFFu)) << true;
    // From here on the type or the length is wrong, though each content would read as 1. None of
    // them may count as Office XP, and after the start a 4-byte 0 stands in their place.
    QTest::newRow("string \"1\"") << store({reg::rdString, {'1'}}) << false;
    QTest::newRow("binary of 4 bytes") << store({reg::rdBinary, {1, 0, 0, 0}}) << false;
    QTest::newRow("number of 2 bytes") << store({reg::rdInteger, {1, 0}}) << false;
    QTest::newRow("number of 8 bytes") << store({reg::rdInteger, {1, 0, 0, 0, 0, 0, 0, 0}}) << false;
    QTest::newRow("64-bit number") << store({reg::rdQWord, {1, 0, 0, 0, 0, 0, 0, 0}}) << false;
    // The setup does nothing here; the test body recognises this row by its name and writes the
    // bad text itself, as a setup step gets a registry object and not the sandbox.
    QTest::newRow("damaged file") << TSetup([](TSettingsRegistry&) {}) << false;
}

void TestWindowStyle::startFollowsTheStoredValue() {
    QFETCH(TSetup, setup);
    QFETCH(bool, officeXP);
    {
        // The inner block ends the registry object's life before the window starts and before the
        // damaged text is written over the file.
        TSettingsRegistry registry;
        setup(registry);
    }
    if (QString::fromUtf8(QTest::currentDataTag()) == QStringLiteral("damaged file"))
        FSandbox->WriteRegistry("\x01\x02 this is not a registry text [[[");
    Start();
    VerifyStyle(officeXP);
    // The value is written again at every start, as a 4-byte number.
    QCOMPARE(StoredValue(), std::optional(Dword(officeXP ? 1 : 0)));
    // Nothing is said about a missing or malformed value.
    for (const TMessageRecord& box : FBoxes->Records()) QCOMPARE(box.Icon, QMessageBox::NoIcon);
}

void TestWindowStyle::commandsStoreTheChoiceAndRestyleAtOnce() {
    Start();
    VerifyStyle(false);
    // Drops whatever was recorded during the start, so the check for no boxes further down covers
    // the two commands alone.
    FBoxes->Clear();
    FWindow->OfficeXP1->trigger();
    VerifyStyle(true);
    QCOMPARE(StoredValue(), std::optional(Dword(1)));
    FWindow->XP1->trigger();
    VerifyStyle(false);
    QCOMPARE(StoredValue(), std::optional(Dword(0)));
    QVERIFY(FBoxes->Records().isEmpty());
    // The choice outlives the window: the next start uses it.
    FWindow->OfficeXP1->trigger();
    // The first window must be gone before the second start. The sandbox stays, and with it the
    // stored 1 that the new window has to pick up.
    FWindow.reset();
    Start();
    VerifyStyle(true);
}

void TestWindowStyle::choosingTheCurrentStyleAgainOnlyWritesTheValue() {
    Start();
    for (QAction* command : {FWindow->OfficeXP1, FWindow->XP1}) {
        // Makes the style current before anything is counted. In the first round this goes from
        // normal to Office XP, in the second back to normal, so both commands are tried as a
        // repeated choice.
        command->trigger();
        TStyleChangeCounter counter;
        FWindow->cmdConnect->installEventFilter(&counter);
        FWindow->N1->installEventFilter(&counter);
        {
            TSettingsRegistry registry;
            registry.OpenKey(kOrdelinSettingsKey, false);
            // Deleting the value makes the next check meaningful: if it is there again after the
            // second trigger, the command must have written it, even with no change of style.
            registry.DeleteValue(kOfficeXPStyleValue);
        }
        command->trigger();
        QCOMPARE(counter.Count, 0);  // nothing on screen changes
        VerifyStyle(command == FWindow->OfficeXP1);
        QCOMPARE(StoredValue(), std::optional(Dword(command == FWindow->OfficeXP1 ? 1 : 0)));
        // The counter lives for one round, so its filters are taken off the widgets before it goes
        // out of scope.
        FWindow->cmdConnect->removeEventFilter(&counter);
        FWindow->N1->removeEventFilter(&counter);
    }
}

void TestWindowStyle::failedWriteKeepsMarksAndLook_data() {
    QTest::addColumn<bool>("fromOfficeXP");
    QTest::newRow("Office XP chosen from normal") << false;
    QTest::newRow("normal chosen from Office XP") << true;
}

void TestWindowStyle::failedWriteKeepsMarksAndLook() {
    QFETCH(bool, fromOfficeXP);
    Start();
    if (fromOfficeXP) FWindow->OfficeXP1->trigger();
    // Blocking comes after the start and the first switch, because both of those have to write the
    // value successfully.
    BlockSettings();
    FBoxes->Clear();
    (fromOfficeXP ? FWindow->XP1 : FWindow->OfficeXP1)->trigger();
    QCOMPARE(FBoxes->Records().size(), 1);
    QCOMPARE(FBoxes->Records()[0].Text, QStringLiteral("Failed to set data for 'Office XP Style'."));
    QCOMPARE(FBoxes->Records()[0].Icon, QMessageBox::Critical);
    QCOMPARE(FBoxes->Records()[0].Caption, QStringLiteral("Ordelin"));
    // Qt sets the mark of a checkable action before its triggered signal goes out, so the refused
    // command must also bring the old mark back, not just leave the style alone.
    VerifyStyle(fromOfficeXP);
    // Once the value can be written again, the command works.
    UnblockSettings();
    (fromOfficeXP ? FWindow->XP1 : FWindow->OfficeXP1)->trigger();
    VerifyStyle(!fromOfficeXP);
}

void TestWindowStyle::failedWriteAtStartEndsTheStartUp() {
    // Must come before Start: the write under test is the one made while the window starts.
    BlockSettings();
    Start();
    // The fallback to "Обычный" fails too: the error box ends the start-up at that step.
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Failed to set data for 'Office XP Style'.")});
    QCOMPARE(FBoxes->Records()[0].Icon, QMessageBox::Critical);
    QVERIFY(FWindow->isVisible());
    QCOMPARE(FWindow->PagePanel1->currentWidget(), FWindow->TabSheet1);
    // Nothing after the style was done: no load, empty boxes and status line.
    QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
    QCOMPARE(FWindow->txtName->currentText(), QString());
    QCOMPARE(FWindow->txtName->count(), 0);
    QCOMPARE(FWindow->lblStatus->text(), QString());
    // The marks stay as the layout set them.
    QVERIFY(FWindow->XP1->isChecked());
    QVERIFY(!FWindow->OfficeXP1->isChecked());
}

// Supplies main with a QApplication and runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWindowStyle)
#include "tst_window_style.moc"
