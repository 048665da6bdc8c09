#!/usr/bin/env bash
# Sets up what is missing, builds Ordelin and starts it in the data folder (default ~/Ordelin),
# where Ordelin.dat lives. Set ORDELIN_HOME to use another folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target Ordelin

data="${ORDELIN_HOME:-$HOME/Ordelin}"
mkdir -p "$data"
for f in "$root"/build/dev/app/Ordelin.chm; do
  [[ -f "$f" ]] && cp -u "$f" "$data/"
done
# The same help as plain HTML, for desktops where nothing opens the CHM file.
if [[ -d "$root/build/dev/app/OrdelinHelp" ]]; then
  mkdir -p "$data/OrdelinHelp"
  cp -u "$root"/build/dev/app/OrdelinHelp/* "$data/OrdelinHelp/"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found. Ordelin is a desktop program; to run it without a screen use a virtual one:"
  echo "  xvfb-run -a bash scripts/run.sh"
  exit 1
fi
echo "Ordelin keeps its tasks in $data/Ordelin.dat"
cd "$data"
exec "$root/build/dev/app/Ordelin"
