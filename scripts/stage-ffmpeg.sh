#!/usr/bin/env bash
# Provides the Windows FFmpeg that Quillmere runs, built by scripts/build-ffmpeg.sh from Debian
# 12's source packages, and the source that goes with it.
#
#   scripts/stage-ffmpeg.sh encoder <x86_64|i686> <dest-dir>
#       stages ffmpeg.exe, NOTICE.txt and COPYING.GPLv2.txt into <dest-dir>
#   scripts/stage-ffmpeg.sh source <x86_64|i686> <dest-dir>
#       stages the corresponding source into <dest-dir>: the Debian source packages (.dsc,
#       original archives and Debian's patches), the build scripts and the configure lines
#
# Every download is checked against the SHA-256 pinned in third_party/ffmpeg/SHA256SUMS and
# against the checksums in its .dsc; a file that differs stops the build. The sources and each
# finished build are kept in ${QUILL_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/quillmere}. A build
# is keyed by the pinned checksums, the build script (which holds the configure lines) and the
# compilers, and enters the cache by one rename once complete, so a half-built entry is never
# used. A second run with the same key only copies files. With QUILL_DEBIAN_SOURCES set to a
# folder, the source packages are copied from there instead of fetched (and checked the same).
set -euo pipefail

die() {
    echo "stage-ffmpeg: $*" >&2
    exit 1
}

[[ $# -eq 3 ]] || die "usage: stage-ffmpeg.sh <encoder|source> <x86_64|i686> <dest-dir>"
what=$1
arch=$2
dest=$3
case $what in
encoder | source) ;;
*) die "unknown request '$what' (expected encoder or source)" ;;
esac
case $arch in
x86_64 | i686) ;;
*) die "unknown architecture '$arch' (expected x86_64 or i686)" ;;
esac

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
third_party=$here/../third_party/ffmpeg
build_script=$here/build-ffmpeg.sh
sums=$third_party/SHA256SUMS
cache=${QUILL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere}
sources=$cache/debian-sources
builds=$cache/encoder

# The Debian source packages, by name and exact version (bookworm and bookworm-security).
packages=(ffmpeg=7:5.1.9-0+deb12u1 x264=2:0.164.3095+gitbaee400-3 zlib=1:1.2.13.dfsg-1)

sha256_of() {
    sha256sum "$1" | cut -d' ' -f1
}

# The pinned SHA-256 of a file name, or nothing.
pinned_sum() {
    awk -v name="$1" '$2 == name || $2 == "*" name { print $1 }' "$sums"
}

# Every file name that SHA256SUMS pins.
pinned_files() {
    awk '$1 ~ /^[0-9a-f]+$/ && length($1) == 64 && NF == 2 { sub(/^\*/, "", $2); print $2 }' "$sums"
}

# The files a .dsc lists under Checksums-Sha256, as "<sha256> <name>" lines.
dsc_sums() {
    awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1, $3 }' "$1"
}

# Fails unless every pinned file in <dir> has its pinned checksum and every archive a .dsc
# lists has the checksum the .dsc gives and is itself pinned.
check_sources() {
    local dir=$1 name expected actual dsc sum listed
    [[ -n $(pinned_files) ]] || die "third_party/ffmpeg/SHA256SUMS pins no file"
    while read -r name; do
        expected=$(pinned_sum "$name")
        [[ -f $dir/$name ]] || die "$name is missing from $dir"
        actual=$(sha256_of "$dir/$name")
        [[ $actual == "$expected" ]] || die "CHECKSUM MISMATCH for $name:
    expected SHA-256 $expected (third_party/ffmpeg/SHA256SUMS)
    got      SHA-256 $actual
The file was NOT used."
    done < <(pinned_files)
    for dsc in "$dir"/*.dsc; do
        listed=0
        while read -r sum name; do
            listed=1
            [[ -n $(pinned_sum "$name") ]] || die "$(basename "$dsc") lists $name, which is not pinned"
            [[ $(sha256_of "$dir/$name") == "$sum" ]] ||
                die "$name does not match the SHA-256 that $(basename "$dsc") gives for it"
        done < <(dsc_sums "$dsc")
        ((listed)) || die "$(basename "$dsc") lists no SHA-256 checksums"
    done
}

# Makes sure the cache holds the checked Debian source packages.
fetch_sources() {
    if [[ -d $sources ]] && (check_sources "$sources") 2>/dev/null; then
        return
    fi
    download=$(mktemp -d "$cache/.sources.XXXXXX")
    if [[ -n ${QUILL_DEBIAN_SOURCES:-} ]]; then
        # A folder that already holds the source packages (a mirror, or no network).
        echo "stage-ffmpeg: taking the Debian source packages from $QUILL_DEBIAN_SOURCES" >&2
        while read -r name; do
            cp "$QUILL_DEBIAN_SOURCES/$name" "$download/" || die "$name is not in $QUILL_DEBIAN_SOURCES"
        done < <(pinned_files)
    else
        command -v apt-get >/dev/null || die "apt-get is needed to fetch the Debian source packages"
        echo "stage-ffmpeg: fetching the Debian source packages ${packages[*]}" >&2
        (cd "$download" && apt-get source --download-only -qq "${packages[@]}" >&2) ||
            die "apt-get source failed; is the deb-src entry there (scripts/setup.sh adds it)?"
    fi
    if ! (check_sources "$download"); then
        rm -rf "$sources.rejected"
        mv "$download" "$sources.rejected"
        die "the downloads are kept in $sources.rejected and were NOT used"
    fi
    rm -rf "$sources.old"
    [[ ! -d $sources ]] || mv "$sources" "$sources.old"
    mv "$download" "$sources"
    rm -rf "$sources.old"
}

# The cache key of a build: what decides the content of the encoder.
build_key() {
    {
        echo "arch $arch"
        pinned_files | sort | while read -r name; do echo "$(pinned_sum "$name") $name"; done
        echo "script $(sha256_of "$build_script")"
        "$arch-w64-mingw32-gcc" --version | head -n 1
        nasm -v
    } | sha256sum | cut -c1-24
}

# Sets $entry to a complete cache entry for this architecture, building it if needed.
find_or_build() {
    mkdir -p "$builds"
    local key
    key=$(build_key)
    entry=$builds/$arch-$key
    exec 9>"$builds/.$arch-$key.lock"
    flock 9
    if [[ ! -f $entry/bin/ffmpeg.exe ]]; then
        fetch_sources
        local work
        work=$(mktemp -d "$builds/.build-$arch-$key.XXXXXX")
        # Build from a checked copy, so that a change to the cache during the build cannot
        # slip in.
        mkdir "$work/src"
        while read -r name; do cp "$sources/$name" "$work/src/"; done < <(pinned_files)
        (check_sources "$work/src") || { rm -rf "$work"; exit 1; }
        echo "stage-ffmpeg: building the $arch encoder (about 12 minutes on an idle 2-core machine; kept in $entry)" >&2
        local started=$SECONDS
        if ! nice -n 10 bash "$build_script" "$arch" "$work/src" "$work/out"; then
            die "the build failed; its files are kept in $work for a look"
        fi
        sha256_of "$work/out/bin/ffmpeg.exe" >"$work/out/ffmpeg.exe.sha256"
        echo "$((SECONDS - started)) s" >"$work/out/build-time.txt"
        mv -T "$work/out" "$entry"
        rm -rf "$work"
        echo "stage-ffmpeg: built the $arch encoder in $((SECONDS - started)) s" >&2
    fi
    [[ $(sha256_of "$entry/bin/ffmpeg.exe") == "$(cat "$entry/ffmpeg.exe.sha256")" ]] ||
        die "$entry/bin/ffmpeg.exe was changed after its build; delete $entry to build it again"
    flock -u 9
}

# Copies a file into <dest-dir> under a temporary name and renames it into place, so that an
# interrupted run leaves no half-written file behind.
stage() {
    cp "$1" "$dest/.$2.partial"
    mv -f "$dest/.$2.partial" "$dest/$2"
}

download=""
trap 'rm -rf "$download"' EXIT
mkdir -p "$cache" "$dest"
find_or_build
case $what in
encoder)
    stage "$third_party/COPYING.GPLv2.txt" COPYING.GPLv2.txt
    stage "$third_party/NOTICE.txt" NOTICE.txt
    stage "$entry/bin/ffmpeg.exe" ffmpeg.exe
    echo "stage-ffmpeg: staged the $arch encoder from $entry in $dest" >&2
    ;;
source)
    fetch_sources
    while read -r name; do
        stage "$sources/$name" "$name"
    done < <(pinned_files)
    (check_sources "$dest")
    stage "$build_script" build-ffmpeg.sh
    stage "$here/stage-ffmpeg.sh" stage-ffmpeg.sh
    stage "$sums" SHA256SUMS
    stage "$entry/configure.txt" "configure-$arch.txt"
    stage "$third_party/SOURCE.txt" README.txt
    echo "stage-ffmpeg: staged the source of the $arch encoder in $dest" >&2
    ;;
esac
