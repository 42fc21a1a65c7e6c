#!/usr/bin/env bash
# Takes docs/screenshot-main.png (the main window with a small open archive) and the pictures of the
# dialogs in docs/screenshots/, under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${SORVEL_BUILD_DIR:-build}
[ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" -j2 --target sorvel-screenshot
# The main window, then in docs/screenshots/ the folder view inside a folder and Archive Properties.
LANG=en_GB.UTF-8 LC_ALL= xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD/ui/sorvel-screenshot" docs/screenshot-main.png \
  docs/screenshots
echo "docs/screenshot-main.png written"
# Every dialog (the overwrite question, the result of Test Archive, Open With, the compress dialog and the
# progress window of the file manager's commands among them), the About box and the help viewer.
LANG=en_GB.UTF-8 LC_ALL= xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD/ui/sorvel-screenshot" --dialogs docs/screenshots \
  "$BUILD/ui/sorvel_en.hlp"
echo "docs/screenshots/ written"
