#!/usr/bin/env bash
# Rebuilds the program's pictures from their drawing code (app/about/art) and writes them into the
# repository: the About JPEG, the PNG icons, the "OK" tick and packaging/windows/Ordelin.ico.
# The scalable icon app/about/art/ordelin.svg is drawn by hand and not touched here.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${ORDELIN_ART_BUILD:-$root/build/art}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORDELIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target ordelin_art
QT_QPA_PLATFORM=offscreen "$build/app/about/ordelin_art" "$root"
