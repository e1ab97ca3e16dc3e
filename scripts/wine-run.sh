#!/usr/bin/env bash
# Runs a Windows executable under Wine (the loader of its build: see wine-env.sh) in the
# test prefix and on the virtual screen, and exits with the program's exit code.
#   scripts/wine-run.sh <exe> [args...]
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 <exe> [args...]" >&2
    exit 2
fi
exe=$1
shift
# The build folder is found from the executable's place unless given.
export QUILL_WINE_HINT=${QUILL_WINE_HINT:-$(dirname "$exe")}
# shellcheck source=wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" || exit 1
# Wine starts its service processes with the first program and keeps them while
# the server runs; they inherit that program's standard handles. Give the program
# a file instead of the caller's pipes, so that a caller waiting for the end of
# its pipes (ctest) is not held up by them, and pass the output on afterwards.
output=$(mktemp "${TMPDIR:-/tmp}/quill-wine-run.XXXXXX")
"$WINE" "$exe" "$@" </dev/null >"$output" 2>&1
rc=$?
cat "$output"
rm -f "$output"
exit $rc
