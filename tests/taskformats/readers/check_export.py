#!/usr/bin/python3
"""Reads an export of Ordelin's with an independent reader and compares it with the expected tasks.

Usage: check_export.py FORMAT EXPORT EXPECTED [SEPARATOR]
FORMAT is csv, json or ics. EXPECTED holds one task a line: slot, id, program, status, date, text and
uid, each as the hex digits of its UTF-8 bytes, separated by tabs. Prints every difference and exits 1
when there is one.
"""
import csv
import datetime
import json
import sys

failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def expected_tasks(path):
    tasks = []
    with open(path, encoding="ascii") as f:
        for line in f:
            fields = [bytes.fromhex(h).decode("utf-8") for h in line.rstrip("\n").split("\t")]
            slot, id_, program, status, date, text, uid = fields
            tasks.append(dict(slot=int(slot), id=id_, program=program, status=status, date=date, text=text, uid=uid))
    return tasks


def sheet_text(value):
    """A cell a spreadsheet would take for a formula carries one more leading apostrophe."""
    bare = value.lstrip("'")
    return "'" + value if bare and bare[0] in "=+-@" else value


def check_csv(path, tasks, separator):
    raw = open(path, "rb").read()
    check("byte-order mark", raw[:3], b"\xef\xbb\xbf")
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, delimiter=separator, strict=True))
    check("header", rows[0], ["program", "status", "date", "text"])
    check("row count", len(rows) - 1, len(tasks))
    for n, (row, t) in enumerate(zip(rows[1:], tasks)):
        check(f"row {n}", row, [sheet_text(t["program"]), t["status"], t["date"], sheet_text(t["text"])])


def check_json(path, tasks):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    check("array length", len(data), len(tasks))
    for n, (obj, t) in enumerate(zip(data, tasks)):
        check(f"object {n} keys", sorted(obj), ["date", "id", "program", "slot", "status", "text"])
        for key in ("slot", "id", "program", "text"):
            check(f"object {n} {key}", obj.get(key), t[key])
        # A status byte outside the four words is a JSON number.
        status = t["status"] if not t["status"].isdigit() else int(t["status"])
        check(f"object {n} status", obj.get("status"), status)
        check(f"object {n} date", obj.get("date"), t["date"] or None)


def rfc_text(value):
    """A TEXT value escaped as RFC 5545 3.3.11 says."""
    return value.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,").replace("\n", "\\n")


def raw_properties(raw):
    """The properties of each VTODO as written, unfolded by the library's content-line reader."""
    from icalendar.parser import Contentlines

    todos, current = [], None
    for line in Contentlines.from_ical(raw.decode("utf-8")):
        if line == "BEGIN:VTODO":
            current = {}
        elif line == "END:VTODO":
            todos.append(current)
            current = None
        elif current is not None and line:
            name, _, value = line.partition(":")
            current.setdefault(name.split(";")[0], value)
    return todos


def check_ics(path, tasks):
    import icalendar

    raw = open(path, "rb").read()
    for n, line in enumerate(raw.split(b"\r\n")[:-1]):
        if len(line) > 75:
            failures.append(f"physical line {n + 1} is {len(line)} octets")
        if b"\n" in line or b"\r" in line:
            failures.append(f"physical line {n + 1} has a bare line break")
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            failures.append(f"physical line {n + 1} splits a UTF-8 character")
    check("ends with CRLF", raw[-2:], b"\r\n")
    cal = icalendar.Calendar.from_ical(raw)
    check("calendar version", str(cal.get("version")), "2.0")
    check("has PRODID", "prodid" in cal, True)
    todos = list(cal.walk("VTODO"))
    check("VTODO count", len(todos), len(tasks))
    uids = set()
    words = {"active": "NEEDS-ACTION", "important": "NEEDS-ACTION", "done": "COMPLETED", "cancelled": "CANCELLED"}
    raw_todos = raw_properties(raw)
    check("VTODO blocks as written", len(raw_todos), len(tasks))
    for n, (todo, props, t) in enumerate(zip(todos, raw_todos, tasks)):
        uid = str(todo.get("uid"))
        check(f"todo {n} uid", uid, t["uid"])
        uids.add(uid)
        text = t["text"].replace("\r\n", "\n")
        lines = text.split("\n")
        summary = next((l for l in lines if l.strip(" \t")), lines[0])
        # The escaped values as they stand in the file, unfolded by the library, against RFC 5545's rule.
        check(f"todo {n} raw DESCRIPTION", props.get("DESCRIPTION"), rfc_text(text))
        check(f"todo {n} raw SUMMARY", props.get("SUMMARY"), rfc_text(summary))
        check(f"todo {n} raw CATEGORIES", props.get("CATEGORIES"), rfc_text(t["program"]) if t["program"] else None)
        # The library's own decoding. python3-icalendar 4 undoes the escapes one kind after another, so
        # an escaped backslash before an "n" comes out as a line break; it is trusted for texts without
        # backslashes only. It also splits CATEGORIES at escaped commas, so its pieces are joined again.
        if "\\" not in text:
            check(f"todo {n} description", str(todo.get("description")), text)
            check(f"todo {n} summary", str(todo.get("summary")), summary)
        cats = todo.get("categories")
        check(f"todo {n} categories", ",".join(cats.cats) if cats is not None else "", t["program"])
        day = datetime.date.fromisoformat(t["date"])
        midnight = datetime.datetime(day.year, day.month, day.day, tzinfo=datetime.timezone.utc)
        check(f"todo {n} created", todo.decoded("created"), midnight)
        check(f"todo {n} dtstamp", todo.decoded("dtstamp"), midnight)
        check(f"todo {n} status", str(todo.get("status")), words.get(t["status"], "NEEDS-ACTION"))
        check(f"todo {n} priority", todo.get("priority"), 1 if t["status"] == "important" else None)
        own = todo.get("x-ordelin-status")
        check(f"todo {n} x-ordelin-status", str(own) if own is not None else None,
              None if t["status"] in words else t["status"])
    check("distinct UIDs", len(uids), len(tasks))


def check_vobject(path, tasks):
    """python3-vobject's reading of the same calendar: every task there, with its texts and status."""
    import vobject

    cal = vobject.readOne(open(path, encoding="utf-8").read())
    todos = list(getattr(cal, "vtodo_list", []))
    check("vobject VTODO count", len(todos), len(tasks))
    words = {"done": "COMPLETED", "cancelled": "CANCELLED"}
    for n, (todo, t) in enumerate(zip(todos, tasks)):
        text = t["text"].replace("\r\n", "\n")
        lines = text.split("\n")
        summary = next((l for l in lines if l.strip(" \t")), lines[0])
        check(f"vobject todo {n} uid", todo.uid.value, t["uid"])
        check(f"vobject todo {n} summary", todo.summary.value, summary)
        check(f"vobject todo {n} description", todo.description.value, text)
        cats = todo.contents.get("categories")
        check(f"vobject todo {n} categories", ",".join(cats[0].value) if cats else "", t["program"])
        check(f"vobject todo {n} status", todo.status.value, words.get(t["status"], "NEEDS-ACTION"))


def main():
    fmt, path, expected = sys.argv[1:4]
    tasks = expected_tasks(expected)
    if fmt == "csv":
        check_csv(path, tasks, sys.argv[4] if len(sys.argv) > 4 else ",")
    elif fmt == "json":
        check_json(path, tasks)
    elif fmt == "ics":
        check_ics(path, tasks)
    elif fmt == "vobject":
        check_vobject(path, tasks)
    else:
        sys.exit(f"unknown format {fmt}")
    for f in failures:
        print(f)
    print(f"{len(tasks)} tasks checked, {len(failures)} differences")
    sys.exit(1 if failures else 0)


main()
