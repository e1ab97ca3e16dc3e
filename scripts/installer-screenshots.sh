#!/usr/bin/env bash
# The README's pictures of the installer and the uninstaller, from the real installer of the
# build (the target package_installer, made from the real package, so its pages show the real
# licence notice and the real space required). In a Wine prefix of its own, on a virtual
# screen, on a Wine desktop that draws the window frames: the installer is started with its
# window and taken through its pages (licence, components, folder, then Install and the last
# page), then the installed uninstaller through its two pages; each page is saved, cut down
# to its window, and the pages are put side by side on the desktop's colour:
#   <build dir>/screenshots/installer-pages.png     the four pages of the installer
#   <build dir>/screenshots/uninstaller-pages.png   the two pages of the uninstaller
# docs/ holds the copies the README shows. Nothing is left running and the prefix is removed.
#
#   scripts/installer-screenshots.sh [build dir]        default: build/win64
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
cmake --build "$build" --target package_installer quilldrive >/dev/null
mapfile -t setups < <(find "$build" -maxdepth 1 -name 'Quillmere-*-setup.exe')
((${#setups[@]} == 1)) || {
    echo "installer-screenshots: expected one installer in $build, found ${#setups[@]}" >&2
    exit 1
}
setup=${setups[0]}
version=$(strings -el "$setup" | grep -A1 -x ProductVersion | tail -1)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quill-setup-shots.XXXXXX")
export QUILL_WINEPREFIX=$scratch/prefix
export QUILL_DESKTOP=quill-setup-shot
export QUILL_E2E_SHOTS=$build/screenshots
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
# e2e_setup wants a program: the installer is the one driven here.
e2e_setup "$build/tests/e2e/quilldrive.exe" "$setup"
E2E_APP=""
E2E_ON_EXIT+=("\"\$WINESERVER\" -k; \"\$WINESERVER\" -w; rm -rf \"$scratch\"")
pages=$E2E_WORK/pages
mkdir -p "$pages"

# The whole screen, then cut down to the window on it: the desktop's plain colour trimmed away.
shot() { # <name>
    sleep 1 # let the page finish painting
    import -display "$DISPLAY" -window root "$pages/screen.png" || fail "no screenshot"
    convert "$pages/screen.png" -trim +repage "$pages/$1.png"
    background=$(convert "$pages/screen.png" -format '%[pixel:p{0,0}]' info:)
}
# The pages side by side, two to a row, on the desktop's colour.
compose() { # <output> <page>...
    local out=$1
    shift
    montage "${@/#/$pages/}" -tile 2x -geometry +40+40 -background "$background" "$out" ||
        fail "cannot compose $out"
    note "picture: $out"
}

# Wine links the profile's Desktop, Videos... to the Linux home folder: this prefix gets
# folders of its own, so that nothing of the installer reaches the machine's home.
for link in "$WINEPREFIX/drive_c/users/$E2E_USER"/*; do
    if [[ -L $link ]]; then
        rm "$link"
        mkdir "$link"
    fi
done

mkdir -p "$QUILL_E2E_SHOTS"
title="Quillmere $version Setup"
(cd "$(dirname "$setup")" && setsid "$WINE" explorer "/desktop=$QUILL_DESKTOP,1280x1024" \
    "$(basename "$setup")" </dev/null >/dev/null 2>&1 &)
xdotool mousemove 0 0 # the pointer off the pages, where it brings up no hint
drive_ok wait-button "$title" "Next >" 60000 >/dev/null
shot 1-licence
drive_ok press-titled "$title" "Next >" >/dev/null
sleep 1
drive_ok wait-button "$title" "Next >" >/dev/null
shot 2-components
drive_ok press-titled "$title" "Next >" >/dev/null
drive_ok wait-button "$title" "Install" >/dev/null
shot 3-folder
drive_ok press-titled "$title" "Install" >/dev/null
# The last page, once the files are in. Finish would start Quillmere: the installer, done,
# is ended instead.
drive_ok wait-button "$title" "Finish" 120000 >/dev/null
shot 4-finish
compose "$QUILL_E2E_SHOTS/installer-pages.png" 1-licence.png 2-components.png 3-folder.png 4-finish.png
drive end-procs "$(win_path "$setup")" >/dev/null 2>&1 || true

uninstaller="C:\\users\\$E2E_USER\\AppData\\Local\\Programs\\Quillmere\\Uninstall.exe"
[[ -f $WINEPREFIX/drive_c/users/$E2E_USER/AppData/Local/Programs/Quillmere/Uninstall.exe ]] ||
    fail "the installer installed no uninstaller"
(cd "$E2E_WORK" && setsid "$WINE" explorer "/desktop=$QUILL_DESKTOP,1280x1024" \
    "$uninstaller" </dev/null >/dev/null 2>&1 &)
title="Uninstall Quillmere"
drive_ok wait-button "$title" "Next >" 60000 >/dev/null
shot 5-confirm
drive_ok press-titled "$title" "Next >" >/dev/null
drive_ok wait-button "$title" "Uninstall" >/dev/null
shot 6-components
compose "$QUILL_E2E_SHOTS/uninstaller-pages.png" 5-confirm.png 6-components.png
