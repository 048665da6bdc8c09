#!/usr/bin/python3
"""Two computers, one list, through two real Syncthing instances on loopback.

Computer A makes the list and it reaches B; the link is paused through the REST interface; both sides
change tasks; the link is resumed and Syncthing leaves a conflict copy beside Ordelin.dat. One `ordelin`
command on each side must then bring every change of both into both databases, with no conflict copy
left outside Ordelin.versions. A second round changes one task on both sides.

Discovery, relays, NAT, upgrades, crash and usage reports are off; each instance has its own home and
folder under one temporary folder. The whole run is bounded (DEADLINE, 200 s) and both instances are stopped
however it ends: try/finally, the usual signals, and a parent-death signal for the case that the test
itself is killed. Exit 77 (skipped) only when syncthing cannot run here.

    two_computers_test.py ORDELIN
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
import xml.etree.ElementTree as ET

SKIPPED = 77
STARTED = time.monotonic()
# Two rounds take 10 to 30 s on an idle machine and over 70 s on one busy with other tests (Syncthing rescans and
# pulls late then); the rest is room for that.
DEADLINE = STARTED + 200
FOLDER_ID = "ordelin-list"


class Failure(Exception):
    pass


def remaining():
    left = DEADLINE - time.monotonic()
    if left <= 0:
        raise Failure("out of time")
    return left


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def die_with_parent():
    # PR_SET_PDEATHSIG: the instance goes when this test goes, even when the test is killed outright.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)


def set_text(parent, tag, text):
    node = parent.find(tag)
    if node is None:
        node = ET.SubElement(parent, tag)
    node.text = text


class Computer:
    def __init__(self, name, root, syncthing):
        self.name = name
        self.home = os.path.join(root, name, "home")
        self.folder = os.path.join(root, name, "list")
        os.makedirs(os.path.join(self.folder, ".stfolder"))
        self.syncthing = syncthing
        subprocess.run([syncthing, "generate", "--home=" + self.home, "--no-default-folder"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=remaining())
        self.id = subprocess.run([syncthing, "serve", "--home=" + self.home, "--device-id"], check=True,
                                 capture_output=True, text=True, timeout=remaining()).stdout.strip()
        self.gui_port = free_port()
        self.listen_port = free_port()
        self.api_key = "ordelin-test-" + name
        self.process = None

    def configure(self, peer):
        path = os.path.join(self.home, "config.xml")
        tree = ET.parse(path)
        config = tree.getroot()
        for folder in config.findall("folder"):
            config.remove(folder)
        for device in config.findall("device"):
            if device.get("id") != self.id:
                config.remove(device)
        folder = ET.Element("folder", {"id": FOLDER_ID, "label": FOLDER_ID, "path": self.folder,
                                       "type": "sendreceive", "rescanIntervalS": "3600",
                                       "fsWatcherEnabled": "false", "ignorePerms": "false",
                                       "autoNormalize": "true"})
        for device_id in (self.id, peer.id):
            ET.SubElement(folder, "device", {"id": device_id, "introducedBy": ""})
        set_text(folder, "filesystemType", "basic")
        # Absent, it reads as 0: no conflict copies at all, and the older file would be lost.
        set_text(folder, "maxConflicts", "10")
        config.insert(1, folder)
        device = ET.Element("device", {"id": peer.id, "name": peer.name, "compression": "metadata",
                                       "introducer": "false"})
        set_text(device, "address", "tcp://127.0.0.1:%d" % peer.listen_port)
        config.insert(2, device)
        gui = config.find("gui")
        set_text(gui, "address", "127.0.0.1:%d" % self.gui_port)
        set_text(gui, "apikey", self.api_key)
        options = config.find("options")
        for tag in options.findall("listenAddress"):
            options.remove(tag)
        set_text(options, "listenAddress", "tcp://127.0.0.1:%d" % self.listen_port)
        for tag, value in (("globalAnnounceEnabled", "false"), ("localAnnounceEnabled", "false"),
                           ("relaysEnabled", "false"), ("natEnabled", "false"), ("urAccepted", "-1"),
                           ("autoUpgradeIntervalH", "0"), ("startBrowser", "false"),
                           ("crashReportingEnabled", "false"), ("reconnectionIntervalS", "1")):
            set_text(options, tag, value)
        tree.write(path)

    def start(self):
        env = dict(os.environ, STNOUPGRADE="1", STNORESTART="1", STNODEFAULTFOLDER="1")
        log = open(os.path.join(self.home, "syncthing.log"), "wb")
        self.process = subprocess.Popen(
            [self.syncthing, "serve", "--home=" + self.home, "--no-browser", "--no-restart", "--no-upgrade"],
            stdout=log, stderr=subprocess.STDOUT, env=env, preexec_fn=die_with_parent)
        log.close()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def rest(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.gui_port, path), data=data,
                                         method=method, headers={"X-API-Key": self.api_key})
        with urllib.request.urlopen(request, timeout=min(10, remaining())) as response:
            text = response.read().decode()
            return json.loads(text) if text.strip().startswith(("{", "[")) else text

    def scan(self):
        self.rest("POST", "/rest/db/scan?folder=" + FOLDER_ID)

    def ordelin(self, *args):
        result = subprocess.run([ORDELIN, *args], cwd=self.folder, capture_output=True, text=True,
                                timeout=min(15, remaining()))
        if result.returncode != 0:
            raise Failure("%s: ordelin %s: %s" % (self.name, " ".join(args), result.stderr))
        return result

    def tasks(self):
        return {t["text"]: t for t in json.loads(self.ordelin("list", "--format", "json").stdout)}

    def tree(self):
        files = {}
        for top, dirs, names in os.walk(self.folder):
            dirs[:] = [d for d in dirs if d != ".stfolder"]
            for name in names:
                if name.endswith(".tmp") or name == "Ordelin.lock":
                    continue
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, self.folder)] = f.read()
        return files


def wait_for(what, test, computers):
    while True:
        for c in computers:
            try:
                c.scan()
            except OSError:
                pass  # a scan that outlasts its request on a busy machine goes on; the test below decides

        if test():
            return
        if DEADLINE - time.monotonic() < 1:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.3)


def conflict_copies(computer):
    return [n for n in os.listdir(computer.folder) if "sync-conflict" in n]


def run(a, b):
    both = (a, b)
    for c in both:
        c.start()
    wait_for("both REST interfaces", lambda: all(ping(c) for c in both), [])
    wait_for("the link", lambda: a.rest("GET", "/rest/system/connections")["connections"][b.id]["connected"], [])

    for text in ("купить хлеб", "позвонить маме", "оплатить счет"):
        a.ordelin("add", "Дом", text)
    wait_for("the list to reach B", lambda: a.tree() == b.tree() and "Ordelin.dat" in b.tree(), both)

    # Round 1: each side marks a task of its own and adds one while the link is paused.
    paused_round(a, b, lambda: (mark(a, "купить хлеб", "done"), a.ordelin("add", "Дом", "новое на A")),
                 lambda: (mark(b, "позвонить маме", "important"), b.ordelin("add", "Дом", "новое на B")))
    for c in both:
        tasks = c.tasks()
        want = {"купить хлеб": "done", "позвонить маме": "important", "оплатить счет": "active",
                "новое на A": "active", "новое на B": "active"}
        got = {text: task["status"] for text, task in tasks.items()}
        if got != want:
            raise Failure("%s after round 1: %s" % (c.name, got))

    # Round 2: the same task changed on both sides; the status further along stays, once.
    paused_round(a, b, lambda: mark(a, "оплатить счет", "done"), lambda: mark(b, "оплатить счет", "cancelled"))
    for c in both:
        listed = json.loads(c.ordelin("list", "--format", "json").stdout)
        bills = [t["status"] for t in listed if t["text"] == "оплатить счет"]
        if bills != ["done"] or len(listed) != 5:
            raise Failure("%s after round 2: %s" % (c.name, [(t["text"], t["status"]) for t in listed]))


def ping(c):
    try:
        return c.rest("GET", "/rest/system/ping").get("ping") == "pong"
    except OSError:
        return False


def idle(c):
    try:
        return c.rest("GET", "/rest/db/status?folder=" + FOLDER_ID).get("state") == "idle"
    except OSError:
        return False


def mark(c, text, status):
    c.ordelin("mark", c.tasks()[text]["id"], "--status", status)


def paused_round(a, b, change_a, change_b):
    both = (a, b)
    a.rest("POST", "/rest/system/pause?device=" + b.id)
    b.rest("POST", "/rest/system/pause?device=" + a.id)
    change_a()
    time.sleep(1.1)  # the two computers' saves fall in different seconds, as they would
    change_b()
    # Both sides' changes are in their indexes before the link comes back, so each sees the other's as
    # concurrent with its own.
    wait_for("both scans", lambda: all(idle(c) for c in both), both)
    a.rest("POST", "/rest/system/resume?device=" + b.id)
    b.rest("POST", "/rest/system/resume?device=" + a.id)
    wait_for("the conflict copy on both", lambda: all(conflict_copies(c) for c in both) and a.tree() == b.tree(),
             both)
    # One command on each side, in turn, each once the other's result has arrived.
    for c in (a, b):
        result = c.ordelin("list")
        if c is a and "с другого компьютера" not in result.stderr:
            raise Failure("A was not told of the merge: " + result.stderr)
        wait_for("both in step after %s's command" % c.name, lambda: a.tree() == b.tree(), both)
    for c in both:
        if conflict_copies(c):
            raise Failure("%s keeps a conflict copy: %s" % (c.name, conflict_copies(c)))


def main():
    global ORDELIN
    ORDELIN = os.path.abspath(sys.argv[1])
    syncthing = shutil.which("syncthing")
    if not syncthing:
        print("SKIPPED: syncthing is not installed (Debian package syncthing)")
        return SKIPPED
    root = tempfile.mkdtemp(prefix="ordelin-two-computers-")
    computers = []

    def on_signal(number, _frame):
        raise Failure("signal %d" % number)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)
    try:
        try:
            a = Computer("A", root, syncthing)
            b = Computer("B", root, syncthing)
        except (OSError, subprocess.SubprocessError) as error:
            print("SKIPPED: syncthing cannot run here: %s" % error)
            return SKIPPED
        computers = [a, b]
        a.configure(b)
        b.configure(a)
        run(a, b)
        print("both computers hold every change; no conflict copy outside Ordelin.versions (%.1f s)"
              % (time.monotonic() - STARTED))
        return 0
    except (Failure, OSError, subprocess.SubprocessError, KeyError, ValueError) as failure:
        print("FAILED: %s" % failure)
        for c in computers:
            print("--- %s: %s" % (c.name, sorted(c.tree())))
            print("    Ordelin.dat differs from A's: %s" % (c.tree().get("Ordelin.dat") != computers[0].tree().get("Ordelin.dat")))
        return 1
    finally:
        for c in computers:
            c.stop()
        if not os.environ.get("ORDELIN_KEEP_TWO_COMPUTERS"):
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
