#!/usr/bin/python3
"""ordelin sync against a real Radicale on loopback, with python3-caldav as the phone; the basic cases
again against xandikos, a second server implementation.

Radicale runs on a free loopback port with its own storage folder and an htpasswd user; each case has
its own task list, database, state and config folders. The run is bounded (DEADLINE) and Radicale is
stopped however it ends (try/finally, a parent-death signal for a killed test). Exit 77 (skipped) only
when Radicale or python3-caldav cannot run here.

    phone_sync_test.py ORDELIN
"""
import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIPPED = 77
DEADLINE = time.monotonic() + 100
USER, PASSWORD = "phone", "s3cret-Пароль"

try:
    import caldav
except ImportError:
    print("SKIPPED: python3-caldav is not installed")
    sys.exit(SKIPPED)


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def die_with_parent():
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)


class Radicale:
    def __init__(self, root):
        self.root = root
        self.port = free_port()
        self.proc = None
        with open(os.path.join(root, "users"), "w") as f:
            f.write(f"{USER}:{PASSWORD}\n")
        with open(os.path.join(root, "config"), "w") as f:
            f.write(f"[server]\nhosts = 127.0.0.1:{self.port}\n[auth]\ntype = htpasswd\n"
                    f"htpasswd_filename = {root}/users\nhtpasswd_encryption = plain\n"
                    f"[storage]\nfilesystem_folder = {root}/collections\n[logging]\nlevel = warning\n")

    def start(self):
        self.proc = subprocess.Popen(["/usr/bin/python3", "-m", "radicale", "--config", f"{self.root}/config"],
                                     stdout=subprocess.DEVNULL, stderr=open(f"{self.root}/log", "a"),
                                     preexec_fn=die_with_parent)
        until = time.monotonic() + 20
        while time.monotonic() < until:
            if self.proc.poll() is not None:
                raise Failure("radicale ended: " + open(f"{self.root}/log").read())
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise Failure("radicale did not start")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/"


class Xandikos(Radicale):
    """A second server implementation for the basic cases; it has no users of its own (it leaves that to
    a proxy in front of it), so the password cases are Radicale's alone."""

    def __init__(self, root):
        self.root = root
        self.port = free_port()
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen(["/usr/bin/python3", "-m", "xandikos.web", "--defaults", "-d",
                                      f"{self.root}/store", "-l", "127.0.0.1", "-p", str(self.port)],
                                     stdout=subprocess.DEVNULL, stderr=open(f"{self.root}/log", "a"),
                                     preexec_fn=die_with_parent)
        until = time.monotonic() + 20
        while time.monotonic() < until:
            if self.proc.poll() is not None:
                raise Failure("xandikos ended: " + open(f"{self.root}/log").read())
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise Failure("xandikos did not start")

    home = "user/calendars/"


Radicale.home = USER + "/"


class Case:
    """One database and one task list on the shared server, the phone a caldav client of it."""
    count = 0

    def __init__(self, ordelin, server, root):
        Case.count += 1
        self.ordelin = ordelin
        self.server = server
        self.dir = os.path.join(root, f"case{Case.count}")
        os.makedirs(self.dir)
        self.db = os.path.join(self.dir, "Ordelin.dat")
        self.pw = os.path.join(self.dir, "pw")
        fd = os.open(self.pw, os.O_WRONLY | os.O_CREAT, 0o600)
        os.write(fd, (PASSWORD + "\n").encode())
        os.close(fd)
        name = f"list{Case.count}"
        self.name = name
        self.list_url = f"{server.url}{server.home}{name}/"
        self.env = dict(os.environ, XDG_STATE_HOME=os.path.join(self.dir, "state"),
                        XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        self.phone = caldav.DAVClient(url=server.url, username=USER, password=PASSWORD)
        self.cal = self.phone.principal().make_calendar(name=name, cal_id=name,
                                                        supported_calendar_component_set=["VTODO"])

    def run(self, *args, password_file=None, expect=0):
        cmd = [self.ordelin, *args, "--database", self.db]
        p = subprocess.run(cmd, capture_output=True, text=True, env=self.env, timeout=60)
        if expect is not None and p.returncode != expect:
            raise Failure(f"{' '.join(args)} -> {p.returncode}\n{p.stdout}\n{p.stderr}")
        return p

    def sync(self, *extra, expect=0, user=USER, pw=None):
        return self.run("sync", "--url", self.list_url, "--user", user, "--password-file", pw or self.pw, *extra,
                        expect=expect)

    def tasks(self):
        p = self.run("list", "--format", "json")
        return json.loads(p.stdout or "[]")

    def add(self, program, text):
        return self.run("add", program, text).stdout.strip().splitlines()[-1]

    def phone_todos(self):
        return self.cal.todos(include_completed=True)

    def phone_add(self, uid, lines):
        self.cal.save_todo("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VTODO\r\n"
                           f"UID:{uid}\r\nDTSTAMP:20240301T100000Z\r\n{lines}END:VTODO\r\nEND:VCALENDAR\r\n")

    def phone_find(self, summary):
        for t in self.phone_todos():
            if str(t.icalendar_component.get("summary")) == summary:
                return t
        raise Failure(f"the phone has no {summary!r}")

    def phone_edit(self, summary, edit):
        t = self.phone_find(summary)
        t.data = edit(t.data)
        t.save()


def by_text(tasks):
    return {t["text"]: t for t in tasks}


def first_sync_both_ways_deletes_nothing(c):
    c.add("Работа", "Позвонить")
    c.add("Дом", "Хлеб")
    c.phone_add("p-1", "SUMMARY:Позвонить\r\nCATEGORIES:Работа\r\n")  # the same task on both sides
    c.phone_add("p-2", "SUMMARY:Купить цветы\r\n")  # no category
    c.sync()
    local = by_text(c.tasks())
    check(sorted(local) == ["Купить цветы", "Позвонить", "Хлеб"], f"Ordelin after the first sync: {sorted(local)}")
    check(local["Купить цветы"]["program"] == c.name, "a task without a category comes under the list's name")
    summaries = sorted(str(t.icalendar_component.get("summary")) for t in c.phone_todos())
    check(summaries == ["Купить цветы", "Позвонить", "Хлеб"], f"server after the first sync: {summaries}")
    # Nothing changed: a second sync changes nothing on either side.
    out = c.sync().stdout
    check("добавлено 0, изменено 0, удалено 0; сервер: добавлено 0, изменено 0, удалено 0" in out, out)
    check(len(c.phone_todos()) == 3 and len(c.tasks()) == 3, "the second sync doubled something")


def phone_completes_and_adds_what_ordelin_does_not_store(c):
    c.add("Работа", "Отчет")
    c.add("Работа", "Письмо")
    c.sync()
    c.phone_edit("Отчет", lambda d: d.replace("STATUS:NEEDS-ACTION", "STATUS:COMPLETED"))

    def enrich(d):
        extra = ("DUE;VALUE=DATE:20240308\r\nRRULE:FREQ=WEEKLY;BYDAY=FR\r\nX-PHONE-ORDER:7\r\n"
                 "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Напомнить\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n")
        d = d.replace("\r\n", "\n").replace("\n", "\r\n")
        d = d.replace("CATEGORIES:Работа", "CATEGORIES:Работа,Почта")
        return d.replace("END:VTODO", extra + "END:VTODO", 1)

    c.phone_edit("Письмо", enrich)
    c.sync()
    local = by_text(c.tasks())
    check(local["Отчет"]["status"] == "done", f"the phone's completion: {local['Отчет']}")
    check(local["Письмо"]["program"] == "Работа", "the first category is the program")
    c.run("mark", local["Письмо"]["id"], "--status", "important")
    c.sync()
    data = c.phone_find("Письмо").data
    for kept in ("DUE;VALUE=DATE:20240308", "RRULE:FREQ=WEEKLY;BYDAY=FR", "X-PHONE-ORDER:7", "TRIGGER:-PT15M",
                 "Почта", "BEGIN:VALARM"):
        check(kept in data, f"{kept} lost after Ordelin's change:\n{data}")
    check("PRIORITY:1" in data, f"important is priority 1:\n{data}")


def deletes_both_ways(c):
    for i in range(12):
        c.add("Работа", f"Задача {i}")
    c.sync()
    c.phone_find("Задача 3").delete()
    c.run("delete", by_text(c.tasks())["Задача 5"]["id"])
    c.sync()
    local = by_text(c.tasks())
    check("Задача 3" not in local and "Задача 5" not in local and len(local) == 10, sorted(local))
    summaries = sorted(str(t.icalendar_component.get("summary")) for t in c.phone_todos())
    check("Задача 3" not in summaries and "Задача 5" not in summaries and len(summaries) == 10, summaries)
    # Too many deletes at once need --yes, and nothing changes without it.
    for t in c.phone_todos()[:4]:
        t.delete()
    before = c.tasks()
    p = c.sync(expect=1)
    check("--yes" in p.stderr, p.stderr)
    check(c.tasks() == before, "a refused sync changed Ordelin")
    c.sync("--yes")
    check(len(c.tasks()) == 6, f"after --yes: {len(c.tasks())}")


def changed_on_both_sides(c):
    c.add("Работа", "Встреча")
    c.add("Работа", "Смета")
    c.sync()
    # The phone edits the text, Ordelin the status of the same task: both changes survive.
    c.phone_edit("Встреча", lambda d: d.replace("Встреча", "Встреча в 10"))
    c.run("mark", by_text(c.tasks())["Встреча"]["id"], "--status", "important")
    # Deleted in Ordelin, changed on the phone: the change wins.
    c.run("delete", by_text(c.tasks())["Смета"]["id"])
    c.phone_edit("Смета", lambda d: d.replace("STATUS:NEEDS-ACTION", "STATUS:COMPLETED"))
    out = c.sync("--yes").stdout
    check("изменено с другой, оставлено: \"Смета\"" in out, out)
    local = by_text(c.tasks())
    check("Встреча в 10" in local and local["Встреча в 10"]["status"] == "important", sorted(local.items()))
    check("Смета" in local and local["Смета"]["status"] == "done", "a change beats a delete")
    t = c.phone_find("Встреча в 10")
    check("PRIORITY:1" in t.data, t.data)
    check(len(c.phone_todos()) == 2, "an edit is no add")


def wrong_password_changes_nothing(c):
    c.add("Работа", "Тайна")
    wrong = os.path.join(c.dir, "wrong")
    fd = os.open(wrong, os.O_WRONLY | os.O_CREAT, 0o600)
    os.write(fd, b"not-it\n")
    os.close(fd)
    before = open(c.db, "rb").read()
    p = c.sync(pw=wrong, expect=1)
    check("пароль" in p.stderr, p.stderr)
    check(open(c.db, "rb").read() == before and not c.phone_todos(), "a refused sync changed something")
    check(not os.path.exists(os.path.join(c.dir, "state")), "state written after a refusal")
    # A password file others may read is refused before anything is sent.
    os.chmod(c.pw, 0o644)
    p = c.sync(expect=1)
    check("chmod 600" in p.stderr, p.stderr)
    os.chmod(c.pw, 0o600)
    # The password never lands in the state.
    c.sync()
    for dirpath, _, files in os.walk(c.dir):
        for f in files:
            if f not in ("pw",):
                check(PASSWORD.encode() not in open(os.path.join(dirpath, f), "rb").read(), f"password in {f}")


def dry_run_and_tasks_ordelin_cannot_hold(c):
    c.add("Работа", "Здесь")
    c.phone_add("x-1", "SUMMARY:Там\r\nCATEGORIES:Работа\r\n")
    c.phone_add("x-2", "SUMMARY:Улыбка \U0001F600\r\n")  # outside code page 1251
    c.phone_add("x-3", "SUMMARY:" + "д" * 300 + "\r\n")  # longer than a task's text
    db_before = open(c.db, "rb").read()
    server_before = sorted(t.data for t in c.phone_todos())
    p = c.sync("--dry-run")
    check("Ordelin: добавлено \"Там\"" in p.stdout and "сервер: добавлено \"Здесь\"" in p.stdout, p.stdout)
    check(open(c.db, "rb").read() == db_before and sorted(t.data for t in c.phone_todos()) == server_before,
          "a dry run changed something")
    check(not os.path.exists(os.path.join(c.dir, "state")), "a dry run wrote the state")
    p = c.sync()
    check(p.stdout.count("не перенесено: ") == 2, p.stdout)
    check(sorted(t["text"] for t in c.tasks()) == ["Здесь", "Там"], f"{c.tasks()}")
    # Left on the server untouched, and named again next time rather than lost.
    check(len(c.phone_todos()) == 4, "a task Ordelin cannot hold was removed from the server")
    check(c.sync().stdout.count("не перенесено: ") == 2, "named again")


def two_databases_one_list(c):
    # A second computer: its own database, state and config, the same list.
    other = Case.__new__(Case)
    other.__dict__.update(c.__dict__)
    other.dir = c.dir + "-other"
    os.makedirs(other.dir)
    other.db = os.path.join(other.dir, "Ordelin.dat")
    other.env = dict(c.env, XDG_STATE_HOME=os.path.join(other.dir, "state"),
                     XDG_CONFIG_HOME=os.path.join(other.dir, "config"))
    c.add("Работа", "С первого")
    other.add("Дом", "Со второго")
    c.sync()
    other.sync()
    c.sync()
    c.run("mark", by_text(c.tasks())["Со второго"]["id"], "--status", "done")
    other.run("mark", by_text(other.tasks())["С первого"]["id"], "--status", "cancelled")
    c.sync()
    other.sync()
    c.sync()
    strip = lambda ts: sorted((t["program"], t["text"], t["status"]) for t in ts)
    check(strip(c.tasks()) == strip(other.tasks()), f"{strip(c.tasks())} != {strip(other.tasks())}")
    check(strip(c.tasks()) == [("Дом", "Со второго", "done"), ("Работа", "С первого", "cancelled")],
          strip(c.tasks()))
    check(len(c.phone_todos()) == 2, "a task doubled on the server")


def discovery_and_setup(c):
    name = c.list_url.rstrip("/").split("/")[-1]
    p = c.run("sync", "lists", "--url", c.server.url, "--user", USER, "--password-file", c.pw)
    lists = dict(line.split("\t") for line in p.stdout.splitlines())
    check(lists.get(name) == c.list_url, f"{name} not found by discovery: {p.stdout}")
    c.phone_add("d-1", "SUMMARY:Найдено\r\n")
    # The server's address and the list's name, kept by setup; the password still from its file.
    c.run("sync", "setup", "--url", c.server.url, "--user", USER, "--list", name)
    conf = open(os.path.join(c.dir, "config", "ordelin", "sync.conf")).read()
    check(PASSWORD not in conf and USER in conf, conf)
    c.run("sync", "--password-file", c.pw)
    check([t["text"] for t in c.tasks()] == ["Найдено"], f"{c.tasks()}")
    p = c.run("sync", "--url", c.server.url, "--user", USER, "--password-file", c.pw, "--list", "nope", expect=1)
    check("ordelin sync lists" in p.stderr, p.stderr)


def server_stopped_midway(c, server):
    lines = ["program,status,date,text"] + [f"Работа,active,2024-03-01,Задача {i}" for i in range(300)]
    path = os.path.join(c.dir, "many.csv")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    c.run("import", path, "--format", "csv")
    storage = os.path.join(server.root, "collections", "collection-root", USER, c.list_url.rstrip("/").split("/")[-1])
    proc = subprocess.Popen([c.ordelin, "sync", "--url", c.list_url, "--user", USER, "--password-file", c.pw,
                             "--database", c.db], env=c.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    broke = False
    until = time.monotonic() + 30
    while proc.poll() is None and time.monotonic() < until:
        if len([n for n in os.listdir(storage) if n.endswith(".ics")]) >= 20:
            server.stop()
            broke = True
            break
        time.sleep(0.005)
    out, err = proc.communicate(timeout=60)
    if broke:
        check(proc.returncode == 1, f"a broken-off sync reported {proc.returncode}: {out} {err}")
    else:
        print("note: the sync finished before the server could be stopped")
    server.start()
    c.sync()
    check(len(c.tasks()) == 300, f"Ordelin after the second run: {len(c.tasks())}")
    todos = c.phone_todos()
    uids = [str(t.icalendar_component.get("uid")) for t in todos]
    check(len(todos) == 300 and len(set(uids)) == 300, f"server after the second run: {len(todos)}")


def help_names_sync(c):
    """The general help lists the command; help sync and sync --help give its own."""
    def out(*args):
        p = subprocess.run([c.ordelin, *args], capture_output=True, text=True, env=c.env, timeout=60)
        check(p.returncode == 0, f"{' '.join(args)} -> {p.returncode}\n{p.stderr}")
        return p.stdout
    general = out("help")
    check("ordelin sync [--url" in general and "ordelin list" in general, general)
    own = out("sync", "--help")
    check(own.startswith("Использование:") and "--password-file" in own and "--dry-run" in own, own)
    check(out("help", "sync") == own, "help sync differs from sync --help")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if subprocess.run(["/usr/bin/python3", "-c", "import radicale"], capture_output=True).returncode != 0:
        print("SKIPPED: radicale is not installed")
        return SKIPPED
    ordelin = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="ordelin-phone-")
    server = Radicale(root)
    failed = []
    try:
        server.start()
        cases = [first_sync_both_ways_deletes_nothing, phone_completes_and_adds_what_ordelin_does_not_store,
                 deletes_both_ways, changed_on_both_sides, wrong_password_changes_nothing, two_databases_one_list,
                 discovery_and_setup, dry_run_and_tasks_ordelin_cannot_hold, help_names_sync]
        for case in cases:
            try:
                case(Case(ordelin, server, root))
                print(f"ok: {case.__name__}")
            except Failure as e:
                failed.append(case.__name__)
                print(f"FAILED: {case.__name__}: {e}")
        try:
            server_stopped_midway(Case(ordelin, server, root), server)
            print("ok: server_stopped_midway")
        except Failure as e:
            failed.append("server_stopped_midway")
            print(f"FAILED: server_stopped_midway: {e}")
        server.stop()
        if subprocess.run(["/usr/bin/python3", "-c", "import xandikos"], capture_output=True).returncode != 0:
            print("skipped: xandikos is not installed, the second server's cases did not run")
        else:
            os.makedirs(os.path.join(root, "xandikos"))
            server = Xandikos(os.path.join(root, "xandikos"))
            server.start()
            for case in [first_sync_both_ways_deletes_nothing, phone_completes_and_adds_what_ordelin_does_not_store,
                         deletes_both_ways, changed_on_both_sides]:
                try:
                    case(Case(ordelin, server, root))
                    print(f"ok: xandikos {case.__name__}")
                except Failure as e:
                    failed.append("xandikos " + case.__name__)
                    print(f"FAILED: xandikos {case.__name__}: {e}")
        if time.monotonic() > DEADLINE:
            failed.append("out of time")
    finally:
        server.stop()
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
