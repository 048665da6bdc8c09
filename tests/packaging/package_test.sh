#!/usr/bin/env bash
# The Debian package as a user meets it. Builds it with CPack from the given build tree (no new build),
# checks its name, version and dependencies, runs lintian (no error, no warning that is not overridden),
# installs it with apt, starts the installed program from its desktop file's Exec line under Xvfb in a
# fresh home and closes its window, then removes and purges the package: the user's ~/Ordelin/Ordelin.dat
# must come through both unchanged. Whatever fails, the package does not stay installed.
# Usage: package_test.sh <cpack> <build tree> <package file name> <desktop id> <window closer> <work folder>
# Exit codes: 0 passed, 1 failed, 77 skipped (not root, or an ordelin package of someone else's installed).
set -u
cpack="$1"
build="$2"
deb_name="$3"
desktop_id="$4"
closer="$5"
work="$6"
skipped=77
# Left while the package the test installed may still be there; a run that was killed before it could
# clean up is cleaned up by the next one.
marker="$(dirname "$work")/ordelin-package-installed-by-test"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
step() {
  echo "== $* (at ${SECONDS}s)"
}
package_state() {
  dpkg-query -W -f='${db:Status-Status}' ordelin 2>/dev/null || true
}
is_installed() {
  local state
  state="$(package_state)"
  [[ -n "$state" && "$state" != not-installed ]]
}
purge_package() {
  apt-get purge -y -qq -o DPkg::Lock::Timeout=300 ordelin >/dev/null 2>&1 || dpkg --purge ordelin >/dev/null 2>&1
}

if [[ "$(id -u)" -ne 0 ]]; then
  echo "SKIPPED: the package test installs Ordelin into this machine with apt; run it as root:" \
    "sudo ctest --test-dir $build -L package"
  exit "$skipped"
fi
for tool in "$cpack" apt-get dpkg-deb dpkg-query lintian xvfb-run xwininfo /usr/bin/python3 "$closer"; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (bash scripts/setup.sh installs what the tests need)"
    exit 1
  fi
done
if is_installed; then
  if [[ -e "$marker" ]]; then
    echo "a run before this one left its package installed: purging it"
    purge_package
  else
    echo "SKIPPED: a package named ordelin is installed ($(package_state)) that this test did not install;" \
      "it is left alone"
    exit "$skipped"
  fi
fi
rm -f "$marker"

xvfb_pid=""
cleanup() {
  if [[ -e "$marker" ]] && is_installed; then
    echo "cleaning up: purging the package the test installed"
    purge_package
  fi
  if is_installed && [[ -e "$marker" ]]; then
    echo "FAIL: the package could not be purged: remove it with: apt-get purge ordelin"
  else
    rm -f "$marker"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

rm -rf "$work"
mkdir -p "$work"

step "building the package with CPack"
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack could not build the package"
  exit 1
fi
deb="$work/cpack/$deb_name"
if [[ ! -f "$deb" ]]; then
  ls "$work/cpack"
  fail "cpack made no $deb_name"
  exit 1
fi

# Name and version by Debian's rules: name_upstream-revision_architecture.deb, and the fields agree.
IFS=_ read -r name version arch <<<"${deb_name%.deb}"
for field in "Package=$name" "Version=$version" "Architecture=$arch"; do
  value="$(dpkg-deb -f "$deb" "${field%%=*}")"
  [[ "$value" == "${field#*=}" ]] || fail "field ${field%%=*} is '$value', the file name says '${field#*=}'"
done
[[ "$version" =~ ^[0-9][0-9.]*-[0-9]+$ ]] || fail "version $version is not upstream-revision"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# Computed from the libraries the programs link, plus the fonts of the window.
for wanted in libqt6widgets6 libc6 zlib1g fonts-liberation fonts-dejavu-extra; do
  [[ ",$depends," == *[\ ,]"$wanted"[\ ,\(]* ]] || fail "Depends does not name $wanted"
done

step "lintian"
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v '^N: ' "$work/lintian.log"
echo "lintian: $(grep -c '^E: ' "$work/lintian.log") errors, $(grep -c '^W: ' "$work/lintian.log") warnings," \
  "$(grep -c '^I: ' "$work/lintian.log") notes (exit $lintian_status)"
[[ $lintian_status -eq 0 ]] || fail "lintian found errors or warnings that are not overridden"

step "installing with apt"
touch "$marker"
if ! apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "apt could not install the package"
  exit 1
fi
[[ "$(package_state)" == installed ]] || fail "after the install dpkg says: $(package_state)"
desktop="/usr/share/applications/$desktop_id.desktop"
[[ -f "$desktop" ]] || fail "no $desktop"

# The Exec line as a launcher reads it: the group's key, string escapes undone, then split by the quoting
# rules of desktop entries (shell-like double quotes), field codes dropped.
mapfile -d '' command < <(/usr/bin/python3 - "$desktop" <<'PY'
import shlex, sys
group = None
exec_line = None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("["):
        group = line
    elif group == "[Desktop Entry]" and line.startswith("Exec="):
        exec_line = line[len("Exec="):]
if exec_line is None:
    sys.exit("no Exec line")
value = ""
i = 0
while i < len(exec_line):
    c = exec_line[i]
    if c == "\\" and i + 1 < len(exec_line):
        value += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(exec_line[i + 1], "\\" + exec_line[i + 1])
        i += 2
        continue
    value += c
    i += 1
words = [w.replace("%%", "%") for w in shlex.split(value) if not (len(w) == 2 and w[0] == "%")]
sys.stdout.write("".join(w + "\0" for w in words))
PY
)
echo "Exec: ${command[*]}"
if ((${#command[@]} == 0)) || [[ ! -x "${command[0]}" ]]; then
  fail "the desktop file's Exec line does not name an installed program"
  exit 1
fi

# The sync lives in a module beside the program: installed where the program looks for it (bin/../lib/
# ordelin/modules), and the program itself needs none of the sync's libraries at its start.
program="$(dpkg -L ordelin | grep -m1 '/bin/Ordelin$')"
module="$(dirname "$program")/../lib/ordelin/modules/ordelin-sync.so"
[[ -f "$module" ]] || fail "the sync module is not installed at $module"
needed="$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')"
for unwanted in libcurl libical libxml2 libsecret; do
  ! grep -q "^$unwanted" <<<"$needed" || fail "the installed Ordelin needs $unwanted at its start"
done
module_needed="$(objdump -p "$module" 2>/dev/null | awk '$1 == "NEEDED" { print $2 }')"
grep -q '^libcurl' <<<"$module_needed" || fail "the sync module does not link libcurl: not the module built"

step "starting the installed program under Xvfb in a fresh home"
home="$work/home"
mkdir -p "$home"
# A sync set up (to a closed port on loopback, no password known): the window loads its module after its
# first paint, which the loop below sees in the process's maps.
mkdir -p "$home/.config/ordelin"
printf 'url=http://127.0.0.1:1/dav/tasks/\nuser=user\n' >"$home/.config/ordelin/sync.conf"
# A session's environment and nothing of the test's: no ORDELIN_HOME, no offscreen platform, no
# folders of another user.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  home="$1"; closer="$2"; out="$3"; shift 3
  # No session bus (it leads nowhere): the sync asks no secret service of the machine.
  env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" USER=root LANG=C.UTF-8 \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/ordelin-package-bus \
    DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" "$@" >"$out/program.log" 2>&1 &
  pid=$!
  : >"$out/windows.txt"
  rm -f "$out/module-loaded"
  for round in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    if grep -q "/ordelin-sync.so" "/proc/$pid/maps" 2>/dev/null; then
      touch "$out/module-loaded"
    fi
    # Every shown window titled Ordelin, with its size; then ask each to close as a window manager would.
    for id in $(xwininfo -root -tree 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) \"Ordelin\": .*/\1/p"); do
      xwininfo -id "$id" 2>/dev/null | awk -v id="$id" "
        /Map State:/ { viewable = (\$3 == \"IsViewable\") }
        /Width:/ { w = \$2 } /Height:/ { h = \$2 }
        END { if (viewable) print id, w \"x\" h }" >>"$out/windows.txt"
    done
    # Closed once the module is in, or after 5 s without it (then the check below fails).
    if [[ -s "$out/windows.txt" ]] && { [[ -e "$out/module-loaded" ]] || ((round > 50)); }; then
      "$closer" Ordelin >/dev/null 2>&1
    fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program did not end after its windows were closed"
    kill "$pid"
  fi
  wait "$pid"
  echo $? >"$out/exit-code.txt"
' package-test "$home" "$closer" "$work" "${command[@]}"

echo "windows titled Ordelin that were shown: $(sort -u "$work/windows.txt" | awk '{print $2}' | tr '\n' ' ')"
[[ -e "$work/module-loaded" ]] || fail "the installed program did not load its sync module with a sync set up"
# The main window: the 467 x 290 client area plus the menu bar.
awk '{ split($2, s, "x"); if (s[1] >= 467 && s[2] > 290) found = 1 } END { exit !found }' "$work/windows.txt" ||
  fail "no main window titled Ordelin was shown"
code="$(cat "$work/exit-code.txt" 2>/dev/null || echo none)"
if [[ "$code" != 0 ]]; then
  cat "$work/program.log"
  fail "the program ended with exit code $code"
fi
data="$home/Ordelin"
if [[ ! -s "$data/Ordelin.dat" ]]; then
  fail "no $data/Ordelin.dat after the first start"
  exit 1
fi
if [[ -f /usr/share/ordelin/Ordelin.chm ]] && ! cmp -s /usr/share/ordelin/Ordelin.chm "$data/Ordelin.chm"; then
  fail "the launcher did not put the help beside the database"
fi
[[ ! -e "$data/Ordelin.dat.unp" ]] || fail "the work file was left behind"
cp "$data/Ordelin.dat" "$work/Ordelin.dat.after-start"

step "removing the package"
if ! apt-get remove -y -qq -o DPkg::Lock::Timeout=300 ordelin >"$work/remove.log" 2>&1; then
  cat "$work/remove.log"
  fail "apt could not remove the package"
fi
[[ ! -e /usr/bin/Ordelin && ! -e "$desktop" ]] || fail "the program's files are still there after the remove"
cmp -s "$work/Ordelin.dat.after-start" "$data/Ordelin.dat" || fail "the remove changed or took ~/Ordelin/Ordelin.dat"

echo "dpkg after the remove: $(package_state || true)"

step "purging the package"
# A package without configuration files is gone from dpkg's list after the remove, and apt no longer
# knows its name; dpkg's purge is then what is left to do.
if is_installed; then
  purge=(apt-get purge -y -qq -o DPkg::Lock::Timeout=300 ordelin)
else
  purge=(dpkg --purge ordelin)
fi
if ! "${purge[@]}" >"$work/purge.log" 2>&1; then
  cat "$work/purge.log"
  fail "${purge[0]} could not purge the package"
fi
! is_installed || fail "after the purge dpkg says: $(package_state)"
cmp -s "$work/Ordelin.dat.after-start" "$data/Ordelin.dat" || fail "the purge changed or took ~/Ordelin/Ordelin.dat"

step "done"
if ((failures)); then
  echo "package test: $failures failures"
  exit 1
fi
echo "package test passed"
exit 0
