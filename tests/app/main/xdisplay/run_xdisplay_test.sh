#!/usr/bin/env bash
# The real program on a real X display: Xvfb with the openbox window manager, a session bus and the
# AT-SPI bus of its own, keys typed through the X server (xdotool's XTest) to whatever has the focus,
# and the results read from the accessibility tree and from the database with the ordelin tool.
# keys.py starts everything inside and stops it whatever happens; timeout bounds the whole run.
# Usage: run_xdisplay_test.sh <Ordelin> <ordelin tool> [case name...]
set -euo pipefail
program="$(realpath "$1")"
tool="$(realpath "$2")"
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for needed in xvfb-run dbus-run-session openbox xdotool; do
  if ! command -v "$needed" >/dev/null; then
    echo "SKIP: $needed is not installed (scripts/packages/app-main.txt)"
    exit 0
  fi
done
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/config" "$root/run" "$root/data" "$root/cache"
chmod 700 "$root/run"
export HOME="$root" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/run" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache"
timeout -k 10 250 xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \
  /usr/bin/python3 "$here/keys.py" "$program" "$tool" "$root" "$@"
