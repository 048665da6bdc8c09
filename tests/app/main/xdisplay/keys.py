"""Every key of README's keys table, typed through the X server into the real window.

Each case starts Ordelin afresh in a folder of its own with a few tasks, types its keys to whatever has
the focus and reads the result from the window (AT-SPI) and from the database (the ordelin tool).
Usage (inside Xvfb and a session bus, see run_xdisplay_test.sh): keys.py <Ordelin> <ordelin> <folder> [case...]
"""

import os
import shutil
import sys
import time
import traceback

import pyatspi

from display_session import Desktop, Events, Timeout, Window, showing, shown, wait_for, walk

CASES = []
TASKS = [("P", "первое", "active"), ("P", "второе", "active"), ("Q", "чужое", "active")]


def case(function):
    CASES.append(function)
    return function


class Fault(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Fault(text)


def expect(what, probe, seconds=10.0):
    try:
        return wait_for(what, probe, seconds)
    except Timeout as e:
        raise Fault(str(e))


def close_dialog(w):
    # The key goes to the box once the window manager has given it the keyboard.
    expect("the box active", lambda: w.dialog() is not None and w.dialog().getState().contains(pyatspi.STATE_ACTIVE))
    w.key("Return")
    expect("the box to close", lambda: w.dialog() is None)


def type_new_task(w, program, text):
    """On "Добавить": the program's name in its box, the text in "Что сделать", each once it has the keys."""
    w.key("alt+Cyrillic_de")
    expect("the page Добавить", lambda: w.page() == "Добавить")
    w.key("alt+Cyrillic_ghe")
    expect("the focus in Программа", lambda: w.focused_name().startswith("Программа"))
    w.key("ctrl+a")
    w.type(program)
    w.key("alt+Cyrillic_che")
    expect("the focus in Что сделать", lambda: w.focused_name() == "Что сделать")
    w.type(text)
    # xdotool types a Cyrillic letter by mapping a spare key to it for the moment: on a busy machine a
    # letter can arrive as another; typed again until the field holds the text.
    for _ in range(3):
        if w.field_text("Что сделать") == text:
            return
        w.key("ctrl+a")
        w.type(text)
    check(w.field_text("Что сделать") == text, "typed %r, the field holds %r" % (text, w.field_text("Что сделать")))


def open_program(w, name="P"):
    """Opens a program's tasks the way a user does: its name in "Программа", then "Открыть задания"."""
    w.key("alt+Cyrillic_ka", "alt+Cyrillic_ghe")
    w.key("ctrl+a")
    w.type(name)
    w.key("alt+Cyrillic_o")
    expect("the tasks of %s counted" % name, lambda: ('"%s"' % name) in (w.status() or ""))
    w.key("alt+t")
    expect("the ToDo page", lambda: w.page() == "ToDo")
    expect("the tasks of %s listed" % name, lambda: len(w.lines()) > 0)


def focus_task_list(w):
    w.key("alt+t")
    expect("the ToDo page", lambda: w.page() == "ToDo")
    w.key("Tab")
    expect("the focus on the task list", lambda: w.focused_name() == "Список заданий")


@case
def menu_bar_opens_with_f10_and_alt(w):
    # F10 opens the first menu; Alt alone takes the menu bar, where Enter opens it.
    for keys in (("F10",), ("alt", "Return")):
        w.key(*keys)
        expect("the first menu open after %s" % "+".join(keys), lambda: "Подключиться" in w.popup_items())
        w.key("Escape", "Escape")
        expect("the menu closed after Esc", lambda: not w.popup_items())


@case
def alt_letters_open_the_menus(w):
    for key, item in (("alt+Cyrillic_pe", "Подключиться"), ("alt+Cyrillic_er", "Найти…"),
                      ("alt+Cyrillic_es", "Обычный"), ("alt+Cyrillic_a", "О программе")):
        w.key(key)
        expect("%s opening the menu with %r" % (key, item), lambda: item in w.popup_items())
        w.key("Escape", "Escape")
        expect("the menu closed", lambda: not w.popup_items())


@case
def the_sync_item_opens_its_dialog_with_its_alt_letter(w):
    # Alt+П opens "Подключение", Н chooses "Синхронизация…": the dialog comes up with the address field
    # to type in, and Esc closes it without a sync.
    w.key("alt+Cyrillic_pe")
    expect("the connection menu open", lambda: "Синхронизация…" in w.popup_items())
    w.key("Cyrillic_en")
    expect("the sync dialog shown", lambda: w.dialog() is not None and w.dialog().name == "Синхронизация")
    expect("the focus in the address field (it is on %r)" % w.focused_name(),
           lambda: w.focused_name() == "Адрес сервера")
    w.key("Escape")
    expect("the dialog closed after Esc", lambda: w.dialog() is None)
    check(not w.popup_items(), "a menu left open after the dialog")


@case
def alt_letters_turn_the_pages_and_reach_the_fields(w):
    for key, page, control in (("alt+Cyrillic_de", "Добавить", None), ("alt+t", "ToDo", None),
                               ("alt+Cyrillic_ve", "ToDo", "Выделенные элементы:"),
                               ("alt+Cyrillic_ka", "Подключение", None),
                               ("alt+Cyrillic_ghe", "Подключение", "Программа"),
                               ("alt+Cyrillic_de", "Добавить", None),
                               ("alt+Cyrillic_che", "Добавить", "Что сделать")):
        w.key(key)
        expect("%s showing page %r" % (key, page), lambda: w.page() == page)
        if control:
            expect("%s taking the focus to %r (it is on %r)" % (key, control, w.focused_name()),
                   lambda: w.focused_name().startswith(control))


@case
def alt_letters_press_the_buttons(w):
    open_program(w)  # Alt+О "Открыть задания"
    w.key("alt+Cyrillic_en")  # "Применить"
    box = expect("the box of Применить", w.dialog)
    check(any("помечены" in t for t in w.dialog_texts(box)), "Применить said %r" % w.dialog_texts(box))
    close_dialog(w)
    w.key("alt+Cyrillic_de", "alt+Cyrillic_ghe", "ctrl+a")
    w.type("P")
    w.key("alt+Cyrillic_che")
    w.type("третье")
    w.key("alt+Cyrillic_be")  # "Добавить в базу"
    box = expect("the box of Добавить в базу", w.dialog)
    close_dialog(w)
    check(("P", "третье", "активное") in w.tasks(), "Alt+Б did not add the task: %r" % w.tasks())


@case
def ctrl_tab_turns_the_pages(w):
    check(w.page() == "Подключение", "starts on %r" % w.page())
    for key, page in (("ctrl+Tab", "ToDo"), ("ctrl+Tab", "Добавить"), ("ctrl+Tab", "Подключение"),
                      ("ctrl+shift+Tab", "Добавить"), ("ctrl+shift+Tab", "ToDo")):
        w.key(key)
        expect("%s showing %r (shows %r)" % (key, page, w.page()), lambda: w.page() == page)


@case
def enter_in_program_opens_its_tasks(w):
    w.key("alt+Cyrillic_ghe", "ctrl+a")
    w.type("P")
    w.key("Return")
    expect("the ToDo page after Enter (shows %r)" % w.page(), lambda: w.page() == "ToDo")
    names = [line[0] for line in w.lines()]
    check(any("первое" in n for n in names) and not any("чужое" in n for n in names),
          "the list after Enter: %r" % names)


@case
def task_list_keys(w):
    open_program(w)
    focus_task_list(w)
    first = w.lines()
    w.key("Down")
    expect("Down selecting the second line", lambda: [s for _, _, s in w.lines()] == [False, True])
    w.key("space")
    expect("Space ticking the second line", lambda: [t for _, t, _ in w.lines()] == [False, True])
    w.key("space")
    expect("Space unticking it", lambda: [t for _, t, _ in w.lines()] == [False, False])
    w.key("Return")
    box = expect("Enter showing the whole text", w.dialog)
    check(any("второе" in t for t in w.dialog_texts(box)), "Enter showed %r" % w.dialog_texts(box))
    close_dialog(w)
    w.key("F2")
    expect("F2 opening the editor", lambda: w.focused() is not None and w.focused_name() != "Список заданий")
    w.key("End")
    w.type(" ещё")
    w.key("Return")
    expect("the edit in the database", lambda: ("P", "второе ещё", "активное") in w.tasks())
    check(len(w.lines()) == len(first), "lines after the edit: %r" % w.lines())


@case
def after_a_delete_the_action_box_marks_again(w):
    open_program(w)
    focus_task_list(w)
    w.key("space")
    expect("the first line ticked", lambda: w.lines()[0][1])
    w.key("alt+Cyrillic_ve", "End")
    expect("the delete action chosen", lambda: w.focused().name == "удалить из базы")
    w.key("alt+Cyrillic_en")
    expect("the box that says it was deleted", w.dialog)
    close_dialog(w)
    check(("P", "первое", "активное") not in w.tasks(), "not deleted: %r" % w.tasks())
    w.key("alt+Cyrillic_ve")
    expect("the action box back on its first action (it shows %r)" % w.focused().name,
           lambda: w.focused().name == "пометить как активные")


@case
def ctrl_enter_adds_the_task(w):
    type_new_task(w, "P", "новое")
    w.key("ctrl+Return")
    expect("the new task in the database (it holds %r)" % w.tasks(), lambda: ("P", "новое", "активное") in w.tasks())


@case
def ctrl_z_and_ctrl_y_outside_text_fields_undo_the_database(w):
    type_new_task(w, "P", "новое")
    w.key("ctrl+Return")
    expect("the new task", lambda: ("P", "новое", "активное") in w.tasks())
    expect("the box that says it was added", w.dialog)
    close_dialog(w)
    open_program(w)
    focus_task_list(w)
    w.key("Down")
    selected = [s for _, _, s in w.lines()]
    w.key("ctrl+z")
    expect("Ctrl+Z in the list undoing the add", lambda: ("P", "новое", "активное") not in w.tasks())
    expect("the status line saying what was undone (it says %r)" % w.status(),
           lambda: w.status() == "Отменено: добавление задания")
    w.key("ctrl+y")
    expect("Ctrl+Y in the list redoing it", lambda: ("P", "новое", "активное") in w.tasks())
    check(w.focused_name() == "Список заданий", "the focus left the list for %r" % w.focused_name())
    check(any(selected) and [s for _, _, s in w.lines()][:len(selected)] == selected,
          "the selection moved: %r, was %r" % (w.lines(), selected))
    # The menu's Alt letters: "Правка" > "Отменить".
    w.key("alt+Cyrillic_er", "Cyrillic_o")
    expect("Alt+Р, О undoing the add", lambda: ("P", "новое", "активное") not in w.tasks())


@case
def ctrl_z_and_ctrl_y_in_a_text_field_undo_the_typing(w):
    type_new_task(w, "P", "новое")
    w.key("ctrl+Return")
    expect("the new task", lambda: ("P", "новое", "активное") in w.tasks())
    expect("the box that says it was added", w.dialog)
    close_dialog(w)
    before = w.tasks()
    w.type("xyz")
    typed = w.field_text("Что сделать")
    w.key("ctrl+z")
    expect("Ctrl+Z undoing the typing", lambda: w.field_text("Что сделать") != typed)
    check(w.tasks() == before, "Ctrl+Z in the text changed the database: %r" % w.tasks())
    w.key("ctrl+y")
    expect("Ctrl+Y redoing the typing", lambda: w.field_text("Что сделать") == typed)
    check(w.tasks() == before, "Ctrl+Y in the text changed the database: %r" % w.tasks())
    # The same in the program box.
    w.key("alt+Cyrillic_ghe")
    w.type("R")
    w.key("ctrl+z")
    time.sleep(0.5)
    check(w.tasks() == before, "Ctrl+Z in Программа changed the database: %r" % w.tasks())


@case
def ctrl_f_finds(w):
    w.key("ctrl+f")
    box = expect("the find dialog", w.dialog)
    check(box.name.startswith("Найти"), "Ctrl+F showed %r" % box.name)
    w.key("Escape")
    expect("the dialog to close", lambda: w.dialog() is None)


@case
def f1_shows_the_help(w):
    w.key("F1")
    box = expect("something for F1", w.dialog)
    texts = w.dialog_texts(box)
    check(any("правк" in t.lower() for t in texts), "F1 showed %r" % texts)
    # The case's folder has no help files: the message must not say they are there.
    check(not any("находятся" in t for t in texts) and any("нет файлов справки" in t for t in texts),
          "F1 without help files said %r" % texts)
    close_dialog(w)


@case
def the_site_without_a_browser_says_so(w):
    if shutil.which("xdg-open") or os.environ.get("BROWSER"):
        print("skipped: a browser opener is installed here, the site would open", flush=True)
        return
    w.key("alt+Cyrillic_a", "Cyrillic_a")  # "Справка" > "Сайт программы"
    box = expect("a message that no browser took the site", w.dialog)
    texts = w.dialog_texts(box)
    check(any("Не удалось открыть сайт программы" in t for t in texts), "Сайт программы showed %r" % texts)
    close_dialog(w)


# Cases that start the window themselves: (function, what it needs before the start).
STARTS = []


def start(function):
    STARTS.append(function)
    return function


@start
def a_damaged_database_names_the_kept_versions(program, tool, folder):
    def damage(w):
        w.run_tool("add", "P", "третье")  # the save keeps the table before it as a version
        versions = w.run_tool("versions")
        check("заданий" in versions or "3" in versions, "no version kept: %r" % versions)
        with open(os.path.join(w.folder, "Ordelin.dat"), "wb") as damaged:
            damaged.write(b"not an archive")
    w = Window(program, tool, folder, TASKS, prepare=damage, wait_active=False)
    try:
        box = expect("the message about the damaged file", lambda: next(
            (win for win in w.windows() if win.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)), None), 20.0)
        texts = " ".join(w.dialog_texts(box))
        for piece in ("поврежден", "Подключение → Восстановить версию…", "ordelin versions", "заданий: 3"):
            check(piece in texts, "the message lacks %r: %r" % (piece, texts))
    finally:
        w.close()


@start
def a_read_only_database_disables_the_changing_controls(program, tool, folder):
    database = os.path.join(folder, "Ordelin.dat")
    w = Window(program, tool, folder, TASKS, prepare=lambda w: os.chmod(database, 0o444))
    try:
        def enabled(name):
            node = next(n for n in walk(w.frame) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and shown(n.name) == name)
            return node.getState().contains(pyatspi.STATE_ENABLED)
        for name in ("Применить", "Добавить в базу"):
            check(not enabled(name), "%r can be pressed over a read-only database" % name)
        check(enabled("Открыть задания"), "Открыть задания was disabled too")
        os.chmod(database, 0o644)
        w.key("alt+Cyrillic_o")
        expect("the controls enabled again", lambda: enabled("Применить") and enabled("Добавить в базу"))
    finally:
        w.close()


def heard(events, what, match):
    try:
        return events.wait(what, match)
    except Timeout as e:
        raise Fault(str(e))


@case
def a_screen_reader_hears_ticks_the_status_line_the_action_box_the_menus_and_the_editor(w):
    open_program(w)
    focus_task_list(w)
    events = Events()
    try:
        events.clear()
        w.key("space")
        heard(events, "the tick", lambda kind, role, name, detail: kind == "object:state-changed:checked"
              and detail == 1 and "первое" in name)
        events.clear()
        w.key("space")
        heard(events, "the untick", lambda kind, role, name, detail: kind == "object:state-changed:checked"
              and detail == 0 and "первое" in name)
        # A result in the status line: "Открыть задания" counts the tasks.
        events.clear()
        w.key("alt+Cyrillic_ka", "alt+Cyrillic_o")
        heard(events, "the status line's count", lambda kind, role, name, detail:
              kind == "object:property-change:accessible-name" and role == "label" and "Для программы" in name)
        w.key("alt+t")
        expect("the ToDo page", lambda: w.page() == "ToDo")
        events.clear()
        w.key("alt+Cyrillic_ve")
        heard(events, "the action box with its action on focus", lambda kind, role, name, detail:
              kind.startswith("object:state-changed:focused") and detail == 1 and role == "combo box"
              and name == "пометить как активные")
        events.clear()
        w.key("Down")
        heard(events, "the action box's new action (it shows %r)" % w.focused().name, lambda kind, role, name, detail:
              kind == "object:property-change:accessible-name" and role == "combo box"
              and name == "пометить как важные")
        w.key("Up")
        w.key("shift+Tab")  # back from the action box to the list
        expect("the focus on the task list", lambda: w.focused_name() == "Список заданий")
        events.clear()
        w.key("F2")
        heard(events, "the in-place editor named as it takes the focus", lambda kind, role, name, detail:
              kind.startswith("object:state-changed:focused") and detail == 1 and name == "Дата и текст задания")
        w.key("Escape")
        w.key("F10")
        expect("the first menu open", lambda: "Подключиться" in w.popup_items())
        menus = [n.name for win in w.windows() for n in walk(win)
                 if n.getRole() == pyatspi.ROLE_POPUP_MENU and showing(n)]
        check(menus == ["Подключение"], "the open drop-down menu is named %r" % menus)
        w.key("Escape", "Escape")
    finally:
        events.close()


def hold_operation_lock(folder):
    """Takes the lock file's byte of a running load or save, as another program's load would (an OFD
    lock, like the program's own)."""
    import fcntl
    import struct
    fd = os.open(os.path.join(folder, "Ordelin.lock"), os.O_RDWR | os.O_CREAT, 0o644)
    # struct flock: type, whence, start, len, pid
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 1, 1, 0))
    return fd


@case
def a_busy_database_keeps_the_window_drawn_and_says_that_it_waits(w):
    held = hold_operation_lock(w.folder)
    try:
        w.key("alt+Cyrillic_o")  # "Открыть задания": a load that must wait
        expect("the status line saying it waits (it says %r)" % w.status(),
               lambda: w.status() == "База данных занята другой программой, ожидание…", 5.0)
    finally:
        os.close(held)  # the other program lets go
    expect("the load done after the wait", lambda: '"P"' in (w.status() or ""), 15.0)
    check(w.dialog() is None, "a box after a wait that ended well")


def main():
    program, tool, root = sys.argv[1:4]
    chosen = sys.argv[4:]
    desktop = Desktop()
    failed = []
    try:
        for number, run in enumerate(CASES):
            if chosen and run.__name__ not in chosen:
                continue
            window = None
            try:
                window = Window(program, tool, os.path.join(root, "case%d" % number), TASKS)
                run(window)
                print("ok: " + run.__name__, flush=True)
            except (Fault, Timeout) as e:
                failed.append(run.__name__)
                print("FAIL: %s: %s" % (run.__name__, e), flush=True)
            except Exception:
                failed.append(run.__name__)
                print("FAIL: %s:\n%s" % (run.__name__, traceback.format_exc()), flush=True)
            finally:
                if window is not None:
                    window.close()
        for number, run in enumerate(STARTS):
            if chosen and run.__name__ not in chosen:
                continue
            try:
                run(program, tool, os.path.join(root, "start%d" % number))
                print("ok: " + run.__name__, flush=True)
            except (Fault, Timeout) as e:
                failed.append(run.__name__)
                print("FAIL: %s: %s" % (run.__name__, e), flush=True)
            except Exception:
                failed.append(run.__name__)
                print("FAIL: %s:\n%s" % (run.__name__, traceback.format_exc()), flush=True)
    finally:
        desktop.close()
    print("%d case(s) failed: %s" % (len(failed), " ".join(failed)) if failed else "all cases passed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
