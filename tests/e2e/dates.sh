#!/usr/bin/env bash
# Outputs keep their sources' dates: two clips with distinctive modification times are
# converted through the real window with the real FFmpeg; with "Keep each video's date" on
# (its default on a first run) each output carries its source's modification time; unticked
# in the settings window (and stored as 0), the next conversion leaves the outputs with the
# time of their conversion. Wine keeps no creation time of its own (it reports one made from
# the Unix times), so only the modification time is compared here.
#
#   dates.sh <quilldrive.exe> <Quillmere.exe>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

src="$E2E_WORK/Old clips"
out="$E2E_WORK/Converted"
mkdir -p "$src" "$out"
make_clip "$src/Birthday 2011.avi" avi 1
make_clip "$src/Beach 2015.mkv" mkv 1
touch -d "2011-03-04 05:06:07" "$src/Birthday 2011.avi"
touch -d "2015-07-08 09:10:11" "$src/Beach 2015.mkv"

mtime() { stat -c %Y "$1"; }

drive_ok reg clear
app_start "$(win_path "$src")\\Birthday 2011.avi" "$(win_path "$src")\\Beach 2015.mkv"
drive_ok type "$(win_path "$out")" >/dev/null

note "kept: the option's default"
drive_ok click Convert -- wait-idle 600000
list=$(rows)
printf '%s\n' "$list"
for row in 0 1; do
    expect_eq "row $row's status" "$(row_field "$list" $row 5)" "Converted"
done
expect_eq "the birthday's date" "$(mtime "$out/Converted-Birthday 2011.mp4")" \
    "$(mtime "$src/Birthday 2011.avi")"
expect_eq "the beach's date" "$(mtime "$out/Converted-Beach 2015.mp4")" \
    "$(mtime "$src/Beach 2015.mkv")"

note "unticked: the outputs keep the time of their conversion"
expect_eq "the box after the click" "$(drive_ok setting "Keep each video's date" off)" off
expect_eq "the stored option" "$(drive_ok reg get CheckBox3)" $'REG_DWORD\t0'
before=$(date +%s)
drive_ok click Convert -- wait-idle 600000
list=$(rows)
for row in 0 1; do
    expect_eq "row $row's status" "$(row_field "$list" $row 5)" "Converted"
done
for output in "Converted-Birthday 2011.mp4" "Converted-Beach 2015.mp4"; do
    stamp=$(mtime "$out/$output")
    ((stamp >= before - 2)) || fail "$output is dated $(date -d "@$stamp"), before its conversion"
done

note "ticked again, stored as 1"
expect_eq "the box after the click" "$(drive_ok setting "Keep each video's date" on)" on
expect_eq "the stored option" "$(drive_ok reg get CheckBox3)" $'REG_DWORD\t1'
app_close
echo "PASS: dates"
