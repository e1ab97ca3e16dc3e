#!/usr/bin/env bash
# How long adding a big choice of files to the queue takes under Wine, the same files handed
# over as one folder, how long the window takes to answer meanwhile, and the memory of
# cleared rows: builds queue_bench (tests/bench-win) and runs it. Targets: 1,000 files in at
# most 3 s, 10,000 in at most 30 s; a folder of them about as fast, the window answering
# throughout; memory that does not grow round after round.
#
#   bench/queue-bench.sh [build-dir] [count...]     defaults: build/win64, 1000 10000
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build/win64}" && pwd)
shift || true

cmake --build "$build" --target queue_bench -j2 >/dev/null
export QUILL_BUILD_DIR=$build
# shellcheck source=../scripts/wine-env.sh
source "$here/scripts/wine-env.sh"
exe=$(find "$build" -name queue_bench.exe -print -quit)
"$WINE" "$exe" "$@" </dev/null 2>&1 | tr -d '\r'
