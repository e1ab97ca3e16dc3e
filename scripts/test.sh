#!/usr/bin/env bash
# Sets up this machine, builds every preset, and runs every test: the portable core on
# Linux (with its fuzz run), then the Windows program under Wine on a virtual screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh native win64 win32

echo "== Portable core (Linux)"
ctest --preset native

echo "== Windows program (wine64, virtual screen)"
source scripts/wine-env.sh
ctest --preset win64
