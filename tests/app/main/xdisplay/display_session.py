"""The real program on the X display the test runs in, driven as a user drives it.

Desktop starts the AT-SPI bus and the openbox window manager; Window starts Ordelin in a folder of its
own with tasks put there by the ordelin tool, types keys through the X server with xdotool (XTest: the
key goes to whatever has the focus, as from a keyboard) and reads what the window shows through AT-SPI
and what the database holds through the tool. Every wait is bounded; close() stops what was started.
"""

import os
import subprocess
import time

import pyatspi

LINE_ROLES = (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM)
WINDOW_ROLES = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FILE_CHOOSER)
# A menu's items: the style items are read as radio items (a radio button, the radio role Qt 6.4 gives).
MENU_ITEM_ROLES = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_RADIO_BUTTON)


class Timeout(Exception):
    pass


def wait_for(what, probe, seconds=10.0):
    end = time.monotonic() + seconds
    last = None
    while time.monotonic() < end:
        try:
            last = probe()
        except Exception:  # the tree changes under the walk: look again
            last = None
        if last:
            return last
        time.sleep(0.1)
    raise Timeout("timed out waiting for " + what)


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    s = node.getState()
    return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return ""


def shown(name):
    return name.replace("&", "")


class Desktop:
    def __init__(self):
        self.processes = []
        launcher = "/usr/libexec/at-spi-bus-launcher"
        self.start([launcher, "--launch-immediately"])
        wait_for("the accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0)
        self.start(["openbox", "--sm-disable"])
        time.sleep(0.5)

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            stop(process)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(5)


class Window:
    """One run of the program in its own folder."""

    def __init__(self, program, tool, folder, tasks=(), env=None, prepare=None, wait_active=True):
        self.tool = tool
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        for program_name, text, status in tasks:
            task_id = self.run_tool("add", program_name, text).split()[-1]
            if status != "active":
                self.run_tool("mark", task_id, "--status", status)
        if prepare is not None:
            prepare(self)
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        environment.pop("QT_QPA_PLATFORM", None)
        environment.update(env or {})
        self.process = subprocess.Popen([program], cwd=folder, env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.app = wait_for("Ordelin on the accessibility bus", self.find_application, 30.0)
        if not wait_active:
            return
        self.frame = wait_for("the main window", lambda: next(
            (w for w in self.windows() if w.getRole() == pyatspi.ROLE_FRAME and w.name == "Ordelin"
             and showing(w)), None), 30.0)
        # The window manager gives the new window the keyboard.
        wait_for("the main window active", lambda: self.frame.getState().contains(pyatspi.STATE_ACTIVE), 10.0)
        time.sleep(0.3)

    def find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name.lower() == "ordelin" and app.get_process_id() == self.process.pid:
                return app
        return None

    def close(self):
        stop(self.process)

    # The keyboard: through the X server to whatever has the focus.
    def key(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", "--delay", "60", key], check=True, timeout=10)
            time.sleep(0.25)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "40", text], check=True, timeout=30)
        time.sleep(0.3)

    # What the window shows.
    def windows(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)
                if self.app.getChildAtIndex(i) is not None]

    def dialog(self):
        return next((w for w in self.windows() if w.getRole() in WINDOW_ROLES and showing(w)), None)

    def dialog_texts(self, dialog):
        return [t for n in walk(dialog) for t in (text_of(n), n.name) if t]

    def popup_items(self):
        """The items of the drop-down menu that shows, by name."""
        for window in self.windows():
            for node in walk(window):
                if node.getRole() in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU) and showing(node):
                    items = [shown(n.name) for n in walk(node) if n.getRole() in MENU_ITEM_ROLES]
                    if items:
                        return items
        return []

    def focused(self):
        """The innermost control with the keyboard focus (a task line counts as its list)."""
        found = []
        for window in self.windows():
            for node in walk(window):
                if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRole() not in LINE_ROLES:
                    found.append(node)
        # The page tab keeps its focused state after the focus has gone on into the page.
        inner = [n for n in found if n.getRole() not in (pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST)]
        return (inner or found or [None])[-1]

    def focused_name(self):
        node = self.focused()
        if node is None:
            return ""
        # A text box has the focus on its unnamed inner part.
        while not node.name and node.parent is not None and node.getRole() == pyatspi.ROLE_FILLER:
            node = node.parent
        if node.getRole() == pyatspi.ROLE_COMBO_BOX:
            for relation in node.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    return shown(relation.getTarget(0).name)
        return shown(node.name)

    def page(self):
        """The name of the page in front: the page tab list is named after it."""
        for node in walk(self.frame):
            if node.getRole() == pyatspi.ROLE_PAGE_TAB_LIST:
                return shown(node.name)
        return ""

    def status(self):
        for node in walk(self.frame):
            if node.getRole() == pyatspi.ROLE_LABEL and node.description == "Строка состояния":
                return node.name
        return None

    def task_list(self):
        return next(n for n in walk(self.frame) if n.getRole() in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE,
                                                                     pyatspi.ROLE_TREE, pyatspi.ROLE_LIST)
                    and n.name == "Список заданий")

    def lines(self):
        """The task lines: (name, ticked, selected)."""
        found = []
        for node in walk(self.task_list()):
            if node.getRole() in LINE_ROLES and node.name:
                s = node.getState()
                found.append((node.name, s.contains(pyatspi.STATE_CHECKED), s.contains(pyatspi.STATE_SELECTED)))
        return found

    def field_text(self, name):
        node = next(n for n in walk(self.frame) if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
                    and shown(n.name) == name and showing(n))
        return text_of(node)

    def menu_item(self, name):
        return next(n for n in walk(self.frame) if n.getRole() == pyatspi.ROLE_MENU_ITEM
                    and shown(n.name).startswith(name))

    # What the database holds.
    def run_tool(self, *args):
        done = subprocess.run([self.tool, *args], cwd=self.folder, capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise RuntimeError("ordelin %s: %s%s" % (" ".join(args), done.stdout, done.stderr))
        return done.stdout

    def tasks(self):
        """The database's tasks as (program, text, status); the program names here have no spaces."""
        out = self.run_tool("list")
        rows = []
        for line in out.splitlines()[1:]:
            parts = line.split(None, 4)
            if len(parts) == 5:
                rows.append((parts[3], parts[4], parts[2]))
        return rows


class Events:
    """The AT-SPI events a screen reader hears, recorded while the test runs: (type, role, name, detail1)."""

    TYPES = ("object:state-changed:checked", "object:property-change:accessible-name", "focus:",
             "object:state-changed:focused")

    def __init__(self):
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.heard = []
        for kind in self.TYPES:
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        try:
            self.heard.append((event.type, event.source.getRoleName(), event.source.name, event.detail1))
        except Exception:  # the source went meanwhile
            pass

    def pump(self, seconds=0.5):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.iteration(False):
                pass
            time.sleep(0.02)

    def clear(self):
        self.pump(0.3)
        self.heard = []

    def wait(self, what, match, seconds=10.0):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump(0.1)
            found = [e for e in self.heard if match(*e)]
            if found:
                return found
        raise Timeout("timed out hearing %s; heard %r" % (what, self.heard))

    def close(self):
        for kind in self.TYPES:
            pyatspi.Registry.deregisterEventListener(self.on_event, kind)
