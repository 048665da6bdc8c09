#!/usr/bin/env bash
# The real program under a virtual display, started in an empty folder: it must create Ordelin.dat,
# show a window titled "Ordelin" and end with exit code 0 once that window is closed. Without any
# display it must say how to run it under Xvfb instead.
# Usage: smoke_test.sh <Ordelin> <ordelin_window_closer>
set -u
program="$1"
closer="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/work" "$root/config"
export XDG_CONFIG_HOME="$root/config"
cd "$root/work"
failed=0

# No display at all.
message="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1)"
code=$?
if [[ $code -eq 0 || "$message" != *"xvfb-run"* ]]; then
  echo "FAIL: started without a display: exit $code, said: $message"
  failed=1
fi
if [[ -e Ordelin.dat ]]; then
  echo "FAIL: started without a display, it still created Ordelin.dat"
  failed=1
fi

# Under Xvfb: close every window titled "Ordelin" as it comes up (first the message that there is
# no program yet, then the main window) until the program ends.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  env -u QT_QPA_PLATFORM "$1" &
  pid=$!
  : > windows.txt
  for _ in $(seq 1 900); do
    kill -0 "$pid" 2>/dev/null || break
    "$2" Ordelin >> windows.txt 2>/dev/null
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program did not end after its windows were closed"
    kill "$pid"
  fi
  wait "$pid"
  echo $? > exit-code.txt
' smoke "$program" "$closer"

code="$(cat exit-code.txt 2>/dev/null || echo none)"
echo "windows titled Ordelin that were closed: $(tr '\n' ' ' < windows.txt 2>/dev/null)"
if [[ "$code" != 0 ]]; then
  echo "FAIL: exit code $code"
  failed=1
fi
if [[ ! -s Ordelin.dat ]]; then
  echo "FAIL: no Ordelin.dat in the folder it ran in"
  failed=1
fi
# The main window: the 467 x 290 client area plus the menu bar.
if ! awk -Fx '$1 >= 467 && $2 > 290 { found = 1 } END { exit !found }' windows.txt 2>/dev/null; then
  echo "FAIL: no main window titled Ordelin was shown"
  failed=1
fi
if [[ -e Ordelin.dat.unp ]]; then
  echo "FAIL: the work file was left behind"
  failed=1
fi
if [[ $failed -eq 0 ]]; then
  echo "smoke test passed"
fi
exit $failed
