#!/usr/bin/env bash
# Inside the display and the session bus: starts the accessibility bus, the program, and the check.
set -u
program="$1"
checker="$2"
tool="$3"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
# The bus is up once its address can be read.
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
env -u QT_QPA_PLATFORM "$program" &
app=$!
/usr/bin/python3 "$checker" "$tool"
status=$?
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
kill "$launcher" 2>/dev/null
wait "$launcher" 2>/dev/null
exit $status
