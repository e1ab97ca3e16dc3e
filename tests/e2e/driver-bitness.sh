#!/usr/bin/env bash
# The list view's items hold pointers, so a driver reads them only from a program of its own
# bitness: the build's own driver reads the row, and the driver of the other build refuses,
# naming both bitnesses, instead of showing an empty row.
#
#   driver-bitness.sh <quilldrive.exe> <Quillmere.exe> <quilldrive.exe of the other bitness>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
other_driver=$(realpath -m "$3")
[[ -f $other_driver ]] || fail "no driver of the other bitness at $other_driver (build that preset first)"
e2e_setup "$1" "$2"

clip="$E2E_WORK/Bitness Clip.avi"
head -c 3072 /dev/zero >"$clip"
app_start "$(win_path "$clip")"

list=$(rows)
printf '%s\n' "$list"
expect_eq "rows" "$(row_count "$list")" 1
expect_eq "row 0's file" "$(row_field "$list" 0 3)" "$(win_path "$clip")"
expect_eq "row 0's size" "$(row_field "$list" 0 4)" "3 KB"

own_driver=$E2E_DRIVER
E2E_DRIVER=$other_driver
refusal=$(drive rows 2>&1) && fail "the other bitness's driver read the list: $refusal"
E2E_DRIVER=$own_driver
printf '%s\n' "$refusal"
[[ $refusal == *"-bit program and this driver is "*"-bit"* ]] ||
    fail "the other bitness's driver did not say why it refused: $refusal"

app_close
echo "driver-bitness: OK"
