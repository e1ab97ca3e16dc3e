#!/usr/bin/env bash
# Start to first paint and idle memory of Quillmere against a minimal window of our own
# (tests/bench-win/minimal_window.cpp: one CreateWindowExW, a painted client area), under
# the same Wine, in interleaved rounds of one run (figures, not tests). For every build
# given, its Quillmere is paired with its own minimal window; with two builds (win64 and
# win32) all four programs take turns in each round, so the 32-bit and 64-bit figures come
# from one run too. Prints each program's start to first paint, processor time until then,
# working set and private bytes after <idle> ms (min, median, max), and for each pair the
# ratios Quillmere / minimal window per round (min, median, max).
#
#   bash bench/startup-bench.sh [rounds] [build dir...]    defaults: 7, build/win64
#   QUILL_BENCH_IDLE_MS=2000  how long each program stands idle before its memory is read
#
# Both programs are measured stripped, as the packages ship them (bench-win/shipped/ of each
# build dir, made by the target quill_bench_shipped). A 32-bit
# build needs a kernel that runs 32-bit code; where it does not, the script says so loudly
# and measures the 64-bit build alone.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-7}
shift || true
builds=("$@")
((${#builds[@]})) || builds=("$root/build/win64")
idle=${QUILL_BENCH_IDLE_MS:-2000}

win_path() {
    local path
    path=$(realpath -m "$1")
    printf 'Z:%s' "${path//\//\\}"
}

# A 32-bit build runs only where the kernel runs 32-bit code.
runs_32bit() {
    local probe
    probe=$(find /usr/lib/wine /usr/lib/i386-linux-gnu/wine -maxdepth 1 -name wine -type f 2>/dev/null | head -n 1)
    [[ -n $probe ]] && "$probe" --version >/dev/null 2>&1
}

programs=()
labels=()
for build in "${builds[@]}"; do
    build=$(cd "$build" && pwd)
    bits=64
    grep -q 'i686' "$build/CMakeCache.txt" && bits=32
    if [[ $bits == 32 ]] && ! runs_32bit; then
        echo "!!! startup-bench: this kernel does not run 32-bit code (the 32-bit Wine loader fails);" \
            "the 32-bit build in $build is NOT measured" >&2
        continue
    fi
    cmake --build "$build" --target quill_bench_shipped startup_bench -j2 >/dev/null
    programs+=("$(win_path "$build/bench-win/shipped/minimal_window.exe")"
        "$(win_path "$build/bench-win/shipped/Quillmere.exe")")
    labels+=("minimal window ($bits-bit)" "Quillmere ($bits-bit)")
    driver=${driver:-$build/bench-win/startup_bench.exe}
done
((${#programs[@]})) || {
    echo "startup-bench: nothing to measure" >&2
    exit 1
}

export QUILL_BUILD_DIR=${builds[0]}
# shellcheck source=../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
# The Wine desktop stays up between the starts: a program of ours keeps a window on it, as
# the shell's desktop always exists on Windows.
"$WINE" "$(dirname "$driver")/shipped/minimal_window.exe" </dev/null >/dev/null 2>&1 &
keeper=$!
trap 'kill "$keeper" 2>/dev/null || true' EXIT
sleep 2

lines=$(mktemp)
"$WINE" "$driver" "$rounds" "$idle" "${programs[@]}" </dev/null >"$lines" 2>&1 || {
    tr -d '\r' <"$lines" >&2
    exit 1
}
tr -d '\r' <"$lines" >"$lines.txt"
rm -f "$lines"

echo "Start to first paint and idle memory under Wine, $rounds interleaved rounds (after one warm-up round), idle $idle ms:"
for i in "${!labels[@]}"; do
    awk -F'\t' -v p="program $i" -v label="${labels[$i]}" '
        $1 != "round 0" && $2 == p {
            for (f = 3; f <= NF; f++) { split($f, kv, " "); v[kv[1], ++n[kv[1]]] = kv[2] }
        }
        function stat(key, scale, unit,    k, m, a, t, j) {
            m = n[key]
            for (k = 1; k <= m; k++) a[k] = v[key, k] / scale
            for (k = 1; k <= m; k++) for (j = k + 1; j <= m; j++) if (a[j] < a[k]) { t = a[k]; a[k] = a[j]; a[j] = t }
            return sprintf("%7.1f %7.1f %7.1f %s", a[1], (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2, a[m], unit)
        }
        END {
            printf "  %s\n", label
            printf "    start to first paint   %s\n", stat("painted-ms", 1, "ms")
            printf "    CPU until painted      %s\n", stat("cpu-ms", 1, "ms")
            printf "    working set, idle      %s\n", stat("working-set-kb", 1024, "MB")
            printf "    private bytes, idle    %s\n", stat("private-kb", 1024, "MB")
        }' "$lines.txt"
done
echo "  (each figure: min, median, max)"
echo "Quillmere / its minimal window, per round (min, median, max):"
for ((i = 0; i < ${#labels[@]}; i += 2)); do
    awk -F'\t' -v ref="program $i" -v subj="program $((i + 1))" -v label="${labels[$((i + 1))]}" '
        $1 != "round 0" {
            for (f = 3; f <= NF; f++) { split($f, kv, " "); x[$1, $2, kv[1]] = kv[2] }
            r[$1] = 1
        }
        function ratios(key,    m, k, a, t, j, round) {
            m = 0
            for (round in r) if (x[round, ref, key] > 0) a[++m] = x[round, subj, key] / x[round, ref, key]
            for (k = 1; k <= m; k++) for (j = k + 1; j <= m; j++) if (a[j] < a[k]) { t = a[k]; a[k] = a[j]; a[j] = t }
            return sprintf("%5.2f %5.2f %5.2f", a[1], (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2, a[m])
        }
        END {
            printf "  %s\n", label
            printf "    start to first paint   %s\n", ratios("painted-ms")
            printf "    CPU until painted      %s\n", ratios("cpu-ms")
            printf "    working set, idle      %s\n", ratios("working-set-kb")
            printf "    private bytes, idle    %s\n", ratios("private-kb")
        }' "$lines.txt"
done
if ((${#labels[@]} == 4)); then
    echo "32-bit Quillmere / 64-bit Quillmere, per round (min, median, max):"
    awk -F'\t' '
        $1 != "round 0" { for (f = 3; f <= NF; f++) { split($f, kv, " "); x[$1, $2, kv[1]] = kv[2] }; r[$1] = 1 }
        function ratios(key,    m, k, a, t, j, round) {
            m = 0
            for (round in r) if (x[round, "program 1", key] > 0) a[++m] = x[round, "program 3", key] / x[round, "program 1", key]
            for (k = 1; k <= m; k++) for (j = k + 1; j <= m; j++) if (a[j] < a[k]) { t = a[k]; a[k] = a[j]; a[j] = t }
            return sprintf("%5.2f %5.2f %5.2f", a[1], (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2, a[m])
        }
        END {
            printf "    start to first paint   %s\n", ratios("painted-ms")
            printf "    working set, idle      %s\n", ratios("working-set-kb")
        }' "$lines.txt"
fi
echo "Every start: $lines.txt"
