#!/usr/bin/env bash
# Installs what building, starting and testing Quillmere needs on Debian 12: the MinGW-w64
# cross compilers, clang and GoogleTest for the portable core, Wine and a virtual X screen
# for the Windows program, the fonts Wine draws it with (Liberation Sans for the dialog
# fonts, Wine's own Marlett for the caption buttons), Debian's FFmpeg for test media, and
# npm for the bundled Windows FFmpeg. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine64 wine fonts-liberation fonts-wine xvfb xauth x11-utils imagemagick xdotool
    ffmpeg python3 zip unzip ca-certificates
    librsvg2-bin icoutils # scripts/make-art.sh renders the pictures with them
)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
