#!/usr/bin/env bash
# The demonstration: on a virtual screen, a generated sample clip is converted by the real
# Quillmere through its window, as a user would (Add through the open-file dialog, the
# output folder typed, the PAL preset picked, Convert); then the rows' statuses, the output
# file and its ffprobe summary are printed and a screenshot is saved.
#
#   bash scripts/demo.sh [build dir]      (default build/win64, already built)
# The virtual screen is $QUILL_DISPLAY (default :90); the Wine prefix is the demonstration's own
# (<build dir>/demo-wineprefix, made at the first run). The demonstration leaves nothing
# running: at its end, also after a failure, it stops the Wine server of its prefix with every
# Windows process in it, and the virtual screen if it started that.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
app=$build/app/Quillmere.exe
driver=$build/tests/e2e/quilldrive.exe
for needed in "$app" "$driver" "$build/app/ffmpeg/ffmpeg.exe"; do
    [[ -f $needed ]] || {
        echo "demo: $needed is missing; build the win64 preset first" >&2
        exit 1
    }
done

export QUILL_DESKTOP=quill-demo
export QUILL_WINEPREFIX=$build/demo-wineprefix
export QUILL_DISPLAY=${QUILL_DISPLAY:-:90}
# A virtual screen that answers already is someone else's and stays; one that wine-env.sh
# starts for the demonstration is stopped with it.
screen_was_there=0
! xdpyinfo -display "$QUILL_DISPLAY" >/dev/null 2>&1 || screen_was_there=1
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
demo=$build/demo
rm -rf "$demo"
mkdir -p "$demo/Output"
export QUILL_E2E_SHOTS=$demo
e2e_setup "$driver" "$app"

demo_stop() {
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    if ((!screen_was_there)); then
        local screen=${QUILL_DISPLAY#:} pid
        screen=${screen%%.*}
        # The X server writes its process id into its lock file.
        pid=$(tr -d ' ' <"/tmp/.X$screen-lock" 2>/dev/null) || return 0
        if [[ $pid =~ ^[0-9]+$ ]] && kill "$pid" 2>/dev/null; then
            while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
        fi
    fi
}
E2E_ON_EXIT+=(demo_stop)

echo "== Making a sample clip (12 s, MPEG-4 video and MP3 audio in AVI)"
clip="$demo/Sample clip.avi"
make_clip "$clip" avi 12 640x480
ls -l "$clip"

echo "== Starting Quillmere on the virtual screen $DISPLAY"
app_start
drive_ok add-files "$(win_path "$demo")" "Sample clip.avi"
drive_ok type "$(win_path "$demo/Output")"
echo "Preset: $(drive_ok pick 2)"

echo "== Converting"
drive_ok click Convert -- wait-status 0 "Converting..." 30000
# A moment into the file, to show the progress bar moving.
drive wait-progress 2 30000 >/dev/null || true
echo "While converting: $(rows | cut -f5) (progress $(drive_ok progress | tr '\t' /) s)"
screenshot quillmere-converting
drive_ok wait-idle 600000
sleep 0.5
screenshot quillmere-demo

echo "== Rows (file, size, status)"
rows | cut -f3-5
app_close

output="$demo/Output/Converted-Sample clip.mp4"
echo "== Output file"
if [[ ! -f $output ]]; then
    echo "no output file: the conversion failed" >&2
    exit 1
fi
ls -l "$output"
echo "== ffprobe"
ffprobe -v error -show_entries format=format_name,duration,bit_rate \
    -show_entries stream=codec_type,codec_name,profile,width,height,display_aspect_ratio,pix_fmt,r_frame_rate,sample_rate,channels,bit_rate \
    -of compact "$output"
echo "== Screenshots: $demo/quillmere-demo.png (after the batch), $demo/quillmere-converting.png (during it)"
