#!/usr/bin/env bash
# A batch through Quillmere's window against the same encoder commands run directly, under
# the same Wine, in interleaved pairs of one run (figures, not tests). Quillmere is the one of
# the portable package (unpacked from this build's ZIP, stripped as users get it); its
# reference window is tests/bench-win/minimal_window.cpp, stripped the same way.
#
# Each pair converts ten 2-second clips with the PAL preset twice, in turns (the first of the
# two alternates from pair to pair): once through a freshly started Quillmere (Add, folder,
# preset, Convert, until no batch runs), once as the ten FFmpeg commands Quillmere hands its
# encoder, run one after another from the shell. Then the minimal window stands idle beside
# it. Per pair it reads:
#   - the wall times, and their ratio window / direct;
#   - from one encoder's exit (the system's exit time of the process, read by quilldrive
#     convert-timed) to the next one's launch (the birth of that row's output file, which
#     Quillmere makes just before it starts the encoder) and to the next one's start as the
#     system records it, nine of each per pair;
#   - the processor time of Quillmere's Linux process during its batch, against that of the ten
#     encoders run directly (the same work: the encoders Quillmere starts are not its Linux
#     children, so their own time cannot be read), and the Wine server's time during each;
#   - Quillmere's peak working set (VmHWM: start and batch) and its working set and private
#     bytes 2 s after the batch, against the minimal window's after 2 s idle.
# Prints every pair, then min / median / max of each figure and ratio.
#
#   bash bench/batch-bench.sh [pairs] [build dir]      defaults: 5, build/win64
#   QUILL_BENCH_FILES_BY=dialog        the clips are added through Add's open-file dialog
#   QUILL_BENCH_FILES_BY=command-line  Quillmere starts with them, as "Send to" starts it
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pairs=${1:-5}
build=$(cd "${2:-$root/build/win64}" && pwd)
idle_s=2
files_by=${QUILL_BENCH_FILES_BY:-dialog}
[[ $files_by == dialog || $files_by == command-line ]] || {
    echo "batch-bench: QUILL_BENCH_FILES_BY is dialog or command-line, not $files_by" >&2
    exit 2
}

cmake --build "$build" --target package_zip quilldrive quill_bench_shipped -j2 >/dev/null
mapfile -t zips < <(find "$build" -maxdepth 1 -name 'Quillmere-*.zip' ! -name '*-source.zip')
((${#zips[@]} == 1)) || {
    echo "batch-bench: expected one package in $build, found ${#zips[@]}" >&2
    exit 1
}
package_dir=$build/bench-win/package
bash "$root/tests/e2e/unpack-package.sh" "${zips[0]}" "$package_dir" "$build/app/Quillmere.exe" >/dev/null
program=$(find "$package_dir" -mindepth 2 -maxdepth 2 -name Quillmere.exe)
minimal=$build/bench-win/shipped/minimal_window.exe

export QUILL_DESKTOP=quill-bench
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_setup "$build/tests/e2e/quilldrive.exe" "$program"
encoder=$E2E_APP_DIR/ffmpeg/ffmpeg.exe
[[ -f $encoder ]] || fail "the package holds no ffmpeg\\ffmpeg.exe"

src=$E2E_WORK/clips
mkdir -p "$src"
names=()
paths=()
for i in $(seq -w 1 10); do
    make_clip "$src/clip $i.avi" avi 2
    names+=("clip $i.avi")
    paths+=("$(win_path "$src/clip $i.avi")")
done

# The arguments Quillmere hands FFmpeg for the PAL preset (preset 2), as it writes them on
# the first line of each row's log; checked against that line after the first batch.
input_options=(-y -strict experimental)
preset_arguments=(-map 0:0 -map 0:1 -ss 0.00 -vcodec libx264 -preset faster
    -profile:v main -level 30 -pix_fmt yuv420p -b-pyramid 1 -wpredp 1 -mixed-refs 1 -me_method umh
    -partitions +parti4x4+partp8x8+partb8x8 -bf 3 -refs 2 -trellis 2 -subq 7
    -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6 -r 25.000000
    -vf "bwdif=mode=send_frame:parity=auto:deint=interlaced,scale=w='if(gte(dar,4/3),720,clip(2*round(270*dar),2,720))':h='if(gte(dar,4/3),clip(2*round(384/dar),2,576),576)',pad=720:576:(ow-iw)/2:(oh-ih)/2:black,setsar=16/15"
    -b:v 1500000 -acodec aac -b:a 128000 -ar 44100 -ac 2 -f mp4 -async 1 -threads 0)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The Linux process running a Windows program of this prefix (its first argument names the
# program); of several, the newest.
linux_pid() { # <program file name>
    local pid name found=""
    for pid in $(pgrep -f -- "$1" || true); do
        name=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1) || continue
        name=${name##*[\\/]}
        [[ ${name,,} == "${1,,}" ]] || continue
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
        found=$pid
    done
    echo "$found"
}

# User + system time of a Linux process, in ms.
cpu_ms() { # <pid>
    awk -v t="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000 / t }' "/proc/$1/stat"
}

# User + system time of the ended children this shell has waited for, in ms.
children_cpu_ms() {
    awk -v t="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($14 + $15) * 1000 / t }' "/proc/$$/stat"
}

status_kb() { # <pid> <field of /proc/<pid>/status>
    awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"
}

# The Wine server of this prefix works in a folder named server-<dev>-<inode>.
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server_cpu_ms() {
    local pid
    for pid in $(pgrep -x wineserver64 || pgrep -x wineserver || true); do
        if [[ $(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)") == "$server_dir" ]]; then
            cpu_ms "$pid"
            return
        fi
    done
    echo 0
}

# The pointer rests off every window: while it rests on a button, Wine keeps asking the X
# server where it is, up to 73 ms of processor time a second.
park_pointer() {
    xdotool mousemove 0 0 || fail "xdotool cannot move the pointer"
}

figures=$E2E_WORK/figures.txt
: >"$figures"
record() { # <pair> <name> <value>
    printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$figures"
}

through_window() { # <pair>
    local pair=$1 out=$E2E_WORK/window-$1 pid cpu0 server0 times
    mkdir -p "$out"
    drive_ok reg clear
    if [[ $files_by == dialog ]]; then
        app_start
        drive_ok add-files "$(win_path "$src")" "${names[@]}" >/dev/null
    else
        app_start "${paths[@]}"
        [[ $(row_count "$(rows)") == 10 ]] || fail "the command line did not queue the ten clips"
    fi
    drive_ok type "$(win_path "$out")" -- pick 2 >/dev/null
    pid=$(linux_pid Quillmere.exe)
    [[ -n $pid ]] || fail "no Linux process for Quillmere"
    record "$pair" window-before-kb "$(status_kb "$pid" VmRSS)"
    park_pointer
    cpu0=$(cpu_ms "$pid")
    server0=$(server_cpu_ms)
    times=$(drive_ok convert-timed "$(win_path "$encoder")" 10 600000)
    record "$pair" window-cpu-ms "$(awk -v a="$(cpu_ms "$pid")" -v b="$cpu0" 'BEGIN { print a - b }')"
    record "$pair" window-server-ms "$(awk -v a="$(server_cpu_ms)" -v b="$server0" 'BEGIN { print a - b }')"
    record "$pair" window-ms "$(awk '$1 == "batch-ms" { print $2 }' <<<"$times")"
    # Per encoder, in ms from the click: recorded start, exit, and the birth of the row's
    # output file, which Quillmere makes a moment before it starts the encoder (Wine records
    # a process's start only once the new process has connected to it, some 70 ms on).
    local clicked i
    clicked=$(awk '$1 == "clicked-unix-ms" { print $2 }' <<<"$times")
    for i in $(seq -w 1 10); do
        awk -v i="$((10#$i))" -v c="$clicked" -v born="$(stat -c %.6W "$out/Converted-clip $i.mp4")" \
            '$1 == "encoder" && $2 == i { printf "%s %s %.1f\n", $4, $6, born * 1000 - c }' <<<"$times"
    done >"$out.encoders"
    (($(wc -l <"$out.encoders") == 10)) || fail "saw $(wc -l <"$out.encoders") encoders, not 10: $times"
    awk -v p="$pair" -v batch="$(awk '$1 == "batch-ms" { print $2 }' <<<"$times")" '
        NR == 1 { printf "%s\tfirst-launch-ms\t%s\n", p, $3 }
        NR > 1 { printf "%s\tgap-ms\t%.1f\n%s\tlaunch-gap-ms\t%.1f\n", p, $1 - end, p, $3 - end }
        { end = $2 } END { printf "%s\tlast-exit-to-idle-ms\t%.1f\n", p, batch - end }' \
        "$out.encoders" >>"$figures"
    local statuses
    statuses=$(rows | cut -f5 | sort | uniq -c | tr -s ' ')
    [[ $statuses == " 10 Converted" ]] || fail "not every file converted:$statuses"
    if ((pair == 0)); then
        # The direct runs are fair only while they are the commands Quillmere ran: its log's
        # first line.
        local log
        log=$(find "$WINEPREFIX/drive_c/users" -name 'conversion_output*.txt' -newer "$src/clip 10.avi" |
            head -n 1)
        [[ -n $log ]] || fail "no encoder log found"
        local line
        line=$(head -n 1 "$log" | tr -d '\r')
        [[ $line == *" ${input_options[*]} -i "*" ${preset_arguments[*]} "* ]] ||
            fail "Quillmere ran other arguments than the direct runs: $line"
    fi
    sleep "$idle_s"
    record "$pair" window-peak-kb "$(status_kb "$pid" VmHWM)"
    record "$pair" window-after-kb "$(status_kb "$pid" VmRSS)"
    record "$pair" window-after-private-kb "$(($(status_kb "$pid" RssAnon) + $(status_kb "$pid" VmSwap)))"
    app_close
    rm -rf "$out"
}

directly() { # <pair>
    local pair=$1 out=$E2E_WORK/direct-$1 start cpu0 server0 name
    mkdir -p "$out"
    cpu0=$(children_cpu_ms)
    server0=$(server_cpu_ms)
    start=$(now_ms)
    for name in "${names[@]}"; do
        "$WINE" "$encoder" "${input_options[@]}" -i "$(win_path "$src/$name")" "${preset_arguments[@]}" \
            "$(win_path "$out/Converted-${name%.*}.mp4")" </dev/null >/dev/null 2>&1 ||
            fail "the direct run of $name failed"
    done
    record "$pair" direct-ms "$(($(now_ms) - start))"
    record "$pair" direct-cpu-ms "$(awk -v a="$(children_cpu_ms)" -v b="$cpu0" 'BEGIN { print a - b }')"
    record "$pair" direct-server-ms "$(awk -v a="$(server_cpu_ms)" -v b="$server0" 'BEGIN { print a - b }')"
    rm -rf "$out"
}

minimal_window() { # <pair>
    local pair=$1 pid=""
    (cd "$(dirname "$minimal")" &&
        setsid "$WINE" explorer "/desktop=$QUILL_DESKTOP,1280x1024" minimal_window.exe \
            </dev/null >/dev/null 2>&1 &)
    for _ in $(seq 1 100); do
        pid=$(linux_pid minimal_window.exe)
        [[ -z $pid ]] || break
        sleep 0.1
    done
    [[ -n $pid ]] || fail "the minimal window did not start"
    park_pointer
    sleep "$idle_s"
    record "$pair" minimal-kb "$(status_kb "$pid" VmRSS)"
    record "$pair" minimal-private-kb "$(($(status_kb "$pid" RssAnon) + $(status_kb "$pid" VmSwap)))"
    drive_ok end-procs "$(win_path "$minimal")" >/dev/null
}

# A warm-up of each, not counted: the first start of a program reads its files from disk.
note "warm-up"
through_window 0
directly 0
for pair in $(seq 1 "$pairs"); do
    if ((pair % 2)); then
        through_window "$pair"
        directly "$pair"
    else
        directly "$pair"
        through_window "$pair"
    fi
    minimal_window "$pair"
    awk -F'\t' -v p="$pair" '$1 == p { v[$2] = $3 } END {
        printf "pair %d: window %.0f ms, direct %.0f ms, ratio %.3f", p, v["window-ms"], v["direct-ms"], v["window-ms"] / v["direct-ms"]
        printf "; Quillmere CPU %.0f ms / encoders %.0f ms = %.2f%%", v["window-cpu-ms"], v["direct-cpu-ms"], 100 * v["window-cpu-ms"] / v["direct-cpu-ms"]
        printf "; after-batch working set %.1f MB / minimal %.1f MB\n", v["window-after-kb"] / 1024, v["minimal-kb"] / 1024 }' "$figures"
done

# min / median / max of the values a program prints one per line
stats() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "(none)"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%9.3f %9.3f %9.3f  (%d values)\n", v[1], m, v[NR], NR }'
}
values() { # <name>: every counted pair's value
    awk -F'\t' -v n="$1" '$1 > 0 && $2 == n { print $3 }' "$figures"
}
ratios() { # <numerator> <denominator> [scale]: per pair
    awk -F'\t' -v a="$1" -v b="$2" -v s="${3:-1}" '$1 > 0 { v[$1, $2] = $3; p[$1] = 1 }
        END { for (k in p) if (v[k, b] > 0) print s * v[k, a] / v[k, b] }' "$figures"
}
echo "Ten 2 s clips added by $files_by, PAL preset, $pairs interleaved pairs (after one warm-up pair); min, median, max:"
echo "  batch through the window, ms          $(values window-ms | stats)"
echo "  the same commands run directly, ms    $(values direct-ms | stats)"
echo "  window / direct                       $(ratios window-ms direct-ms | stats)"
echo "  encoder exit to next launch, ms       $(values launch-gap-ms | stats)"
echo "  encoder exit to next recorded start   $(values gap-ms | stats)"
echo "  Convert click to first launch, ms     $(values first-launch-ms | stats)"
echo "  last encoder exit to idle seen, ms    $(values last-exit-to-idle-ms | stats)"
echo "  Quillmere CPU during batch, ms        $(values window-cpu-ms | stats)"
echo "  encoders' CPU (direct run), ms        $(values direct-cpu-ms | stats)"
echo "  Quillmere CPU / encoders' CPU, %      $(ratios window-cpu-ms direct-cpu-ms 100 | stats)"
echo "  Wine server CPU, window run, ms       $(values window-server-ms | stats)"
echo "  Wine server CPU, direct run, ms       $(values direct-server-ms | stats)"
echo "  Quillmere peak working set, MB        $(values window-peak-kb | awk '{ print $1 / 1024 }' | stats)"
echo "  Quillmere working set, files added MB $(values window-before-kb | awk '{ print $1 / 1024 }' | stats)"
echo "  Quillmere working set after, MB       $(values window-after-kb | awk '{ print $1 / 1024 }' | stats)"
echo "  minimal window working set, MB        $(values minimal-kb | awk '{ print $1 / 1024 }' | stats)"
echo "  working set during / minimal          $(ratios window-peak-kb minimal-kb | stats)"
echo "  working set after / minimal           $(ratios window-after-kb minimal-kb | stats)"
echo "  private bytes after / minimal         $(ratios window-after-private-kb minimal-private-kb | stats)"
