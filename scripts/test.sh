#!/usr/bin/env bash
# Sets up this machine, builds every preset, and runs every test: the portable core on
# Linux (with its fuzz run), then the Windows program under Wine on a virtual screen.
# Each phase ends with the minutes and seconds it took.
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
for preset in native win64 win32; do
    bash scripts/build.sh "$preset"
    phase_done "Build $preset"
done

echo "== Portable core (Linux)"
ctest --preset native -j2 # independent tests; the fuzz run takes most of the time
phase_done "Portable core tests"

echo "== Windows program (wine64, virtual screen)"
# shellcheck source=wine-env.sh
source scripts/wine-env.sh
ctest --preset win64
phase_done "Windows tests"
