#!/usr/bin/env bash
# The output folder on the real window, across restarts, with the real folder browser:
#   - first start on a clean account without a videos folder: the user's videos folder,
#     created, with one trailing backslash, the registry key created, no value stored;
#     likewise a videos folder the user's settings put where nothing exists yet;
#   - no videos folder to be had (its place lies below a file): the error report
#     "Unable to create directory.", then the window with an empty box;
#   - browsing stores the folder with one backslash; a typed folder is never stored and is
#     gone after a restart; a cancelled browser changes nothing; browsing to a drive root
#     stores the root with its single backslash;
#   - Open shows the folder in the shell, and with a folder that does not exist shows
#     nothing at all;
#   - a stored folder that was deleted: the next start falls back to the videos folder
#     while the registry keeps the stored one.
#
#   output-folder.sh <quilldrive.exe> <Quillmere.exe>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
set_videos_folder() {
    wine_tool reg add "$shell_folders" /v "My Videos" /t REG_EXPAND_SZ /d "$1" /f >/dev/null
}
restore_videos_folder() {
    set_videos_folder '%USERPROFILE%\Videos'
    mkdir -p "$(videos_folder_unix)"
}
trap 'restore_videos_folder; e2e_cleanup' EXIT

stored() { drive_ok reg get edOutputDir; }

restore_videos_folder
drive_ok reg clear
[[ $(drive_ok reg key) == "no key" ]] || fail "the key survived reg clear"

note "first start on a clean account, without a videos folder"
# The prefix's videos folder may be a link to a Unix folder: only the link goes.
rm -rf "$(videos_folder_unix)"
app_start
expect_eq "the box at first start" "$(drive_ok edit)" "$(videos_folder)"
[[ -d $(videos_folder_unix) ]] || fail "the videos folder was not created"
expect_eq "the registry key" "$(drive_ok reg key)" "key exists"
expect_eq "the stored folder at first start" "$(stored)" "absent"
app_close

note "a videos folder moved to a place that does not exist yet"
moved_unix=$WINEPREFIX/drive_c/quill-e2e-moved
rm -rf "$moved_unix"
set_videos_folder 'C:\quill-e2e-moved\My Clips'
app_start
expect_eq "the box with the moved videos folder" "$(drive_ok edit)" 'C:\quill-e2e-moved\My Clips\'
[[ -d "$moved_unix/My Clips" ]] || fail "the moved videos folder was not created"
app_close
rm -rf "$moved_unix"

note "no videos folder to be had"
: >"$WINEPREFIX/drive_c/quill-e2e-file"
set_videos_folder 'C:\quill-e2e-file\Videos'
app_launch
expect_eq "the error report" "$(drive_ok msgbox ok 60000)" $'Quillmere\tUnable to create directory.'
drive_ok wait-window >/dev/null
expect_eq "the box after the error" "$(drive_ok edit)" ""
app_close
rm -f "$WINEPREFIX/drive_c/quill-e2e-file"
restore_videos_folder

note "browse, type, cancel, Open"
out="$E2E_WORK/Out Folder"
mkdir -p "$out"
out_win=$(win_path "$out")
app_start
browsed=$(drive_ok browse "$out_win")
printf '%s\n' "$browsed"
grep -q "^main window while browsing: enabled$" <<<"$browsed" ||
    fail "the main window was disabled while the browser showed"
expect_eq "the box after browsing" "$(drive_ok edit)" "$out_win\\"
expect_eq "the stored folder after browsing" "$(stored)" $'REG_SZ\t'"$out_win\\"

drive_ok type 'C:\typed\somewhere'
expect_eq "the stored folder after typing" "$(stored)" $'REG_SZ\t'"$out_win\\"
drive_ok browse-cancel >/dev/null
expect_eq "the box after a cancelled browser" "$(drive_ok edit)" 'C:\typed\somewhere'
expect_eq "the stored folder after a cancelled browser" "$(stored)" $'REG_SZ\t'"$out_win\\"

# Open with a folder that exists shows it in the shell's file browser: the measure of
# how long an Open takes to show anything.
drive_ok type "$out_win"
started=$(date +%s%N)
drive_ok click Open -- wait-titled "Out Folder" 30000
open_ms=$((($(date +%s%N) - started) / 1000000))
note "Open showed the folder after $open_ms ms"
drive_ok close-titled "Out Folder"
before=$(drive_ok windows | sort)
drive_ok type 'C:\quill-e2e-missing\nowhere'
drive_ok click Open
sleep $(((2 * open_ms + 2000) / 1000))
expect_eq "visible windows after Open with a missing folder" "$(drive_ok windows | sort)" "$before"

browsed=$(drive_ok browse 'C:\')
printf '%s\n' "$browsed"
expect_eq "the box after browsing to a drive root" "$(drive_ok edit)" 'C:\'
expect_eq "the stored drive root" "$(stored)" $'REG_SZ\tC:\\'
drive_ok type 'C:\typed\again'
app_close

note "restart: the typed folder is gone"
app_start
expect_eq "the box after a restart" "$(drive_ok edit)" 'C:\'
drive_ok browse "$out_win" >/dev/null
app_close

note "restart after the stored folder was deleted"
rm -rf "$out"
app_start
expect_eq "the box when the stored folder is gone" "$(drive_ok edit)" "$(videos_folder)"
expect_eq "the stored folder kept" "$(stored)" $'REG_SZ\t'"$out_win\\"
app_close

echo "PASS: the output folder"
