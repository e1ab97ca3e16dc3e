#!/usr/bin/env bash
# The installer's life under Wine, in a Wine prefix of its own made for this run, with the
# installer's own engine (no copy step):
#   1. silent install: exit code 0, exactly the package's files, the shortcuts (resolved by the
#      shell to the installed program), the "Apps & features" entry;
#   2. the installed program, started from its Start-menu shortcut's target, converts a clip
#      (ffprobe checks the output); a start through "Send to" hands a file to its window;
#   3. install while a copy runs: an idle copy is closed and replaced; a converting copy makes
#      the silent install (and the quiet uninstall) end with code 3 and change nothing;
#   4. uninstall (the quiet uninstall string): nothing of ours left in the install folder, the
#      Start menu, "Send to" or the uninstall key; a converted video and the settings stay;
#   5. upgrade from an older version: one entry, the new files (an old-only file gone), the
#      settings kept;
#   6. uninstall with /REMOVESETTINGS: the settings go too;
#   7. install and uninstall for every user (/ALLUSERS): the Program Files of the installer's
#      bitness, the common Start menu, the machine's uninstall entry in the registry view of
#      its bitness and not in the other, no "Send to";
#   8. for every user over an install of the other bitness: one entry and one folder remain,
#      those of this installer's bitness; the per-user entry is one key in both views.
# Prints the install and uninstall times and the installer's size.
#
# The prefix is a 64-bit (WoW64) one, as 64-bit Windows: a 32-bit installer (win32) puts a
# machine-wide install into "Program Files (x86)" and its HKLM entry into the 32-bit registry
# view (WOW6432Node); a 64-bit one into "Program Files" and the 64-bit view. Every registry
# read names its view (reg /reg:32 or /reg:64): Wine's reg reads the view of its own bitness
# otherwise, and the suites run it with loaders of either.
#
#   installer.sh <quilldrive.exe> <quill_linktarget.exe> <setup.exe> <package.zip>
#                <package name> <version> <source dir> <makensis> <win64|win32>
set -euo pipefail
driver=$1 linktarget=$2 setup=$3 package_zip=$4 package_name=$5 version=$6 source_dir=$7
makensis=$8 arch=$9

case $arch in
win64) own_view=64 other_view=32 other_arch=win32 ;;
win32) own_view=32 other_view=64 other_arch=win64 ;;
*)
    echo "FAIL: installer.sh: the bitness is win64 or win32, not $arch" >&2
    exit 1
    ;;
esac
program_files() { # <win64|win32>: the Program Files folder of that bitness, as Windows names it
    if [[ $1 == win64 ]]; then echo 'C:\Program Files'; else echo 'C:\Program Files (x86)'; fi
}

source "$source_dir/tests/e2e/lib.sh"
[[ -f $setup ]] || fail "no installer at $setup"
[[ -f $package_zip ]] || fail "no package at $package_zip"

# A new prefix for this run, kept apart from the other tests' prefix.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quill-installer.XXXXXX")
export QUILL_WINEPREFIX=$scratch/prefix
# The program runs on the prefix's default desktop, where the installer looks for it.
export QUILL_DESKTOP=Default
# e2e_setup wants a program; the installed one does not exist yet, so it gets the driver and
# E2E_APP is set once the program is installed.
e2e_setup "$driver" "$driver"
E2E_ON_EXIT+=("\"\$WINESERVER\" -k; rm -rf \"$scratch\"")
E2E_APP=""

user_dir="$WINEPREFIX/drive_c/users/$E2E_USER"
# Wine links the profile's Desktop, Videos... to the Linux home folder: this prefix gets
# folders of its own, so that nothing of the test reaches the machine's home.
for link in "$user_dir"/*; do
    if [[ -L $link ]]; then
        rm "$link"
        mkdir "$link"
    fi
done
install_dir="$user_dir/AppData/Local/Programs/Quillmere"
install_win='C:\users\'"$E2E_USER"'\AppData\Local\Programs\Quillmere'
programs_dir="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
sendto_dir="$user_dir/AppData/Roaming/Microsoft/Windows/SendTo"
desktop_dir="$user_dir/Desktop"
# The installed program's processes, by its path as Windows sees it (drive C: of the prefix).
app_running() {
    [[ -n ${E2E_APP:-} ]] && drive procs "$install_win\\Quillmere.exe" 2>/dev/null | grep -q .
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'
settings_key='HKCU\Software\Orbelund\Quillmere'

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Runs a Windows program of the prefix (wine's own output dropped); its exit code.
run_windows() {
    wine_quiet "$@" >/dev/null 2>&1
}

# reg_value <key> <value> [view]: the data of a registry value, or nothing. The view is 32 or
# 64, by default the installer's own.
reg_value() {
    reg_data "$1" "$2" "/reg:${3:-$own_view}"
}
reg_key_exists() { # <key> [view]
    reg_query "$1" "/reg:${2:-$own_view}" >/dev/null
}

# The "Apps & features" entries named Quillmere below an Uninstall key, in one view.
entries_in() { # <Uninstall key> <view>
    { reg_query "$1" /s "/reg:$2" || true; } | grep -c 'DisplayName.*Quillmere' || true
}
hkcu_uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
hklm_uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The entries a user sees: Windows lists the machine's entries of both views, and the user's.
# The user's key is one key in both views (HKCU\Software is shared), so it counts once.
all_entries() {
    echo $(($(entries_in "$hkcu_uninstall" "$own_view") + $(entries_in "$hklm_uninstall" 64) +
        $(entries_in "$hklm_uninstall" 32)))
}

# The files of a folder, relative, sorted, with their SHA-256.
file_sums() {
    (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort | while IFS= read -r f; do
        printf '%s  %s\n' "$(sha256sum <"$f" | cut -d' ' -f1)" "$f"
    done)
}

expected="$scratch/expected"
mkdir -p "$expected"
(cd "$expected" && unzip -q "$package_zip")
expected="$expected/$package_name"

silent_install() { # [switches...]: the installer's exit code; the time it took in $took_ms
    local start rc
    start=$(now_ms)
    run_windows "$setup" /S "$@" && rc=0 || rc=$?
    took_ms=$(($(now_ms) - start))
    return $rc
}

quiet_uninstall() { # <entry key> [switches...]: runs the entry's quiet uninstall string
    local key=$1 command start rc
    shift
    command=$(reg_value "$key" QuietUninstallString)
    # "<exe>" [/ALLUSERS] /S _?=<folder>: any switches given go before _?=, which must stay last.
    [[ $command =~ ^(\"[^\"]+\"( /ALLUSERS)?\ /S)\ (_\?=.+)$ ]] ||
        fail "QuietUninstallString is not of the form \"<exe>\" /S _?=<folder>: $command"
    # Run as the system runs it: the command line exactly as written, from a batch file.
    printf '@%s %s %s\r\n@exit /b %%errorlevel%%\r\n' "${BASH_REMATCH[1]}" "$*" \
        "${BASH_REMATCH[3]}" >"$WINEPREFIX/drive_c/quiet-uninstall.bat"
    start=$(now_ms)
    run_windows cmd /c 'C:\quiet-uninstall.bat' && rc=0 || rc=$?
    took_ms=$(($(now_ms) - start))
    rm -f "$WINEPREFIX/drive_c/quiet-uninstall.bat"
    return $rc
}

# ---- 1. Silent install ----------------------------------------------------------------------
note "silent install into a new prefix"
silent_install || fail "the silent install ended with code $?"
note "install took ${took_ms} ms; installer $(($(stat -c %s "$setup") / 1024)) KB"
install_ms=$took_ms

got=$(file_sums "$install_dir" | grep -v '  Uninstall.exe$')
want=$(file_sums "$expected")
[[ $got == "$want" ]] || fail "the installed files differ from the package's:
$(diff <(echo "$want") <(echo "$got"))"
[[ -f $install_dir/Uninstall.exe ]] || fail "no uninstaller"

check_link() { # <lnk> : the link resolves to the installed program
    local out
    out=$(wine_quiet "$linktarget" "$(win_path "$1")") || fail "$1 does not resolve: $out"
    expect_eq "target of $(basename "$1")" "$(head -1 <<<"$out" | tr -d '\r')" "$install_win\\Quillmere.exe"
}
check_link "$programs_dir/Quillmere.lnk"
check_link "$sendto_dir/Quillmere.lnk"
[[ ! -e $desktop_dir/Quillmere.lnk ]] || fail "a desktop shortcut, which is off by default"

expect_eq "DisplayName" "$(reg_value "$uninstall_key" DisplayName)" "Quillmere"
expect_eq "DisplayVersion" "$(reg_value "$uninstall_key" DisplayVersion)" "$version"
expect_eq "Publisher" "$(reg_value "$uninstall_key" Publisher)" "Orbelund"
expect_eq "DisplayIcon" "$(reg_value "$uninstall_key" DisplayIcon)" "$install_win\\Quillmere.exe,0"
expect_eq "InstallLocation" "$(reg_value "$uninstall_key" InstallLocation)" "$install_win"
expect_eq "UninstallString" "$(reg_value "$uninstall_key" UninstallString)" "\"$install_win\\Uninstall.exe\""
expect_eq "QuietUninstallString" "$(reg_value "$uninstall_key" QuietUninstallString)" \
    "\"$install_win\\Uninstall.exe\" /S _?=$install_win"
size_kb=$(($(reg_value "$uninstall_key" EstimatedSize)))
actual_kb=$(du -sk --apparent-size "$install_dir" | cut -f1)
((size_kb > actual_kb * 9 / 10 && size_kb < actual_kb * 11 / 10)) ||
    fail "EstimatedSize $size_kb KB, the folder holds $actual_kb KB"
reg_key_exists 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere' 64 &&
    fail "a per-user install wrote a machine-wide entry (64-bit view)"
reg_key_exists 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere' 32 &&
    fail "a per-user install wrote a machine-wide entry (32-bit view)"
# The per-user entry is one key, seen alike from both views: one entry for the user.
expect_eq "the per-user entry seen from the other view" \
    "$(reg_value "$uninstall_key" InstallLocation "$other_view")" "$install_win"
expect_eq "Apps & features entries" "$(all_entries)" 1

# The installer and the installed program carry the project's version.
product_version() {
    strings -el "$1" | grep -A1 -x ProductVersion | tail -1
}
expect_eq "the installer's ProductVersion" "$(product_version "$setup")" "$version"
expect_eq "Quillmere.exe's ProductVersion" "$(product_version "$install_dir/Quillmere.exe")" "$version"

# ---- 2. The installed program, from its shortcut's target -----------------------------------
note "the installed program converts a clip"
program=$(wine_quiet "$linktarget" "$(win_path "$programs_dir/Quillmere.lnk")" | head -1 | tr -d '\r')
E2E_APP="$install_dir/Quillmere.exe"
E2E_APP_DIR=$install_dir
# The installed program, started from a folder of the test: a Wine desktop process started
# with it keeps its working folder, which then could not be removed.
app_launch() {
    (cd "$E2E_WORK" && setsid "$WINE" explorer "/desktop=$QUILL_DESKTOP,1280x1024" \
        "$install_win\\Quillmere.exe" "$@" </dev/null >/dev/null 2>&1 &)
}
expect_eq "the shortcut's target" "$program" "$install_win\\Quillmere.exe"
clips="$E2E_WORK/clips"
out="$E2E_WORK/out"
mkdir -p "$clips" "$out"
make_clip "$clips/holiday.avi" avi 2
make_clip "$clips/sent.mkv" mkv 2
app_start "$(win_path "$clips/holiday.avi")"
drive_ok type "$(win_path "$out")" -- pick 2 >/dev/null
drive_ok click Convert -- wait-idle 300000 >/dev/null
list=$(rows)
expect_eq "status" "$(row_field "$list" 0 5)" "Converted"
converted="$out/Converted-holiday.mp4"
[[ -f $converted ]] || fail "no $converted"
codecs=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$converted" | sort | tr '\n' ' ')
expect_eq "streams of the output" "$codecs" "aac h264 "
duration=$(media_duration "$converted")
awk -v d="$duration" 'BEGIN { exit !(d > 1.5 && d < 2.5) }' || fail "output lasts $duration s"

# "Send to": Explorer starts the shortcut with the chosen files; the window takes them.
app_launch_link() { # <lnk> <file...>: starts the shortcut's target as Explorer would
    local target
    target=$(wine_quiet "$linktarget" "$(win_path "$1")" | head -1 | tr -d '\r')
    shift
    (cd "$E2E_WORK" && setsid "$WINE" explorer "/desktop=$QUILL_DESKTOP,1280x1024" \
        "$target" "$@" </dev/null >/dev/null 2>&1 &)
}
app_launch_link "$sendto_dir/Quillmere.lnk" "$(win_path "$clips/sent.mkv")"
for _ in $(seq 1 100); do
    list=$(rows)
    [[ $(row_count "$list") == 2 ]] && break
    sleep 0.2
done
expect_eq "rows after Send to" "$(row_count "$list")" 2
expect_eq "the file sent" "$(row_field "$list" 1 3)" "$(win_path "$clips/sent.mkv")"
expect_eq "copies after Send to" "$(drive procs "$install_win\\Quillmere.exe" | grep -c .)" 1

# ---- 3. Install while a copy runs --------------------------------------------------------------
note "install while an idle copy runs: it is closed and replaced"
silent_install || fail "install over an idle copy ended with code $?"
app_running && fail "the idle copy still runs after the install"

note "install while a copy converts: nothing changes, exit code 3"
make_clip "$clips/long.avi" avi 60 640x360
app_start "$(win_path "$clips/long.avi")"
drive_ok type "$(win_path "$out")" -- pick 0 >/dev/null
drive_ok click Convert -- wait-status 0 "Converting..." 60000 >/dev/null
touch -d '2001-01-01' "$install_dir/Quillmere.exe"
silent_install && rc=0 || rc=$?
expect_eq "exit code of a silent install while converting" "$rc" 3
app_running || fail "the install ended the converting copy"
expect_eq "the row after the refused install" "$(row_field "$(rows)" 0 5)" "Converting..."
expect_eq "Quillmere.exe untouched" "$(stat -c %Y "$install_dir/Quillmere.exe")" \
    "$(date -d '2001-01-01' +%s)"
quiet_uninstall "$uninstall_key" && rc=0 || rc=$?
expect_eq "exit code of a quiet uninstall while converting" "$rc" 3
app_running || fail "the uninstall ended the converting copy"
[[ -f $install_dir/Quillmere.exe ]] || fail "the refused uninstall removed the program"
reg_key_exists "$uninstall_key" || fail "the refused uninstall removed the entry"
drive_ok click Stop -- wait-idle 60000 >/dev/null
app_close

# ---- 4. Uninstall ----------------------------------------------------------------------------
note "uninstall: the settings and a converted video stay"
# The user's settings, as the settings window and the folder box store them.
saved_folder=$(win_path "$out")
wine_tool reg add "$settings_key" /v edOutputDir /d "$saved_folder" /f >/dev/null
wine_tool reg add "$settings_key" /v CheckBox1 /t REG_DWORD /d 1 /f >/dev/null
# A video converted into the install folder is the user's.
cp "$converted" "$install_dir/Converted-mine.mp4"
quiet_uninstall "$uninstall_key" || fail "the quiet uninstall ended with code $?"
uninstall_ms=$took_ms
note "uninstall took ${uninstall_ms} ms"
# The uninstaller's own file goes within moments of its end (it cannot delete itself).
for _ in $(seq 1 200); do
    [[ -e $install_dir/Uninstall.exe ]] || break
    sleep 0.2
done
left=$(cd "$install_dir" && find . -mindepth 1 -printf '%P\n')
expect_eq "what is left in the install folder" "$left" "Converted-mine.mp4"
[[ -e $programs_dir/Quillmere.lnk ]] && fail "the Start-menu shortcut is left"
[[ -e $sendto_dir/Quillmere.lnk ]] && fail "the Send to entry is left"
reg_key_exists "$uninstall_key" && fail "the uninstall entry is left"
[[ -f $converted ]] || fail "the uninstall touched a converted video"
expect_eq "the settings after uninstall" "$(reg_value "$settings_key" edOutputDir)" "$saved_folder"
rm "$install_dir/Converted-mine.mp4"

# ---- 5. Upgrade from an older version -----------------------------------------------------------
note "upgrade from an older version"
old="$scratch/old"
mkdir -p "$old/pack"
(cd "$old/pack" && unzip -q "$package_zip")
# The older version's own files: a program that differs, and a file the new one no longer has.
printf 'older build' >>"$old/pack/$package_name/Quillmere.exe"
printf 'left by the older version\n' >"$old/pack/$package_name/sound/old-only.txt"
(cd "$old/pack" && zip -q -r "$old/old.zip" "$package_name")
old_version=0.9.0.0
cmake -DZIP_FILE="$old/old.zip" -DPACKAGE_NAME="$package_name" -DWORK_DIR="$old/work" \
    -DVERSION=$old_version -DARCH="$arch" -DNSI_FILE="$source_dir/packaging/Quillmere.nsi" \
    -DICON_FILE="$source_dir/resources/art/app.ico" -DMAKENSIS="$makensis" \
    -DOUT_FILE="$old/old-setup.exe" -DLICENCE_TEXT="All rights reserved." \
    -P "$source_dir/packaging/MakeInstaller.cmake" >/dev/null || fail "no older installer"
run_windows "$old/old-setup.exe" /S /DESKTOP /NOSENDTO || fail "the older install failed"
expect_eq "older DisplayVersion" "$(reg_value "$uninstall_key" DisplayVersion)" "$old_version"
[[ -f $install_dir/sound/old-only.txt ]] || fail "the older version's file is missing"
[[ -f $desktop_dir/Quillmere.lnk ]] || fail "/DESKTOP made no desktop shortcut"
[[ -e $sendto_dir/Quillmere.lnk ]] && fail "/NOSENDTO made a Send to entry"
silent_install || fail "the upgrade ended with code $?"
note "upgrade took ${took_ms} ms"
expect_eq "Apps & features entries after the upgrade" "$(all_entries)" 1
expect_eq "DisplayVersion after the upgrade" "$(reg_value "$uninstall_key" DisplayVersion)" "$version"
got=$(file_sums "$install_dir" | grep -v '  Uninstall.exe$')
[[ $got == "$want" ]] || fail "the upgraded files differ from the package's:
$(diff <(echo "$want") <(echo "$got"))"
# The upgrade keeps the choices of the install it replaces.
check_link "$desktop_dir/Quillmere.lnk"
[[ -e $sendto_dir/Quillmere.lnk ]] && fail "the upgrade added the Send to entry the user had left out"
expect_eq "the settings after the upgrade" "$(reg_value "$settings_key" edOutputDir)" "$saved_folder"

# ---- 6. Uninstall with the settings -----------------------------------------------------------
note "uninstall with /REMOVESETTINGS"
quiet_uninstall "$uninstall_key" /REMOVESETTINGS || fail "the uninstall with /REMOVESETTINGS ended with code $?"
for _ in $(seq 1 200); do
    [[ -e $install_dir ]] || break
    sleep 0.2
done
[[ -e $install_dir ]] && fail "the install folder is left: $(ls -A "$install_dir")"
[[ -e $desktop_dir/Quillmere.lnk ]] && fail "the desktop shortcut is left"
reg_key_exists "$settings_key" && fail "the settings are left after /REMOVESETTINGS"
reg_key_exists 'HKCU\Software\Orbelund' && fail "the empty publisher key is left"
[[ -f $converted ]] || fail "the uninstall touched a converted video"

# ---- 7. For every user --------------------------------------------------------------------
note "install and uninstall for every user (/ALLUSERS)"
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'
unix_dir() { # <C:\...>: the folder in the prefix
    local path=${1#C:\\}
    printf '%s/drive_c/%s' "$WINEPREFIX" "${path//\\//}"
}
machine_win="$(program_files "$arch")\Quillmere"
machine_dir=$(unix_dir "$machine_win")
other_machine_win="$(program_files "$other_arch")\Quillmere"
other_machine_dir=$(unix_dir "$other_machine_win")
common_programs="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
check_link() { # <lnk> <target>
    local out
    out=$(wine_quiet "$linktarget" "$(win_path "$1")") || fail "$1 does not resolve: $out"
    expect_eq "target of $1" "$(head -1 <<<"$out" | tr -d '\r')" "$2"
}
wait_gone() { # <path>: the uninstaller's own file and its folder go moments after its end
    for _ in $(seq 1 200); do
        [[ -e $1 ]] || return 0
        sleep 0.2
    done
    fail "$1 is left: $(ls -A "$1")"
}
# The install for every user as this installer's bitness makes it: its folder, its entry in
# its view only, its shortcut; nothing per user.
check_machine_install() { # <what>
    local got size_kb actual_kb
    got=$(file_sums "$machine_dir" | grep -v '  Uninstall.exe$')
    [[ $got == "$want" ]] || fail "$1: the files in $machine_win differ from the package's"
    [[ -f $machine_dir/Uninstall.exe ]] || fail "$1: no uninstaller"
    expect_eq "$1: InstallLocation ($own_view-bit view)" "$(reg_value "$machine_key" InstallLocation)" "$machine_win"
    expect_eq "$1: QuietUninstallString" "$(reg_value "$machine_key" QuietUninstallString)" \
        "\"$machine_win\\Uninstall.exe\" /ALLUSERS /S _?=$machine_win"
    expect_eq "$1: DisplayIcon" "$(reg_value "$machine_key" DisplayIcon)" "$machine_win\\Quillmere.exe,0"
    reg_key_exists "$machine_key" "$other_view" && fail "$1: an entry in the $other_view-bit view too"
    expect_eq "$1: Apps & features entries" "$(all_entries)" 1
    size_kb=$(($(reg_value "$machine_key" EstimatedSize)))
    actual_kb=$(du -sk --apparent-size "$machine_dir" | cut -f1)
    ((size_kb > actual_kb * 9 / 10 && size_kb < actual_kb * 11 / 10)) ||
        fail "$1: EstimatedSize $size_kb KB, the folder holds $actual_kb KB"
    check_link "$common_programs/Quillmere.lnk" "$machine_win\\Quillmere.exe"
    reg_key_exists "$uninstall_key" && fail "$1: a per-user entry"
    [[ -e $sendto_dir/Quillmere.lnk ]] && fail "$1: a per-user Send to entry"
    [[ -e $other_machine_dir ]] && fail "$1: a folder $other_machine_win too"
    return 0
}
uninstall_machine() { # <what>
    quiet_uninstall "$machine_key" || fail "$1: the uninstall for every user ended with code $?"
    wait_gone "$machine_dir"
    [[ -e $common_programs/Quillmere.lnk ]] && fail "$1: the common Start-menu shortcut is left"
    reg_key_exists "$machine_key" 64 && fail "$1: an entry is left in the 64-bit view"
    reg_key_exists "$machine_key" 32 && fail "$1: an entry is left in the 32-bit view"
    return 0
}
silent_install /ALLUSERS || fail "the install for every user ended with code $?"
check_machine_install "for every user"
uninstall_machine "for every user"

# ---- 8. For every user, over an install of the other bitness ----------------------------------
# An earlier install for every user made by the other bitness's installer: its files in that
# bitness's Program Files, its entry in that bitness's view. This installer replaces it as it
# replaces an older version, and moves it to its own Program Files. The other bitness's
# installer is the same script built for that bitness (a 32-bit program for win32), from the
# same package.
note "for every user, over an install of the other bitness ($other_arch)"
cmake -DZIP_FILE="$old/old.zip" -DPACKAGE_NAME="$package_name" -DWORK_DIR="$old/work-other" \
    -DVERSION=$old_version -DARCH="$other_arch" -DNSI_FILE="$source_dir/packaging/Quillmere.nsi" \
    -DICON_FILE="$source_dir/resources/art/app.ico" -DMAKENSIS="$makensis" \
    -DOUT_FILE="$old/other-setup.exe" -DLICENCE_TEXT="All rights reserved." \
    -P "$source_dir/packaging/MakeInstaller.cmake" >/dev/null || fail "no installer of the other bitness"
if bash "$source_dir/scripts/runs-32bit.sh" >/dev/null 2>&1 || [[ $other_arch == win64 ]]; then
    run_windows "$old/other-setup.exe" /S /ALLUSERS || fail "the $other_arch install for every user failed"
else
    # A 32-bit program cannot start on this machine. The footprint the 32-bit installer leaves
    # is made instead: the older version installed into "Program Files (x86)", its entry moved
    # into the 32-bit view. Its uninstaller is then a 64-bit one, which looks for the entry in
    # the 64-bit view and so leaves it: the case of an earlier uninstaller that leaves its entry.
    note "32-bit programs do not run here: the $other_arch install's footprint is made with the $arch one"
    # /D= takes the rest of the command line, unquoted: through a batch file, as typed.
    printf '@"%s" /S /ALLUSERS /D=%s\r\n@exit /b %%errorlevel%%\r\n' "$(win_path "$old/old-setup.exe")" \
        "$other_machine_win" >"$WINEPREFIX/drive_c/older-install.bat"
    run_windows cmd /c 'C:\older-install.bat' || fail "the older install failed"
    rm -f "$WINEPREFIX/drive_c/older-install.bat"
    [[ -f $other_machine_dir/Quillmere.exe ]] || fail "/D= did not put the older install into $other_machine_win"
    wine_tool reg export "$machine_key" "$WINEPREFIX/drive_c/entry.reg" "/reg:$own_view" /y >/dev/null ||
        fail "cannot export the older entry"
    wine_tool reg import 'C:\entry.reg' "/reg:$other_view" >/dev/null || fail "cannot import the older entry"
    wine_tool reg delete "$machine_key" /f "/reg:$own_view" >/dev/null || fail "cannot delete the older entry"
    rm -f "$WINEPREFIX/drive_c/entry.reg"
fi
expect_eq "the $other_arch install's InstallLocation ($other_view-bit view)" \
    "$(reg_value "$machine_key" InstallLocation "$other_view")" "$other_machine_win"
[[ -f $other_machine_dir/Quillmere.exe ]] || fail "the $other_arch install is not in $other_machine_win"
reg_key_exists "$machine_key" && fail "the $other_arch install wrote an entry into the $own_view-bit view"
silent_install /ALLUSERS || fail "the install over the $other_arch one ended with code $?"
wait_gone "$other_machine_dir"
check_machine_install "over the $other_arch install"
uninstall_machine "over the $other_arch install"

echo "installer: OK (installer $(($(stat -c %s "$setup") / 1024)) KB, install ${install_ms} ms, uninstall ${uninstall_ms} ms)"
