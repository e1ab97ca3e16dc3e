#!/usr/bin/env bash
# Starts Quillmere on a virtual screen with Wine drawing the desktop and the window
# frames, waits for the main window, and saves a screenshot.
#   scripts/screenshot.sh [build dir] [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
out=${2:-$build/screenshots/main-window.png}
mkdir -p "$(dirname "$out")"
export QUILL_BUILD_DIR="$build"
export QUILL_DISPLAY=${QUILL_DISPLAY:-:90}
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

cd "$build/app"
"$WINE" explorer /desktop=shot,1280x1024 Quillmere.exe >/dev/null 2>&1 &
for _ in $(seq 1 150); do
    xdotool search --name "^Quillmere v1.0$" >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 2
import -display "$DISPLAY" -window root "$out"
# Close the program the way a user would, and wait for it to end.
xdotool search --name "^Quillmere v1.0$" key --window %1 alt+F4 >/dev/null 2>&1 || true
for _ in $(seq 1 50); do
    xdotool search --name "^Quillmere v1.0$" >/dev/null 2>&1 || break
    sleep 0.2
done
"$WINESERVER" -k 2>/dev/null || true
echo "Screenshot: $out"
