#!/usr/bin/env bash
# How fast our FFmpeg converts, against the same code built for Linux: each encoder converts the
# same 20-second 1280x720 H.264/AAC clip with a preset's exact arguments (those Quillmere gives
# FFmpeg, printed by quill_preset_arguments), once with -threads 0 and once with -threads 1.
#
#   debian   Debian 12's own /usr/bin/ffmpeg (the same FFmpeg 5.1 and x264 versions)
#   linux    our build of the same sources with the same configure lines, for this Linux machine
#   win64    our x86_64 ffmpeg.exe, as the 64-bit package carries it, under wine64
#   win32    our i686 ffmpeg.exe, as the 32-bit package carries it, under Wine's 32-bit loader
#            (left out, with the reason, where the kernel refuses 32-bit programs)
#
# Every encoder and thread count runs once untimed, then the timed rounds follow, each round
# running every pair once in an order that turns by one from round to round. The script prints
# min / median / max of the wall time and the median processor time of each, the ratios the
# speed work is judged by (of the medians, and per round as min / median / max: a 2-core
# machine's slow spells scatter single runs widely, and a round's two runs share them), and
# whether the video streams are the same: the framemd5 of each output's video against the
# win64 build's at the same thread count.
#
#   bench/encoder/encoder-bench.sh [rounds] [preset]       defaults: 5, 2 (PAL)
#
# Our three builds are staged from the encoder cache by scripts/stage-ffmpeg.sh, which builds
# any that is missing (a quarter of an hour each on an idle 2-core machine);
# QUILL_BENCH_LINUX, QUILL_BENCH_WIN64 and QUILL_BENCH_WIN32 name another program to run in a
# build's place (a candidate build, say), and QUILL_BENCH_MORE="<name>=<program> ..." runs more
# beside them (a .exe under wine64). quill_preset_arguments comes from the native build
# (build/native), configured and built here if missing. Nothing here is a test: the figures
# depend on the machine and on what else it is doing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh" # win_path
rounds=${1:-5}
preset=${2:-2}

die() {
    echo "encoder-bench: $*" >&2
    exit 1
}
say() {
    echo "encoder-bench: $*" >&2
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quill-encoder-bench.XXXXXX")
own_prefix=0 # set once the bench's own Wine prefix exists: only its server is stopped
cleanup() {
    ((!own_prefix)) || "$WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# ---- The arguments, the encoders and the clip ------------------------------------------------

arguments_tool=$root/build/native/bench/quill_preset_arguments
if [[ ! -x $arguments_tool ]]; then
    say "building quill_preset_arguments (native preset)"
    (cd "$root" && { [[ -f build/native/CMakeCache.txt ]] || cmake --preset native >/dev/null; } &&
        cmake --build build/native --target quill_preset_arguments >/dev/null)
fi
mapfile -t preset_arguments < <("$arguments_tool" "$preset")
((${#preset_arguments[@]})) || die "no arguments for preset $preset"

declare -A program # encoder name -> its program
encoders=(debian)
program[debian]=/usr/bin/ffmpeg
[[ -x ${program[debian]} ]] || die "no Debian FFmpeg at ${program[debian]} (scripts/setup.sh installs it)"
# stage <name> <arch> <program name>: sets program[<name>] to the encoder named by
# QUILL_BENCH_<NAME> (a candidate build, say), or else to the cache's build, staged here.
stage() {
    local given=QUILL_BENCH_${1^^}
    if [[ -n ${!given:-} ]]; then
        [[ -f ${!given} ]] || die "$given names no file: ${!given}"
        program[$1]=$(realpath "${!given}")
    else
        bash "$root/scripts/stage-ffmpeg.sh" encoder "$2" "$work/$1" 2>&1 |
            grep -v '^stage-ffmpeg: staged' >&2 || true
        program[$1]=$work/$1/$3
        [[ -f ${program[$1]} ]] || die "stage-ffmpeg.sh gave no $2 encoder"
    fi
    encoders+=("$1")
}
stage linux linux-x86_64 ffmpeg
stage win64 x86_64 ffmpeg.exe
declare -A loader=([win64]=/usr/lib/wine/wine64 [win32]=/usr/lib/wine/wine)
if why=$(bash "$root/scripts/runs-32bit.sh"); then
    stage win32 i686 ffmpeg.exe
    win32_left_out=""
else
    win32_left_out="win32 left out: this machine's kernel refuses 32-bit programs (${why:-no reason given})"
    say "$win32_left_out"
fi
# More to run beside them, as "<name>=<program> ...": a .exe runs under wine64.
for more in ${QUILL_BENCH_MORE:-}; do
    name=${more%%=*}
    [[ $name != "$more" && -f ${more#*=} ]] || die "QUILL_BENCH_MORE: not <name>=<program>: $more"
    program[$name]=$(realpath "${more#*=}")
    [[ ${program[$name]} != *.exe ]] || loader[$name]=${loader[win64]}
    encoders+=("$name")
done

# A private prefix, so that nothing else runs in its Wine server during the rounds. A 64-bit
# prefix runs 32-bit programs too.
export WINEPREFIX=$work/wineprefix WINESERVER=/usr/lib/wine/wineserver64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
own_prefix=1
"${loader[win64]}" wineboot --init >/dev/null 2>&1 </dev/null || true
"$WINESERVER" -p >/dev/null 2>&1 || true

clip=$work/clip.mp4
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30:duration=20 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 \
    -c:v libx264 -preset medium -b:v 4M -pix_fmt yuv420p -c:a aac -b:a 160k -ac 2 "$clip"

# ---- One conversion --------------------------------------------------------------------------

# command_for <encoder> <threads> <output>: sets $command to the conversion, the preset's
# arguments with the paths and the thread count put in; Windows builds get Windows paths.
command_for() {
    local name=$1 threads=$2 output=$3 source=$clip argument
    command=()
    if [[ -n ${loader[$name]:-} ]]; then
        source=$(win_path "$clip")
        output=$(win_path "$output")
        command=("${loader[$name]}")
    fi
    command+=("${program[$name]}" -nostdin -loglevel error)
    for argument in "${preset_arguments[@]}"; do
        case $argument in
        SOURCE) argument=$source ;;
        DEST) argument=$output ;;
        esac
        command+=("$argument")
    done
    # The preset ends with "-threads 0 DEST": the count is the next-to-last argument.
    [[ ${command[-3]} == -threads ]] || die "the preset's arguments no longer end with -threads N DEST"
    command[-2]=$threads
}

# run <encoder> <threads> <round>: one timed conversion; appends "<wall s> <cpu s>" to
# $work/<encoder>-<threads>.times (round 0, the warm-up, is not kept).
run() {
    local name=$1 threads=$2 round=$3 output=$work/$1-$2.mp4 start end
    rm -f "$output"
    command_for "$name" "$threads" "$output"
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S' -o "$work/time" "${command[@]}" </dev/null >"$work/log" 2>&1 ||
        die "$name (-threads $threads) failed: $(tail -n 5 "$work/log")"
    end=$(date +%s.%N)
    [[ -s $output ]] || die "$name (-threads $threads) wrote no output"
    if ((round == 0)); then
        ffmpeg -nostdin -loglevel error -i "$output" -map 0:v -c copy -f framemd5 - |
            grep -v '^#' | md5sum | cut -c1-12 >"$work/$name-$threads.md5"
        : >"$work/$name-$threads.times"
    else
        echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(awk '{ print $1 + $2 }' "$work/time")" \
            >>"$work/$name-$threads.times"
    fi
}

pairs=()
for threads in 0 1; do
    for name in "${encoders[@]}"; do pairs+=("$name $threads"); done
done
say "preset $preset, ${#pairs[@]} conversions a round, $rounds rounds after one untimed"
for round in $(seq 0 "$rounds"); do
    for i in "${!pairs[@]}"; do
        read -r name threads <<<"${pairs[$(((i + round) % ${#pairs[@]}))]}"
        run "$name" "$threads" "$round"
    done
done

# ---- The figures -----------------------------------------------------------------------------

stat_of() { # <file> <column> <min|median|max>
    cut -d' ' -f"$2" "$1" | sort -g | awk -v which="$3" '{ v[NR] = $1 } END {
        if (which == "min") print v[1]; else if (which == "max") print v[NR];
        else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
median_wall() { stat_of "$work/$1-$2.times" 1 median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# per_round <a> <b> <threads>: the wall time of <a> over that of <b> in each round (the two ran
# close together, so a slow spell of the machine touches both), as min / median / max.
per_round() {
    paste -d' ' <(cut -d' ' -f1 "$work/$1-$3.times") <(cut -d' ' -f1 "$work/$2-$3.times") |
        awk '{ print $1 / $2 }' >"$work/ratios"
    printf '%.2f / %.2f / %.2f' "$(stat_of "$work/ratios" 1 min)" "$(stat_of "$work/ratios" 1 median)" \
        "$(stat_of "$work/ratios" 1 max)"
}

echo "Preset $preset, a 20 s 1280x720 H.264/AAC clip, $rounds interleaved rounds after one untimed:"
printf '  %-8s %-8s %27s %10s  %s\n' encoder threads "wall min / median / max (s)" "CPU (s)" "video (framemd5)"
for pair in "${pairs[@]}"; do
    read -r name threads <<<"$pair"
    file=$work/$name-$threads.times
    same="same as win64"
    [[ $(cat "$work/$name-$threads.md5") == "$(cat "$work/win64-$threads.md5")" ]] || same="DIFFERS from win64"
    [[ $name != win64 ]] || same=$(cat "$work/$name-$threads.md5")
    printf '  %-8s %-8s %7.2f / %7.2f / %7.2f %10.2f  %s\n' "$name" "$threads" \
        "$(stat_of "$file" 1 min)" "$(stat_of "$file" 1 median)" "$(stat_of "$file" 1 max)" \
        "$(stat_of "$file" 2 median)" "$same"
done
compared=("win64 debian" "linux debian" "win64 linux")
[[ -n $win32_left_out ]] || compared+=("win32 win64")
echo "Ratios: of the medians; and per round, min / median / max:"
for threads in 0 1; do
    for pair in "${compared[@]}"; do
        read -r a b <<<"$pair"
        printf '  -threads %s  %-15s %s   per round %s\n' "$threads" "$a / $b" \
            "$(ratio "$(median_wall "$a" "$threads")" "$(median_wall "$b" "$threads")")" \
            "$(per_round "$a" "$b" "$threads")"
    done
done
[[ -z $win32_left_out ]] || echo "  $win32_left_out"
