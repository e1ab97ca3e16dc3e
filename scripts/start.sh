#!/usr/bin/env bash
# Sets up this machine, builds Quillmere (64-bit, the build Wine runs here) and starts it
# under Wine on your display. Without a display ($DISPLAY empty or not answering) it runs
# the demonstration instead: a generated clip converted through the real window on a
# virtual screen, with the result printed and a screenshot saved (scripts/demo.sh).
#
#   bash scripts/start.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
cmake --preset win64 >/dev/null
# The program and what it expects beside itself, and the driver the demonstration uses.
targets=(Quillmere quill_sound quilldrive)
if cmake --build --preset win64 --target help | grep -q '^quill_bundled_ffmpeg:'; then
    targets+=(quill_bundled_ffmpeg)
fi
cmake --build --preset win64 -j"$(nproc)" --target "${targets[@]}"

if [[ -n ${DISPLAY:-} ]] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    echo "Starting Quillmere on $DISPLAY"
    cd build/win64/app
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
    export WINEDEBUG=${WINEDEBUG:--all}
    exec /usr/lib/wine/wine64 Quillmere.exe
fi

echo "No display answers${DISPLAY:+ on $DISPLAY}: running the demonstration on a virtual screen."
exec bash scripts/demo.sh
