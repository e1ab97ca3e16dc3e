#!/usr/bin/env bash
# The main window and the settings window at 96, 144 and 192 dots per inch (the screen density
# Wine reads from HKCU\Control Panel\Desktop\LogPixels when a program starts): the client area
# and every control stand at their 96-dpi places scaled by 1.5 and 2 (within a pixel of
# rounding). Saves a screenshot of each at each density; the density is put back at the end.
#
#   dpi-layout.sh <quilldrive.exe> <Quillmere.exe>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

desktop_key='HKCU\Control Panel\Desktop'
set_dpi() {
    wine_tool reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}
saved=$(reg_data "$desktop_key" LogPixels)
if [[ -n $saved ]]; then
    E2E_ON_EXIT+=("set_dpi $((saved))")
else
    E2E_ON_EXIT+=("wine_tool reg delete '$desktop_key' /v LogPixels /f >/dev/null")
fi

# The layout at 96 dpi: what, left, top, width, height. Buttons by caption, the other
# controls by class (Static: the time-left line, empty while no batch runs).
layout96=$'client\t0\t0\t730\t583
Button:Convert\t16\t540\t136\t28
msctls_progress32\t16\t499\t697\t28
SysListView32\t16\t99\t697\t161
Button:Add\t16\t275\t136\t28
Button:Stop\t160\t540\t136\t28
Button:Remove\t160\t275\t136\t28
Button:Clear All\t304\t275\t136\t28
Edit\t16\t361\t516\t28
Button:...\t538\t361\t33\t28
Button:Open\t576\t361\t136\t28
Button:Settings\t577\t540\t136\t28
ComboBox\t16\t442\t697\t21
Static\t304\t540\t265\t28'

# The settings window's, from its client area's corner (OK stands on the panel, 14 pixels
# below its top).
settings96=$'client\t0\t0\t524\t240
Button:Shutdown computer when done (requires admin privileges)\t24\t39\t479\t17
QuillmerePanel\t0\t184\t524\t56
Button:OK\t24\t198\t108\t28
Button:Play a sound when done\t24\t62\t479\t17
Button:Keep each video\'s date\t24\t85\t479\t17
Button:Prefer sound in my language when the file has it\t24\t108\t479\t17
Button:Burn in subtitles in my language when the sound is in another\t24\t131\t479\t17'

# check_layout <window> <dpi> <layout at 96 dpi> <layout shown>: every line of the first is in
# the second, scaled to the density.
check_layout() {
    local window=$1 dpi=$2 want_layout=$3 shown=$4 what left top width height
    while IFS=$'\t' read -r what left top width height; do
        got=$(awk -F'\t' -v k="$what" '$1 == k { print $2, $3, $4, $5 }' <<<"$shown")
        [[ -n $got ]] || fail "$window: $what is missing at $dpi dpi"
        read -r gl gt gw gh <<<"$got"
        i=0
        for pair in "$left $gl" "$top $gt" "$width $gw" "$height $gh"; do
            read -r want96 value <<<"$pair"
            want=$(((want96 * dpi + 48) / 96))
            ((value >= want - 1 && value <= want + 1)) ||
                fail "$window: $what at $dpi dpi: $(
                    echo left top width height | cut -d' ' -f$((i + 1))
                ) is $value, want $want (96 dpi: $want96)"
            i=$((i + 1))
        done
    done <<<"$want_layout"
}

# The driver's layout lines keyed as the tables are: buttons by caption, the rest by class.
keyed() {
    tr -d '\r' | awk -F'\t' '{ key = ($1 == "Button") ? "Button:" $2 : $1; print key "\t" $3 "\t" $4 "\t" $5 "\t" $6 }'
}

for dpi in 96 144 192; do
    note "at $dpi dpi"
    set_dpi "$dpi"
    app_start
    shown=$(drive_ok layout | keyed)
    printf '%s\n' "$shown"
    check_layout "the main window" "$dpi" "$layout96" "$shown"
    screenshot "main-window-$dpi-dpi"
    shown=$(drive_ok click Settings -- wait-titled Settings 20000 -- layout Settings | keyed)
    printf '%s\n' "$shown"
    check_layout "the settings window" "$dpi" "$settings96" "$shown"
    screenshot "settings-window-$dpi-dpi"
    drive_ok close-titled Settings
    app_close
done
echo "dpi-layout: OK"
