#!/usr/bin/python3
"""The phone of the window's sync tests: python3-caldav on the task list, as a phone's client would.
    phone.py LIST_URL USER PASSWORD add UID SUMMARY CATEGORY
    phone.py LIST_URL USER PASSWORD summaries        (one a line, sorted)
    phone.py LIST_URL USER PASSWORD delete PREFIX    (every task whose SUMMARY starts with PREFIX)
Exit 0 done, 1 failed (the reason on stderr), 77 when python3-caldav is missing."""
import sys

try:
    import caldav
except ImportError:
    print("python3-caldav is not installed", file=sys.stderr)
    sys.exit(77)


def main(url, user, password, command, *args):
    client = caldav.DAVClient(url=url, username=user, password=password, timeout=30)
    todos = client.calendar(url=url)
    if command == "add":
        uid, summary, category = args
        todos.save_todo("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ordelin tests//phone//RU\r\nBEGIN:VTODO\r\n"
                        f"UID:{uid}\r\nDTSTAMP:20270102T070000Z\r\nSUMMARY:{summary}\r\nCATEGORIES:{category}\r\n"
                        "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
    elif command == "summaries":
        found = [str(t.icalendar_component.get("summary")) for t in todos.todos(include_completed=True)]
        sys.stdout.write("".join(s + "\n" for s in sorted(found)))
    elif command == "delete":
        (prefix,) = args
        for t in todos.todos(include_completed=True):
            if str(t.icalendar_component.get("summary")).startswith(prefix):
                t.delete()
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:])
    except Exception as e:  # the test shows why
        print(f"{type(e).__name__}: {e}", file=sys.stderr)
        sys.exit(1)
