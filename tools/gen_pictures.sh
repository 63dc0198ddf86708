#!/usr/bin/env bash
# Regenerates every picture under resources/: the SVG drawings and their PNG renderings,
# the download animation and the button skin. Needs python3 and the Qt 6 development
# packages that scripts/setup installs. The results are committed; the build never runs this.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
build="${1:-$root/build-pictures}"
python3 "$here/gen_icons.py"
python3 "$here/gen_bitmaps.py"
cmake -S "$here/gen_pictures" -B "$build" -G Ninja >/dev/null
cmake --build "$build" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/gen_pictures" render "$here/gen_pictures/pictures.list" "$root/resources"
