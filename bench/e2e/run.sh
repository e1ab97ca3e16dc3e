#!/usr/bin/env bash
# Benchmarks of the whole program under Wine (figures, not tests):
#   1. the size of Quillmere.exe (and of the 32-bit one when it is built);
#   2. the time from start to the first painted main window;
#   3. a batch of ten short clips through Quillmere's window against the same ten encoder
#      commands run one after another directly (FFmpeg with the arguments Quillmere hands
#      it), as a ratio of wall times;
#   4. Quillmere's working set while it converts.
#
#   bash bench/e2e/run.sh [build dir] [runs of the start measurement]
# Needs a built win64 preset (the program, the bundled FFmpeg and quilldrive); the virtual
# screen is $QUILL_DISPLAY (default :90).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
runs=${2:-5}
export QUILL_DESKTOP=quill-bench
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_setup "$build/tests/e2e/quilldrive.exe" "$build/app/Quillmere.exe"
real_encoder=$E2E_APP_DIR/ffmpeg/ffmpeg.exe
[[ -f $real_encoder ]] || fail "no bundled FFmpeg at $real_encoder"

echo "== 1. Size of Quillmere.exe"
for exe in "$build/app/Quillmere.exe" "$root/build/win32/app/Quillmere.exe"; do
    [[ -f $exe ]] && printf '%9d bytes  %s\n' "$(stat -c %s "$exe")" "$exe"
done

echo "== 2. Start to the first painted window ($runs runs)"
# Started by the driver itself, on Wine's default desktop (no desktop window of its own).
shown=()
painted=()
for _ in $(seq 1 "$runs"); do
    line=$(QUILL_DESKTOP="" drive_ok launch "$(win_path "$E2E_APP")" 60000)
    shown+=("$(awk '{ print $2 }' <<<"$line")")
    painted+=("$(awk '{ print $4 }' <<<"$line")")
    QUILL_DESKTOP="" app_close
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "window shown:   ${shown[*]} ms (median $(median "${shown[@]}") ms)"
echo "window painted: ${painted[*]} ms (median $(median "${painted[@]}") ms)"

# The Linux process of our Quillmere: the one running in this Wine prefix.
quillmere_linux_pid() {
    local pid
    for pid in $(pgrep -f 'Quillmere.exe' || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
            return
        fi
    done
}

echo "== 3. Ten clips: Quillmere against the encoder run directly"
src="$E2E_WORK/clips"
mkdir -p "$src" "$E2E_WORK/through-quillmere" "$E2E_WORK/direct"
names=()
for i in $(seq -w 1 10); do
    make_clip "$src/clip $i.avi" avi 2
    names+=("clip $i.avi")
done
app_start
drive_ok add-files "$(win_path "$src")" "${names[@]}" >/dev/null
drive_ok type "$(win_path "$E2E_WORK/through-quillmere")" -- pick 2 >/dev/null
samples=$E2E_WORK/memory.txt
: >"$samples"
start=$(date +%s%N)
drive_ok click Convert
until drive wait-idle 1000 >/dev/null 2>&1; do
    drive memory >>"$samples" 2>/dev/null || true
    pid=$(quillmere_linux_pid)
    [[ -n $pid ]] && echo "linux-rss-kb $(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")" >>"$samples"
done
quillmere_ms=$((($(date +%s%N) - start) / 1000000))
statuses=$(rows | cut -f5 | sort | uniq -c | tr -s ' ')
app_close
echo "Quillmere: $quillmere_ms ms for ten files;$statuses"
[[ $statuses == " 10 Converted" ]] || fail "not every file converted"

# The arguments Quillmere hands FFmpeg for the PAL preset (without -brd_scale, which it drops).
preset_arguments=(-y -strict experimental -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset faster
    -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 -me_method umh
    -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7
    -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 25.000000 -s 720x576 -b:v 1500000
    -aspect 4:3 -acodec aac -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 -threads 0)
start=$(date +%s%N)
for name in "${names[@]}"; do
    wine_quiet "$real_encoder" -i "$(win_path "$src/$name")" "${preset_arguments[@]}" \
        "$(win_path "$E2E_WORK/direct/Converted-${name%.*}.mp4")" >/dev/null ||
        fail "the direct run of $name failed"
done
direct_ms=$((($(date +%s%N) - start) / 1000000))
echo "Direct:    $direct_ms ms for the same ten encoder commands"
awk -v q="$quillmere_ms" -v d="$direct_ms" \
    'BEGIN { printf "Ratio Quillmere / direct: %.2f (%.1f s more per file)\n", q / d, (q - d) / 10000 }'

echo "== 4. Working set while converting ($(grep -c working-set "$samples" || true) samples)"
awk '/working-set-kb/ { ws = $2; peak = $4; if (ws > max) max = ws; sum += ws; n++ }
     END { if (n) printf "Windows working set: mean %d KB, max %d KB; peak working set %d KB\n", sum / n, max, peak }' "$samples"
awk '/linux-rss-kb/ { if ($2 > max) max = $2; sum += $2; n++ }
     END { if (n) printf "Linux RSS of the Wine process: mean %d KB, max %d KB\n", sum / n, max }' "$samples"
