#!/usr/bin/env bash
# What keeping a batch's queue in its file costs per row under Wine: builds queue_file_bench
# (tests/bench-win) and runs it. Target: under 1 ms per row for the queues of ordinary
# batches.
#
#   bench/queue-file-bench.sh [build-dir] [rounds] [rows...]
#       defaults: build/win64, 200 rounds, 10 100 1000 10000 rows
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build/win64}" && pwd)
shift || true

cmake --build "$build" --target queue_file_bench -j2 >/dev/null
export QUILL_BUILD_DIR=$build
# shellcheck source=../scripts/wine-env.sh
source "$here/scripts/wine-env.sh"
exe=$(find "$build" -name queue_file_bench.exe -print -quit)
"$WINE" "$exe" "$@" </dev/null 2>&1 | tr -d '\r'
