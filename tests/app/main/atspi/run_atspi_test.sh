#!/usr/bin/env bash
# The real program through the real accessibility stack: a virtual display, a session bus of its own,
# the AT-SPI bus and registry of at-spi2-core, and the program started in an empty folder with Qt's
# bridge on. check_tree.py (Debian's python3-pyatspi, run with /usr/bin/python3) walks what a screen
# reader sees. Usage: run_atspi_test.sh <Ordelin> <ordelin tool>
set -euo pipefail
program="$1"
tool="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/work" "$root/config" "$root/run"
chmod 700 "$root/run"
export HOME="$root" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/run"
cd "$root/work"
# Tasks of each status, so that the list has a line of each (add prints the new task's ID last).
add() { "$tool" add P "$1" | tail -n 1; }
add "первое задание" >/dev/null
"$tool" mark "$(add "важное дело")" --status important >/dev/null
"$tool" mark "$(add "сделанное дело")" --status done >/dev/null
"$tool" mark "$(add "отменённое дело")" --status cancelled >/dev/null
exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash "$here/atspi_session.sh" "$program" "$here/check_tree.py" "$tool"
