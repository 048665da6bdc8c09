"""What a screen reader finds in Ordelin, read through AT-SPI.

Started by atspi_session.sh beside the running program. Finds the application, reads the first message
box by its text, walks the main window's tree and checks the name, role and states of every control and
of the task lines, then moves the keyboard focus with Tab and checks that it visits the controls of the
first page in their order; last it chooses each window style, through the X server and through the
item's action, and reads the marks, the events and the screen. Prints every fault and exits 1 when there
was one.
"""

import ctypes
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

faults = []
# The objects that told the reader they got the focus, in order, as the bus delivered them.
focus_events = []


def on_focus(event):
    if event.detail1:
        try:
            focus_events.append((event.source.getRole(), event.source.name))
        except Exception:  # the source may be gone already
            pass


def pump(seconds):
    """Waits while the bus's events are delivered to the listeners."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def pump_until(probe, seconds):
    """Delivers the bus's events until the probe holds or the time is up."""
    end = time.monotonic() + seconds
    while not probe() and time.monotonic() < end:
        pump(0.1)


def fault(text):
    faults.append(text)
    print("FAIL: " + text, flush=True)


def wait_for_quietly(probe, seconds):
    """Whether the probe comes true in time; the caller says what a timeout means."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if probe():
            return True
        time.sleep(0.2)
    return False


def wait_for(what, probe, seconds=30.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    fault("timed out waiting for " + what)
    return None


def walk(node, depth=0):
    yield node, depth
    if depth > 40:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def states(node):
    return node.getState()


def showing(node):
    s = states(node)
    return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == "ordelin":
            return app
    return None


def top_windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount) if app.getChildAtIndex(i) is not None]


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return ""


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "Click", "SetFocus"):
            action.doAction(i)
            return
    action.doAction(0)


def labels_of(node):
    """The names of the labels a control is labelled by."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(shown_name(relation.getTarget(i).name))
    return names


def find(root, role, name=None):
    for node, _ in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def check_message_box(app, window):
    """"Применить" confirms in a box: it must be read with its text, then it is closed."""
    apply_button = next((n for n, _ in walk(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                         and n.name == "Применить" and showing(n)), None)
    if apply_button is None:
        fault("no 'Применить' to raise a message box with")
        return
    press(apply_button)

    def box():
        for window in top_windows(app):
            if window.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and showing(window):
                return window
        return None

    dialog = wait_for("the first message box", box, 10.0)
    if dialog is None:
        return
    if dialog.name != "Ordelin":
        fault("message box named %r, not 'Ordelin'" % dialog.name)
    texts = [text_of(n) for n, _ in walk(dialog)] + [n.name for n, _ in walk(dialog)] + [dialog.description]
    print("message box reads:", [t for t in texts if t], flush=True)
    if not any("Выделенные сообщения успешно помечены" in t for t in texts):
        fault("message box is not read with its text: %r" % texts)
    # A reader speaks the box's description and then its labels: the text must come from one of them only.
    readings = [n for n, _ in walk(dialog) if n is not dialog and "Выделенные сообщения успешно помечены" in
                (text_of(n) + "\n" + (n.name or ""))]
    if "Выделенные сообщения успешно помечены" in (dialog.description or ""):
        readings.append(dialog)
    if len(readings) != 1:
        fault("message box text is read %d times, not once" % len(readings))
    ok = find(dialog, pyatspi.ROLE_PUSH_BUTTON)
    if ok is None:
        fault("message box has no button")
        return
    press(ok)
    wait_for("the message box to close", lambda: not any(
        w.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and showing(w) for w in top_windows(app)), 10.0)


# Every control of the main window: role, name, whether it must show a description. A combo box is
# named by its value here (Qt on Linux), so it is found by the label it is labelled by.
CONTROLS = [
    (pyatspi.ROLE_FILLER, "Страницы окна", True),
    (pyatspi.ROLE_PAGE_TAB, "Подключение", False),
    (pyatspi.ROLE_PAGE_TAB, "ToDo", False),
    (pyatspi.ROLE_PAGE_TAB, "Добавить", False),
    (pyatspi.ROLE_COMBO_BOX, "Программа:", True),
    (pyatspi.ROLE_PUSH_BUTTON, "Открыть задания", True),
    (pyatspi.ROLE_PROGRESS_BAR, "Ход загрузки", False),
    (pyatspi.ROLE_MENU_BAR, "Главное меню", True),
    (pyatspi.ROLE_MENU_ITEM, "Подключение", False),
    (pyatspi.ROLE_MENU_ITEM, "Правка", False),
    (pyatspi.ROLE_MENU_ITEM, "Стиль", False),
    (pyatspi.ROLE_MENU_ITEM, "Справка", False),
    (pyatspi.ROLE_MENU_ITEM, "Найти…", False),
    (pyatspi.ROLE_PUSH_BUTTON, "Применить", True),
    (pyatspi.ROLE_COMBO_BOX, "Выделенные элементы:", True),
    (pyatspi.ROLE_PUSH_BUTTON, "Добавить в базу", True),
    (pyatspi.ROLE_TEXT, "Что сделать", True),
]

# Controls on the pages behind the first: they show once their page is in front.
PAGE_CONTROLS = [
    ("ToDo", pyatspi.ROLE_PUSH_BUTTON, "Применить"),
    ("Добавить", pyatspi.ROLE_PUSH_BUTTON, "Добавить в базу"),
    ("Добавить", pyatspi.ROLE_TEXT, "Что сделать"),
]

LIST_ROLES = (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST)
LINE_ROLES = (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM)


def shown_name(name):
    return name.replace("&", "")


def check_main_window(app):
    window = wait_for("the main window", lambda: next(
        (w for w in top_windows(app) if w.getRole() == pyatspi.ROLE_FRAME and w.name == "Ordelin" and showing(w)),
        None))
    if window is None:
        return None
    nodes = [n for n, _ in walk(window)]
    # The tree as found, for the log.
    for node, depth in walk(window):
        print("%s%s %r %r" % ("  " * depth, node.getRoleName(), node.name, node.description), flush=True)
    for role, name, described in CONTROLS:
        if role == pyatspi.ROLE_COMBO_BOX:
            matches = [n for n in nodes if n.getRole() == role and name in labels_of(n)]
        else:
            matches = [n for n in nodes if n.getRole() == role and shown_name(n.name) == name]
        if not matches:
            fault("no %s named %r" % (role, name))
            continue
        if described and not matches[0].description:
            fault("%r has no description" % name)
    # States: the buttons can be used; the hidden password line does not show.
    for node in nodes:
        s = states(node)
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(node) and not (
                s.contains(pyatspi.STATE_ENABLED) and s.contains(pyatspi.STATE_FOCUSABLE)):
            fault("button %r cannot be used" % node.name)
        if node.getRole() == pyatspi.ROLE_PASSWORD_TEXT and showing(node):
            fault("the hidden password line shows")
    # Every focusable control that shows has a name.
    for node in nodes:
        s = states(node)
        if s.contains(pyatspi.STATE_FOCUSABLE) and showing(node) and not node.name.strip():
            if node.getRole() in LINE_ROLES:
                continue
            fault("a focusable %s without a name" % node.getRoleName())
    return window


def show_page(tab):
    """Presses a page tab; the page is in front once its panel shows."""
    press(tab)
    tab_list = tab.parent
    pages = tab_list.parent if tab_list is not None else None
    name = shown_name(tab.name)
    wait_for("page %r in front" % name, lambda: pages is not None and any(
        n.getRole() == pyatspi.ROLE_FILLER and n.name == name and showing(n) for n, _ in walk(pages)), 5.0)


def check_pages(window):
    tabs = [n for n, _ in walk(window) if n.getRole() == pyatspi.ROLE_PAGE_TAB]
    by_name = {shown_name(t.name): t for t in tabs}
    tab_list = find(window, pyatspi.ROLE_PAGE_TAB_LIST)
    for page, role, name in PAGE_CONTROLS:
        tab = by_name.get(page)
        if tab is None or tab_list is None:
            fault("no page %r" % page)
            continue
        show_page(tab)
        if wait_for("%r on page %r" % (name, page), lambda: next(
                (n for n, _ in walk(window) if n.getRole() == role and n.name == name and showing(n)), None), 5.0) is None:
            continue
    return by_name, tabs, tab_list


def check_task_lines(window, tabs, tab_list, by_name):
    show_page(by_name["ToDo"])
    table = next((n for n, _ in walk(window) if n.getRole() in LIST_ROLES and n.name == "Список заданий"), None)
    if table is None:
        fault("no task list named 'Список заданий'")
        return
    if not table.description:
        fault("the task list has no description")
    lines = [n for n, _ in walk(table) if n.getRole() in LINE_ROLES and "задани" in n.name or "дело" in n.name]
    names = [n.name for n in lines]
    print("task lines:", names, flush=True)
    if len(lines) < 4:
        fault("fewer than 4 task lines: %r" % names)
    expected = {"первое задание": "активное", "важное дело": "важное", "сделанное дело": "выполнено",
                "отменённое дело": "отменено"}
    for text, word in expected.items():
        line = next((n for n in lines if text in n.name), None)
        if line is None:
            fault("no line for %r" % text)
        elif not line.name.endswith(", " + word):
            fault("line %r does not say %r" % (line.name, word))
        elif states(line).contains(pyatspi.STATE_CHECKED) or "отмечено" in line.name:
            fault("line %r is ticked at start" % line.name)


def focused(window):
    for node, _ in walk(window):
        if states(node).contains(pyatspi.STATE_FOCUSED) and node.getRole() not in LINE_ROLES:
            return node
    return None


TAB_ORDER = {
    "Подключение": ["Программа:", "Открыть задания"],
    "ToDo": ["Применить", "Список заданий", "Выделенные элементы:"],
    "Добавить": ["Программа:", "Что сделать", "Добавить в базу"],
}


def spoken(node):
    """What identifies a control: a combo box by its label (its name is its value), others by name."""
    if node is None:
        return ""
    if node.getRole() == pyatspi.ROLE_COMBO_BOX and labels_of(node):
        return labels_of(node)[0]
    return shown_name(node.name)


def check_tab_order(window, tabs, tab_list, by_name):
    """From the page tabs, Tab visits each page's controls in their order and comes back."""
    # With no window manager, a click makes the window the one that gets the keys: on the progress bar,
    # where a click does nothing else.
    bar = find(window, pyatspi.ROLE_PROGRESS_BAR)
    x, y, width, height = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, pyatspi.MOUSE_B1C)
    time.sleep(0.5)
    for page, expected in TAB_ORDER.items():
        show_page(by_name[page])
        tab_list.queryComponent().grabFocus()
        wait_for("focus on the page tabs", lambda: focused(window) is not None, 5.0)
        start = spoken(focused(window))
        seen = []
        for _ in range(len(expected) + 1):
            del focus_events[:]
            pyatspi.Registry.generateKeyboardEvent(0xFF09, None, pyatspi.KEY_SYM)  # Tab
            pump(0.4)
            seen.append(spoken(focused(window)))
            if seen[-1] == "Список заданий":
                # Entering the list says the task the keys act on, not only the list.
                # The reader speaks what told its focus last.
                print("entering the task list tells:", focus_events, flush=True)
                last = focus_events[-1] if focus_events else (None, "")
                if last[0] not in LINE_ROLES or not ("задани" in last[1] or "дело" in last[1]):
                    fault("entering the task list on page %r ends on %r, not on a task" % (page, last))
        print("Tab on page %r visits:" % page, [start] + seen, flush=True)
        if seen[:len(expected)] != expected:
            fault("Tab on page %r visits %r, not %r" % (page, seen[:len(expected)], expected))
        if seen[-1] != start:
            fault("Tab after the last control of page %r goes to %r, not back to %r" % (page, seen[-1], start))


def check_find(app, window):
    """"Показать" in "Найти…" leaves the focus, and the reader, on the task found."""
    dialog_role = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)
    # Ctrl+F through the X server (37 is Control_L's key code on Xvfb's keyboard); the menu item's own
    # action would wait for the dialog to close before it answers.
    pyatspi.Registry.generateKeyboardEvent(37, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(ord("f"), None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(37, None, pyatspi.KEY_RELEASE)
    dialog = wait_for("the find dialog", lambda: next(
        (w for w in top_windows(app) if w.getRole() in dialog_role and w.name == "Найти задание" and showing(w)),
        None), 10.0)
    if dialog is None:
        return
    edit = next((n for n, _ in walk(dialog) if n.name == "Текст задания"), None)
    if edit is None:
        fault("the find dialog has no 'Текст задания'")
        return
    edit.queryEditableText().setTextContents("важное")
    show = wait_for("'Показать' enabled", lambda: next(
        (n for n, _ in walk(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and shown_name(n.name) == "Показать"
         and states(n).contains(pyatspi.STATE_ENABLED)), None), 5.0)
    if show is None:
        return
    del focus_events[:]
    press(show)
    wait_for("the find dialog to close", lambda: not showing(dialog), 10.0)
    pump(1.0)
    print("after 'Показать' the reader is told:", focus_events, flush=True)
    last = focus_events[-1] if focus_events else (None, "")
    if last[0] not in LINE_ROLES or "важное дело" not in last[1]:
        fault("after 'Показать' the reader ends on %r, not on the task found" % (last,))
    # The line that holds the focus is the task found (page tabs keep a focused state the bridge does not
    # withdraw, so only lines are asked).
    lines = [n.name for n, _ in walk(window) if n.getRole() in LINE_ROLES and states(n).contains(pyatspi.STATE_FOCUSED)]
    if lines != [last[1]]:
        fault("after 'Показать' the focused lines are %r, not the task found" % lines)


# The style items: name, and the Alt letter that chooses it in the open menu.
STYLE_ITEMS = (("Обычный", "О"), ("Office XP", "X"))
RADIO_ROLES = (pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_RADIO_BUTTON)
MENU_ITEM_ROLES = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                   pyatspi.ROLE_RADIO_BUTTON)
# What the bus told of check marks: (name, checked), in order.
checked_events = []


def on_checked(event):
    try:
        checked_events.append((event.source.name, bool(event.detail1)))
    except Exception:  # the source may be gone already
        pass


def style_items(window):
    items = {shown_name(n.name): n for n, _ in walk(window) if n.getRole() in MENU_ITEM_ROLES}
    return [items.get(name) for name, _ in STYLE_ITEMS], items


def style_marks(items):
    return [states(n).contains(pyatspi.STATE_CHECKED) for n in items]


def check_style_items(window):
    """"Обычный" and "Office XP" are one choice of two, read as radio items, exactly one checked, and still
    menu items for the reader: named without the '&', in the "Стиль" menu, chosen with "Press", the Alt
    letter offered as their key. (Qt 6.4's bridge maps no role to a radio menu item: a radio button is the
    radio role it can give.)"""
    found, items = style_items(window)
    if None in found:
        fault("style items not found among %r" % sorted(items))
        return None
    print("style items:", [(n.getRoleName(), n.name, states(n).contains(pyatspi.STATE_CHECKED)) for n in found],
          flush=True)
    for (name, letter), node in zip(STYLE_ITEMS, found):
        if node.getRole() not in RADIO_ROLES:
            fault("%r is read as a %s, not as a radio item" % (name, node.getRoleName()))
        if node.name != name:
            fault("%r is read as %r" % (name, node.name))
        menu = node.parent
        if menu is None or menu.getRole() != pyatspi.ROLE_POPUP_MENU or menu.name != "Стиль":
            fault("%r is not an item of the menu 'Стиль' (its parent: %r)" % (name, menu and menu.name))
        try:
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            binding = action.getKeyBinding(names.index("Press")) if "Press" in names else ""
        except NotImplementedError:
            names, binding = [], ""
        print("%r: actions %r, key %r" % (name, names, binding), flush=True)
        if "Press" not in names:
            fault("%r cannot be chosen through its actions: %r" % (name, names))
        elif not binding.startswith("Alt") or not binding.endswith("+" + letter):
            fault("%r offers the key %r, not its Alt letter %r" % (name, binding, letter))
    marks = style_marks(found)
    if marks.count(True) != 1:
        fault("%d of the style items are read as checked, not one" % marks.count(True))
    if marks != [True, False]:
        fault("'Обычный' is not the one checked style at start")
    return found


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=10)


def screen_pixels(extents):
    """The pixels of a rectangle of the screen, read from the X server."""
    x, y, width, height = extents
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            raise RuntimeError("cannot read the screen")
        pixels = [x11.XGetPixel(image, i, j) for j in range(height) for i in range(width)]
        x11.XDestroyImage(image)
        return pixels
    finally:
        x11.XCloseDisplay(display)


def check_style_choice(window, found):
    """The other style chosen through the X server (the menu's Alt letter, then the item's), and back
    through the item's action: the check marks swap, the reader is told, and the window's look changes
    (the progress bar is drawn flat in "Office XP") and comes back."""
    normal, office = found
    bar = find(window, pyatspi.ROLE_PROGRESS_BAR)
    extents = tuple(bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")
    if shutil.which("xdotool") is None:
        print("SKIP: choosing a style through the X server: xdotool is not installed", flush=True)
        press(office)
    else:
        # With no window manager a click gives the window the keys: on the progress bar, where it does nothing.
        xdotool("mousemove", extents[0] + extents[2] // 2, extents[1] + extents[3] // 2, "click", "1")
        time.sleep(0.5)
        before = screen_pixels(extents)
        menu = normal.parent
        # xdotool types a Cyrillic letter through a spare key it maps for the moment; on a busy machine
        # the letter may come as another, so the menu is asked for again.
        for _ in range(3):
            del focus_events[:]
            xdotool("key", "--delay", "60", "alt+Cyrillic_es")
            if wait_for_quietly(lambda: showing(menu), 5.0):
                break
            xdotool("key", "Escape", "Escape")
        if not showing(menu):
            fault("Alt+С does not open the menu 'Стиль'")
            return
        pump_until(lambda: focus_events and focus_events[-1][0] in RADIO_ROLES, 5.0)
        print("the open menu tells:", focus_events, flush=True)
        last = focus_events[-1] if focus_events else (None, "")
        if last[0] not in RADIO_ROLES or last[1] != "Обычный":
            fault("the open menu 'Стиль' is heard on %r, not on the radio item 'Обычный'" % (last,))
        del checked_events[:]
        xdotool("key", "--delay", "60", "x")
        if not wait_for_quietly(lambda: style_marks(found) == [False, True], 5.0):
            fault("after X in the menu the style items read %r, not Office XP checked" % style_marks(found))
        if not wait_for_quietly(lambda: not showing(menu), 5.0):
            fault("the menu 'Стиль' stays open after its item was chosen")
        pump_until(lambda: len(checked_events) >= 2, 5.0)
        pump(0.5)  # and whatever else comes after the two
        print("choosing 'Office XP' tells:", checked_events, flush=True)
        if sorted(checked_events) != [("Office XP", True), ("Обычный", False)]:
            fault("choosing 'Office XP' tells the reader %r, not each new mark once" % checked_events)
        if not wait_for_quietly(lambda: screen_pixels(extents) != before, 5.0):
            fault("the window looks the same after 'Office XP' was chosen")
    del checked_events[:]
    press(normal)
    if not wait_for_quietly(lambda: style_marks(found) == [True, False], 5.0):
        fault("after 'Обычный' through its action the style items read %r" % style_marks(found))
    pump_until(lambda: len(checked_events) >= 2, 5.0)
    pump(0.5)
    print("choosing 'Обычный' tells:", checked_events, flush=True)
    if sorted(checked_events) != [("Office XP", False), ("Обычный", True)]:
        fault("choosing 'Обычный' tells the reader %r, not each new mark once" % checked_events)
    if shutil.which("xdotool") is not None and not wait_for_quietly(lambda: screen_pixels(extents) == before, 5.0):
        fault("the window does not look as at start after 'Обычный' was chosen again")


def main():
    # A sanitizer build on a busy machine takes its time to start.
    app = wait_for("Ordelin on the accessibility bus", application, seconds=90.0)
    if app is None:
        return 1
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    window = check_main_window(app)
    if window is not None:
        style = check_style_items(window)
        by_name, tabs, tab_list = check_pages(window)
        if tab_list is not None and "ToDo" in by_name:
            check_task_lines(window, tabs, tab_list, by_name)
            check_message_box(app, window)
            check_tab_order(window, tabs, tab_list, by_name)
            check_find(app, window)
        if style is not None:
            check_style_choice(window, style)
    print("%d fault(s)" % len(faults), flush=True)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
