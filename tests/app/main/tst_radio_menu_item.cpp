// The accessible interface of a menu item that is one choice of several: which actions get it, that
// they are read as Qt reads its own menu items (name, Alt letter, "Press"), and that the check mark
// follows the group. What the reader is told of a change is seen through AT-SPI (atspi/check_tree.py):
// offscreen, Qt delivers no accessibility event.
#include "app/main/TRadioMenuItemAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A menu with a group of choices, as the window's "Стиль" menu is made.
struct TChoiceMenu {
    std::unique_ptr<QMenu> Menu = std::make_unique<QMenu>();
    QAction* First;
    QAction* Second;

    explicit TChoiceMenu(const QString& first = QStringLiteral("&Обычный"),
                         const QString& second = QStringLiteral("Office &XP")) {
        First = Menu->addAction(first);
        Second = Menu->addAction(second);
        auto* group = new QActionGroup(Menu.get());
        for (QAction* item : {First, Second}) {
            item->setCheckable(true);
            group->addAction(item);
        }
        First->setChecked(true);
    }
};

QAccessibleInterface* ItemOf(QMenu* menu, QAction* action) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
    return list != nullptr ? list->child(static_cast<int>(menu->actions().indexOf(action))) : nullptr;
}

}  // namespace

class TRadioMenuItemTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TRadioMenuItemAccessible::Install();
        // A second window installs it again; every item below is read the same.
        TRadioMenuItemAccessible::Install();
    }

    void whichActionsAreRadioItems_data() {
        QTest::addColumn<int>("policy");  // -1: no group
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("inMenu");
        QTest::addColumn<bool>("radio");
        const int exclusive = int(QActionGroup::ExclusionPolicy::Exclusive);
        QTest::newRow("exclusive group in a menu") << exclusive << true << true << true;
        QTest::newRow("exclusive, none required")
            << int(QActionGroup::ExclusionPolicy::ExclusiveOptional) << true << true << true;
        QTest::newRow("group of independent marks")
            << int(QActionGroup::ExclusionPolicy::None) << true << true << false;
        QTest::newRow("no check mark") << exclusive << false << true << false;
        QTest::newRow("no group") << -1 << true << true << false;
        QTest::newRow("not in a menu") << exclusive << true << false << false;
    }

    void whichActionsAreRadioItems() {
        QFETCH(int, policy);
        QFETCH(bool, checkable);
        QFETCH(bool, inMenu);
        QFETCH(bool, radio);
        QMenu menu;
        QWidget other;
        auto* action = new QAction(QStringLiteral("&Выбор"), &menu);
        action->setCheckable(checkable);
        if (policy >= 0) {
            auto* group = new QActionGroup(&menu);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy(policy));
            group->addAction(action);
        }
        (inMenu ? static_cast<QWidget&>(menu) : other).addAction(action);

        QCOMPARE(TRadioMenuItemAccessible::IsRadioItem(action), radio);
        QAccessibleInterface* item = inMenu ? ItemOf(&menu, action) : QAccessible::queryAccessibleInterface(action);
        if (!inMenu) {
            QVERIFY(item == nullptr);
            return;
        }
        QVERIFY(item != nullptr);
        QCOMPARE(item->role(), radio ? QAccessible::RadioButton : QAccessible::MenuItem);
        QCOMPARE(item->object(), action);
        // A choice or not, the item is read as one of its menu.
        QCOMPARE(item->parent(), QAccessible::queryAccessibleInterface(&menu));
    }

    // The same caption on a plain item of the same menu is Qt's own reading: the choice reads the same.
    void readAsQtReadsMenuItems_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("Обычный") << QStringLiteral("&Обычный") << QKeySequence() << QStringLiteral("Обычный")
                                 << QStringLiteral("Alt+О");
        QTest::newRow("Office XP") << QStringLiteral("Office &XP") << QKeySequence() << QStringLiteral("Office XP")
                                   << QStringLiteral("Alt+X");
        QTest::newRow("a doubled & is one") << QStringLiteral("Tom && &Jerry") << QKeySequence()
                                            << QStringLiteral("Tom & Jerry") << QStringLiteral("Alt+J");
        QTest::newRow("no letter") << QStringLiteral("Без буквы") << QKeySequence() << QStringLiteral("Без буквы")
                                   << QString();
        QTest::newRow("a shortcut before the letter") << QStringLiteral("&Первый") << QKeySequence(Qt::CTRL | Qt::Key_1)
                                                      << QStringLiteral("Первый") << QStringLiteral("Ctrl+1");
    }

    void readAsQtReadsMenuItems() {
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, name);
        QFETCH(QString, key);
        TChoiceMenu choices(caption);
        choices.First->setShortcut(shortcut);
        QAction* plain = choices.Menu->addAction(caption);
        plain->setShortcut(shortcut);

        QAccessibleInterface* item = ItemOf(choices.Menu.get(), choices.First);
        QAccessibleInterface* qtItem = ItemOf(choices.Menu.get(), plain);
        QVERIFY(item != nullptr && qtItem != nullptr);
        QCOMPARE(item->role(), QAccessible::RadioButton);
        QCOMPARE(qtItem->role(), QAccessible::MenuItem);
        QCOMPARE(item->text(QAccessible::Name), name);
        QCOMPARE(item->text(QAccessible::Accelerator), key);
        QCOMPARE(item->text(QAccessible::Name), qtItem->text(QAccessible::Name));
        QCOMPARE(item->text(QAccessible::Accelerator), qtItem->text(QAccessible::Accelerator));
        QVERIFY(item->actionInterface() != nullptr && qtItem->actionInterface() != nullptr);
        QCOMPARE(item->actionInterface()->actionNames(), qtItem->actionInterface()->actionNames());
    }

    // "Press" chooses the item as a click does; the mark moves with the group, and a disabled item
    // does nothing.
    void pressChoosesTheItem_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void pressChoosesTheItem() {
        QFETCH(bool, enabled);
        TChoiceMenu choices;
        choices.Second->setEnabled(enabled);
        QSignalSpy chosen(choices.Second, &QAction::triggered);
        QAccessibleInterface* first = ItemOf(choices.Menu.get(), choices.First);
        QAccessibleInterface* second = ItemOf(choices.Menu.get(), choices.Second);
        QVERIFY(first != nullptr && second != nullptr);
        QVERIFY(first->state().checked && first->state().checkable);
        QVERIFY(!second->state().checked && second->state().checkable);
        QCOMPARE(bool(second->state().disabled), !enabled);

        second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(chosen.count(), enabled ? 1 : 0);
        QCOMPARE(bool(first->state().checked), !enabled);
        QCOMPARE(bool(second->state().checked), enabled);
        // Another action's name does nothing.
        first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(bool(first->state().checked), !enabled);
    }

    // Shown, the item is where the menu draws it and is the focused one when it is the active action.
    void inTheOpenMenu() {
        TChoiceMenu choices;
        choices.Menu->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(choices.Menu.get()));
        choices.Menu->setActiveAction(choices.Second);
        QAccessibleInterface* first = ItemOf(choices.Menu.get(), choices.First);
        QAccessibleInterface* second = ItemOf(choices.Menu.get(), choices.Second);
        QVERIFY(first != nullptr && second != nullptr);
        const QRect drawn = choices.Menu->actionGeometry(choices.Second);
        QCOMPARE(second->rect(), QRect(choices.Menu->mapToGlobal(drawn.topLeft()), drawn.size()));
        QVERIFY(!second->state().invisible);
        QVERIFY(second->state().focused);
        QVERIFY(!first->state().focused);
        QVERIFY(second->window() != nullptr);
        choices.Menu->hide();
        QVERIFY(second->state().invisible);
    }
};

QTEST_MAIN(TRadioMenuItemTest)
#include "tst_radio_menu_item.moc"
