#!/usr/bin/env bash
# Installs what building, starting and testing Quillmere needs on Debian 12: the MinGW-w64
# cross compilers, clang and GoogleTest for the portable core, Wine and a virtual X screen
# for the Windows program, the fonts Wine draws it with (Liberation Sans for the dialog
# fonts, Wine's own Marlett for the caption buttons), Debian's FFmpeg for test media, and
# what building our own Windows FFmpeg from Debian's source packages takes (nasm,
# pkg-config, dpkg-dev, make and a deb-src entry for apt-get source). Safe to run again: it
# installs only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine64 wine fonts-liberation fonts-wine xvfb xauth x11-utils imagemagick xdotool
    ffmpeg python3 zip unzip ca-certificates
    nasm pkg-config dpkg-dev make xz-utils
    librsvg2-bin icoutils # scripts/make-art.sh renders the pictures with them
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The source packages of FFmpeg and x264 come from the same mirrors as the binary packages:
# a deb-src twin of each deb entry of the deb822 sources file.
sources=/etc/apt/sources.list.d/debian.sources
source_twin=/etc/apt/sources.list.d/debian-src.sources
need_update=0
if [ -f "$sources" ] && [ ! -f "$source_twin" ] && ! grep -qx 'Types: deb-src' "$sources"; then
    echo "Adding deb-src entries in $source_twin"
    sed 's/^Types: deb$/Types: deb-src/' "$sources" | $sudo tee "$source_twin" >/dev/null
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})) || ((need_update)); then
    $sudo apt-get update -qq
fi
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
