#!/usr/bin/env bash
# The program's delay-loaded routines can be called: each import slot that the delay-import
# libraries made holds, before the first call, the address of its routine's loading stub
# (6 bytes into it, past the stub's jump through the slot). A slot left 0 (the 32-bit
# linker's garbage collection once dropped the stubs) crashes the program at the first sound,
# open-file dialog or screen-reader question. Reads the built program; runs nothing of it.
#
#   delay_import_stubs_test.sh <objdump> <nm> <program.exe> <routine>...
set -euo pipefail
objdump=$1
nm=$2
program=$3
shift 3
bits=64
"$objdump" -f "$program" | grep -q 'pei-i386' && bits=32
symbols=$("$nm" "$program")
status=0
for routine in "$@"; do
    # 32-bit symbols carry a leading underscore and the stdcall decoration.
    stub=$(awk -v r="$routine" '$2 == "T" && ($3 == r || $3 ~ "^_" r "@[0-9]+$") { if (!found) print $1; found = 1 }' <<<"$symbols")
    slot=$(awk -v r="$routine" '$2 == "I" && ($3 == "__imp_" r || $3 ~ "^__imp__" r "@[0-9]+$") { if (!found) print $1; found = 1 }' <<<"$symbols")
    if [[ -z $stub || -z $slot ]]; then
        echo "FAIL: $routine has no loading stub ($stub) or no import slot ($slot)"
        status=1
        continue
    fi
    size=$((bits / 8))
    # The slot's bytes, little-endian, as one hexadecimal number.
    bytes=$("$objdump" -s --start-address="0x$slot" --stop-address="$(printf '0x%x' $((0x$slot + size)))" "$program" |
        awk '/^ [0-9a-f]+ / { print $2 $3 }' | tr -d ' ' | cut -c1-$((size * 2)))
    value=""
    for ((i = ${#bytes} - 2; i >= 0; i -= 2)); do
        value+=${bytes:i:2}
    done
    if ((0x${value:-0} != 0x$stub + 6)); then
        echo "FAIL: the slot of $routine holds 0x${value:-?}, not its stub 0x$stub + 6"
        status=1
    else
        echo "ok: $routine -> stub 0x$stub"
    fi
done
exit $status
