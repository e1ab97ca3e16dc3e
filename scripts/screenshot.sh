#!/usr/bin/env bash
# Starts Quillmere on a virtual screen, on a Wine desktop that draws the window frames,
# waits for its main window, saves a screenshot of the whole screen and closes it again.
#   scripts/screenshot.sh [build dir]        default: build/win64
# The picture lands in <build dir>/screenshots/main-window.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
cmake --build "$build" --target Quillmere quilldrive >/dev/null

export QUILL_DESKTOP=quill-shot
export QUILL_E2E_SHOTS=$build/screenshots
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_setup "$build/tests/e2e/quilldrive.exe" "$build/app/Quillmere.exe"
app_start
sleep 1 # let the window finish painting
screenshot main-window
app_close
