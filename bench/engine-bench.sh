#!/usr/bin/env bash
# The conversion engine's cost while it supervises an encoder, under Wine: builds
# engine_bench (tests/bench-win) with the stand-in encoder and runs it. It prints the
# figures of the GUI process itself (CPU share while one row runs for the given seconds,
# working set, pause from one encoder's exit to the next one's start); this script adds
# the CPU time that the Wine server spent meanwhile, on the GUI process's behalf and that
# of its encoders (Wine serves every message-queue call there).
#
#   bench/engine-bench.sh [build-dir] [seconds]     defaults: build/win64, 60
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build/win64}" && pwd)
seconds=${2:-60}

cmake --build "$build" --target engine_bench -j2 >/dev/null
export QUILL_BUILD_DIR=$build
# shellcheck source=../scripts/wine-env.sh
source "$here/scripts/wine-env.sh"

# The Wine server of this prefix works in a folder named server-<dev>-<inode> of the prefix
# (below /tmp/.wine-<uid> or a folder of its own choosing).
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server_cpu() {
    local pid
    for pid in $(pgrep -x wineserver64 || pgrep -x wineserver || true); do
        if [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$server_dir" ]; then
            # utime + stime, in clock ticks
            awk '{ print $14 + $15 }' "/proc/$pid/stat"
            return
        fi
    done
    echo 0
}

ticks=$(getconf CLK_TCK)
before=$(server_cpu)
start=$(date +%s.%N)
"$WINE" "$build/engine-test/app/engine_bench.exe" "$seconds" </dev/null 2>&1 | tr -d '\r'
end=$(date +%s.%N)
after=$(server_cpu)
awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$start" -v e="$end" 'BEGIN {
    wall = e - s; cpu = (a - b) / t
    printf "Wine server during the whole run: %.2f s CPU over %.1f s = %.2f%% of one core\n",
           cpu, wall, 100 * cpu / wall }'
