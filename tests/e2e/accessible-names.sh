#!/usr/bin/env bash
# What a screen reader reads for the main window's controls, asked from another process
# through MSAA as screen readers ask: the boxes are named after the labels above them, the
# list and the bar after what they hold; buttons keep their captions as names.
#
#   accessible-names.sh <quilldrive.exe> <Quillmere.exe>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

app_start
names=$(drive_ok names | tr -d '\r')
printf '%s\n' "$names"
name_of() { # <class>: the name of the one control of that class
    awk -F'\t' -v c="$1" '$1 == c { print $2 }' <<<"$names"
}
expect_eq "the folder box's name" "$(name_of Edit)" "Save video files in this folder"
expect_eq "the preset box's name" "$(name_of ComboBox)" "Video conversion parameters"
expect_eq "the list's name" "$(name_of SysListView32)" "Files"
expect_eq "the progress bar's name" "$(name_of msctls_progress32)" "Progress"
grep -qx $'Button\tConvert' <<<"$names" || fail "the Convert button lost its own name"
app_close
echo "accessible-names: OK"
