#!/usr/bin/env bash
# Sets up this machine, builds every preset, and runs every test: the portable core on
# Linux (with its fuzz run), then the 64-bit Windows program under Wine on a virtual screen,
# then the 32-bit package as a user gets it (unpacked from its ZIP, with its own 32-bit
# FFmpeg) under Wine's 32-bit loader. Each phase ends with the minutes and seconds it took.
#
# The 32-bit suite is left out only where the kernel refuses to start a 32-bit program
# (scripts/runs-32bit.sh), and then with one line that says so and why.
set -euo pipefail
cd "$(dirname "$0")/.."

phase_start=$SECONDS
phase_done() {
    local took=$((SECONDS - phase_start))
    printf '== %s took %dm%02ds\n' "$1" $((took / 60)) $((took % 60))
    phase_start=$SECONDS
}

bash scripts/setup.sh
phase_done "Set-up"
# The win32 build makes its package too: the 32-bit end-to-end scenarios unpack it and drive
# the program in it.
for preset in native win64 win32; do
    bash scripts/build.sh "$preset"
    phase_done "Build $preset"
done

echo "== Portable core (Linux)"
ctest --preset native -j2 # independent tests; the fuzz run takes most of the time
phase_done "Portable core tests"

echo "== 64-bit Windows program (wine64, virtual screen)"
# shellcheck source=wine-env.sh
QUILL_BUILD_DIR=build/win64 source scripts/wine-env.sh
ctest --preset win64
phase_done "64-bit Windows tests"

refusal=""
runs_32bit=0
refusal=$(bash scripts/runs-32bit.sh) || runs_32bit=$?
if ((runs_32bit == 1)); then
    echo "!! SKIPPED: the 32-bit suite (window, engine and end-to-end tests of the win32 package) did not run: $refusal"
    exit 0
fi

echo "== 32-bit package (the 32-bit Wine loader in a WoW64 prefix, virtual screen)"
QUILL_BUILD_DIR=build/win32 source scripts/wine-env.sh
ctest --preset win32
phase_done "32-bit Windows tests"
