#!/usr/bin/env bash
# The queue on the real window, filled through the real open-file dialog:
#   - several files in one choice: each row with its path, the icon of its type, its
#     size text and "Ready...";
#   - a file already queued, chosen again under a path that differs only in letter case,
#     is skipped silently;
#   - a name whose file does not exist (the dialog's "files must exist" option);
#   - a cancelled dialog; Remove of rows 1 and 3 of five, of nothing, of everything;
#   - ten files of a type already seen share that type's image, also after Clear All and
#     adding them again: cleared rows leave no images behind.
#
#   queue.sh <quilldrive.exe> <Quillmere.exe>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

media="$E2E_WORK/Media Files"
mkdir -p "$media"
folder=$(win_path "$media")

# Names and sizes chosen for their size texts; the contents do not matter here.
declare -A size_text=(
    ["Holiday Clip.avi"]="1024 bytes"
    ["two.mkv"]="1 KB"
    ["Дача.mov"]="1.5 KB"
    ["日本の動画.wmv"]="4.77 MB"
    ["a%USERNAME%b.mpg"]=" bytes"
)
head -c 1024 /dev/zero >"$media/Holiday Clip.avi"
head -c 1025 /dev/zero >"$media/two.mkv"
head -c 1536 /dev/zero >"$media/Дача.mov"
truncate -s 5000000 "$media/日本の動画.wmv"
: >"$media/a%USERNAME%b.mpg"
: >"$media/late.mp4"

app_start
expect_eq "rows at start" "$(row_count "$(rows)")" 0

note "several files in one choice"
drive_ok add-files "$folder" "Holiday Clip.avi" two.mkv Дача.mov 日本の動画.wmv "a%USERNAME%b.mpg"
list=$(rows)
printf '%s\n' "$list"
expect_eq "rows after the first choice" "$(row_count "$list")" 5
declare -A seen_image=()
for row in 0 1 2 3 4; do
    path=$(row_field "$list" $row 3)
    name=${path##*\\}
    expect_eq "row $row's folder" "${path%\\*}" "$folder"
    [[ -n ${size_text[$name]+set} ]] || fail "row $row holds an unexpected file: $path"
    expect_eq "size of $name" "$(row_field "$list" $row 4)" "${size_text[$name]}"
    expect_eq "status of $name" "$(row_field "$list" $row 5)" "Ready..."
    image=$(row_field "$list" $row 2)
    # Each row is of a type new to the empty image list: the images are 0 to 4.
    [[ $image =~ ^[0-4]$ ]] || fail "row $row's image index is '$image'"
    [[ -z ${seen_image[$image]+set} ]] || fail "rows share the image $image"
    seen_image[$image]=1
    unset "size_text[$name]"
done
((${#size_text[@]} == 0)) || fail "not queued: ${!size_text[*]}"

note "a queued file chosen again under another letter case, with a new one"
folder_other_case=${folder^^}
drive_ok add-files "$folder_other_case" "holiday clip.AVI" "TWO.MKV" late.mp4
after=$(rows)
printf '%s\n' "$after"
expect_eq "rows after choosing duplicates" "$(row_count "$after")" 6
expect_eq "the first five rows" "$(head -n 5 <<<"$after")" "$list"
# The dialog hands back the folder as it is on disk and each name as typed, so the
# skipped paths differed from the queued ones in the case of their names only.
expect_eq "the new row's file" "$(row_field "$after" 5 3)" "$folder\\late.mp4"
expect_eq "the new row's size" "$(row_field "$after" 5 4)" " bytes"
# Skipped names add no image: the new row, of a new type, has the sixth.
expect_eq "the new row's image" "$(row_field "$after" 5 2)" 5

note "a file that does not exist"
set +e
refusal=$(drive add-files "$folder" "two.mkv" "gone.avi" 2>&1)
status=$?
set -e
expect_eq "quilldrive's answer to a missing file (3: a message box)" "$status" 3
grep -q "gone.avi" <<<"$refusal" || fail "the dialog's message does not name the file: $refusal"
note "the dialog refused it: ${refusal//$'\n'/ | }"
expect_eq "rows after the refused choice" "$(rows)" "$after"

note "a cancelled dialog"
drive_ok add-cancel
expect_eq "rows after cancelling" "$(rows)" "$after"

screenshot queue-rows

note "Remove"
drive_ok select 5 -- click Remove
expect_eq "rows after removing row 5" "$(rows)" "$list"
drive_ok select 1,3 -- click Remove
kept=$(rows)
expect_eq "rows left after removing rows 1 and 3" "$(cut -f3 <<<"$kept")" \
    "$(awk -F'\t' '$1 == 0 || $1 == 2 || $1 == 4 { print $3 }' <<<"$list")"
expect_eq "their images" "$(cut -f2 <<<"$kept")" \
    "$(awk -F'\t' '$1 == 0 || $1 == 2 || $1 == 4 { print $2 }' <<<"$list")"
drive_ok select none -- click Remove
expect_eq "rows after Remove with nothing selected" "$(rows)" "$kept"
drive_ok select all -- click Remove
expect_eq "rows after removing every row" "$(row_count "$(rows)")" 0

note "ten files of one type, Clear All, and the same ten again"
names=()
for i in $(seq -w 1 10); do
    head -c $((2048 * 10#$i)) /dev/zero >"$media/take $i.avi"
    names+=("take $i.avi")
done
avi_image=$(awk -F'\t' '$3 ~ /\.avi$/ { print $2 }' <<<"$list")
[[ $avi_image =~ ^[0-4]$ ]] || fail "the first choice's .avi row had the image '$avi_image'"
drive_ok add-files "$folder" "${names[@]}" >/dev/null
first=$(rows)
expect_eq "rows of the ten files" "$(row_count "$first")" 10
# The .avi type has had its image since the first choice.
expect_eq "their images" "$(cut -f2 <<<"$first" | sort -u)" "$avi_image"
expect_eq "the size of take 05.avi" \
    "$(awk -F'\t' '$3 ~ /take 05.avi$/ { print $4 }' <<<"$first")" "10 KB"
drive_ok click "Clear All"
expect_eq "rows after Clear All" "$(row_count "$(rows)")" 0
drive_ok add-files "$folder" "${names[@]}" >/dev/null
second=$(rows)
expect_eq "rows of the ten files again" "$(row_count "$second")" 10
expect_eq "their images after Clear All" "$(cut -f2 <<<"$second" | sort -u)" "$avi_image"

app_close
echo "PASS: the queue"
