#!/usr/bin/env bash
# What Quillmere adds to a batch (a figure, not a test): ten 2-second clips converted with the
# PAL preset through Quillmere's window, against the same ten FFmpeg commands run one after
# another directly under the same Wine (FFmpeg with the arguments Quillmere hands
# it). Both run in turns, <pairs> times, in one run of this script; it prints each pair's
# ratio of wall times and their minimum, median and maximum.
#
#   bash bench/e2e/batch-ratio.sh [build dir] [pairs]      defaults: build/win64, 5
# Needs a built win64 preset (the program, the bundled FFmpeg and quilldrive); the virtual
# screen is $QUILL_DISPLAY (default :90).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
pairs=${2:-5}
export QUILL_DESKTOP=quill-bench
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_setup "$build/tests/e2e/quilldrive.exe" "$build/app/Quillmere.exe"
real_encoder=$E2E_APP_DIR/ffmpeg/ffmpeg.exe
[[ -f $real_encoder ]] || fail "no bundled FFmpeg at $real_encoder"

src="$E2E_WORK/clips"
mkdir -p "$src"
names=()
for i in $(seq -w 1 10); do
    make_clip "$src/clip $i.avi" avi 2
    names+=("clip $i.avi")
done

# The arguments Quillmere hands FFmpeg for the PAL preset (without -brd_scale, which it drops).
preset_arguments=(-y -strict experimental -map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset faster
    -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 -me_method umh
    -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7
    -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 25.000000 -s 720x576 -b:v 1500000
    -aspect 4:3 -acodec aac -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 -threads 0)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

drive_ok reg clear
app_start
drive_ok add-files "$(win_path "$src")" "${names[@]}" >/dev/null
drive_ok pick 2 >/dev/null

ratios=()
for pair in $(seq 1 "$pairs"); do
    through="$E2E_WORK/through-$pair"
    direct="$E2E_WORK/direct-$pair"
    mkdir -p "$through" "$direct"
    drive_ok type "$(win_path "$through")" >/dev/null
    start=$(now_ms)
    drive_ok click Convert -- wait-idle 600000
    quillmere_ms=$(($(now_ms) - start))
    statuses=$(rows | cut -f5 | sort | uniq -c | tr -s ' ')
    [[ $statuses == " 10 Converted" ]] || fail "not every file converted:$statuses"

    start=$(now_ms)
    for name in "${names[@]}"; do
        wine_quiet "$real_encoder" -i "$(win_path "$src/$name")" "${preset_arguments[@]}" \
            "$(win_path "$direct/Converted-${name%.*}.mp4")" >/dev/null ||
            fail "the direct run of $name failed"
    done
    direct_ms=$(($(now_ms) - start))
    ratio=$(awk -v q="$quillmere_ms" -v d="$direct_ms" 'BEGIN { printf "%.2f", q / d }')
    ratios+=("$ratio")
    echo "pair $pair: Quillmere $quillmere_ms ms, direct $direct_ms ms, ratio $ratio" \
        "($(awk -v q="$quillmere_ms" -v d="$direct_ms" 'BEGIN { printf "%+.2f", (q - d) / 10000 }') s per file)"
    rm -rf "$through" "$direct"
done
app_close
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 }
    END { printf "Ratio Quillmere / direct over %d pairs: min %.2f, median %.2f, max %.2f\n",
          NR, v[1], v[int((NR + 1) / 2)], v[NR] }'
