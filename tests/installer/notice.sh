#!/usr/bin/env bash
# The licence notice of the bundled FFmpeg, ffmpeg\NOTICE.txt, read as the package holds it
# and checked against what the package and its published source hold:
#   - the files it names are where it says: the encoder beside it, the licence text beside it,
#     Quillmere.exe one folder up, which starts that ffmpeg.exe itself (no other ffmpeg.exe in
#     the package);
#   - the build it names is the one "ffmpeg.exe -version" reports, and its source packages are
#     the four that the version text names, each on a line of its own, at those versions;
#   - the licence it states is the one the encoder reports ("-L", the configure line), and the
#     GPL text beside it is version 2;
#   - the encoders and the muxers it says the build carries are the build's own lists;
#   - the zlib copyright and the dav1d licence are those of the source packages in the
#     published source ZIP, which holds the four packages at the versions named.
#
#   notice.sh <package.zip> <source.zip> <package name> <build dir> <source dir>
set -euo pipefail
package_zip=$1 source_zip=$2 package_name=$3 build_dir=$4 source_dir=$5

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_eq() {
    [[ $2 == "$3" ]] || fail "$1: got '$2', want '$3'"
}

[[ -f $package_zip ]] || fail "no package at $package_zip"
[[ -f $source_zip ]] || fail "no source package at $source_zip"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quill-notice.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && unzip -q "$package_zip" && mkdir source && cd source && unzip -q "$source_zip")
package=$scratch/$package_name
encoder_dir=$package/ffmpeg
notice_file=$encoder_dir/NOTICE.txt
[[ -f $notice_file ]] || fail "the package holds no ffmpeg/NOTICE.txt"
notice=$(tr -d '\r' <"$notice_file")
# The same on one line, for sentences that run over a line break.
flat=$(tr '\n' ' ' <<<"$notice" | tr -s ' ')

# ---- The files it names -----------------------------------------------------------------
expect_eq "the files beside the notice" "$(cd "$encoder_dir" && ls | LC_ALL=C sort | tr '\n' ' ')" \
    "COPYING.GPLv2.txt NOTICE.txt ffmpeg.exe "
expect_eq "ffmpeg.exe files in the package" "$(cd "$package" && find . -iname ffmpeg.exe)" \
    "./ffmpeg/ffmpeg.exe"
# Every program or text the notice names is in the package: beside it, or one folder up where
# it says so.
while IFS= read -r name; do
    [[ -f $encoder_dir/$name || -f $package/$name ]] || fail "the notice names $name, which the package lacks"
done < <(grep -oE '[A-Za-z0-9_.-]+\.(exe|txt)' <<<"$notice" | sort -u)
while IFS= read -r name; do
    [[ -f $package/$name ]] || fail "the notice puts $name one folder up, where the package has none"
done < <(grep -oE '[A-Za-z0-9_.-]+\.exe,? one folder up' <<<"$flat" | cut -d' ' -f1 | tr -d ,)
grep -qE 'Quillmere\.exe,? one folder up, starts' <<<"$flat" ||
    fail "the notice does not say that Quillmere.exe one folder up starts the encoder"
# Quillmere.exe itself starts ffmpeg\ffmpeg.exe: it holds the folder and the file's name, each
# as a text of its own (ending where the text ends). The bytes before a text may read as a
# character too (the 32-bit program has "Hffmpeg.exe", the H being part of the constant before
# it), so one character before the name is let pass.
program_texts=$(strings -el "$package/Quillmere.exe")
grep -qE '^.?ffmpeg\\$' <<<"$program_texts" && grep -qE '^.?ffmpeg\.exe$' <<<"$program_texts" ||
    fail "Quillmere.exe does not name the folder ffmpeg\\ and ffmpeg.exe"

# ---- The build and its source packages -----------------------------------------------------
# shellcheck source=../../scripts/wine-env.sh
QUILL_BUILD_DIR=$build_dir source "$source_dir/scripts/wine-env.sh" || fail "no Wine environment"
# Through a file: Wine's service processes would hold a pipe open.
encoder() {
    "$WINE" "$encoder_dir/ffmpeg.exe" -hide_banner "$@" </dev/null >"$scratch/out" 2>&1 || true
    tr -d '\r' <"$scratch/out"
}
"$WINE" "$encoder_dir/ffmpeg.exe" -version </dev/null >"$scratch/version" 2>&1 ||
    fail "ffmpeg.exe -version failed: $(cat "$scratch/version")"
version_text=$(tr -d '\r' <"$scratch/version")
version=$(sed -n '1s/^ffmpeg version \([^ ]*\) .*/\1/p' <<<"$version_text")
[[ -n $version ]] || fail "ffmpeg.exe -version names no version: $(head -1 <<<"$version_text")"
expect_eq "the build the notice names" "$(sed -n 's/^Build: *FFmpeg \(.*\)$/\1/p' <<<"$notice")" "$version"

# The version text: <FFmpeg>-quillmere+ffmpeg=<v>+x264=<v>+zlib=<v>+dav1d=<v>+sources=<hash>
# (Debian's versions hold "+" too: the names mark the fields).
declare -A wanted
order=()
while IFS='=' read -r name value; do
    [[ $name == sources ]] && continue
    wanted[$name]=$value
    order+=("$name")
done < <(sed -E 's/\+(ffmpeg|x264|zlib|dav1d|sources)=/\n\1=/g' <<<"${version#*-quillmere}" | sed 1d)
expect_eq "packages in the version text" "${order[*]}" "ffmpeg x264 zlib dav1d"

# The list: the lines after "The source packages:", each "<name> <version>" and nothing else,
# up to the first line that is not one of them.
list=$(awk 'found && /^ +[a-z0-9]+ [^ ]+$/ { print $1, $2; next } found { exit }
            /The source packages:$/ { found = 1 }' <<<"$notice")
want_list=$(for name in "${order[@]}"; do echo "$name ${wanted[$name]}"; done)
expect_eq "the notice's list of source packages" "$list" "$want_list"
# A version never runs into other text.
for name in "${order[@]}"; do
    line=$(grep -F " $name ${wanted[$name]}" <<<"$notice")
    [[ $line =~ ^\ +$name\ [^\ ]+$ ]] || fail "the package line of $name runs on: '$line'"
done

# ---- The licence ---------------------------------------------------------------------------
configuration=$(grep '^ *configuration:' <<<"$version_text")
for option in --enable-gpl --enable-libx264 --enable-libdav1d --enable-zlib; do
    [[ $configuration == *" $option"* ]] || fail "the build is not configured with $option"
done
for option in --enable-version3 --enable-nonfree; do
    [[ $configuration != *" $option"* ]] || fail "the build is configured with $option"
done
grep -q 'GNU General Public License, version 2 or later' <<<"$flat" ||
    fail "the notice does not state the GPL, version 2 or later"
encoder -L | tr '\n' ' ' | tr -s ' ' |
    grep -q 'either version 2 of the License, or (at your option) any later version' ||
    fail "ffmpeg.exe -L does not grant version 2 or later"
head -5 "$encoder_dir/COPYING.GPLv2.txt" | tr -d '\r' | grep -q 'Version 2, June 1991' ||
    fail "COPYING.GPLv2.txt is not the GPL, version 2"

# ---- What the build carries ------------------------------------------------------------------
# "only the libx264 and AAC encoders, the MP4 and QuickTime muxers"
expect_eq "the build's encoders" \
    "$(encoder -encoders | awk 'past { print $2 } /^ *-+$/ { past = 1 }' | sort | tr '\n' ' ')" "aac libx264 "
expect_eq "the build's muxers" \
    "$(encoder -muxers | awk 'past { print $2 } /^ *--$/ { past = 1 }' | sort | tr '\n' ' ')" "mov mp4 "
grep -q 'only the libx264 and AAC encoders, the MP4 and QuickTime muxers' <<<"$flat" ||
    fail "the notice does not name the encoders and the muxer"

# ---- The published source --------------------------------------------------------------------
debian=$(find "$scratch/source" -mindepth 2 -maxdepth 2 -type d -name debian)
[[ -d $debian ]] || fail "the source package has no debian folder"
for name in "${order[@]}"; do
    dsc=$debian/${name}_${wanted[$name]#*:}.dsc
    [[ -f $dsc ]] || fail "the source package lacks $(basename "$dsc")"
done
# The source's readme names the encoder where the package has it.
readme_path=$(grep -oE 'ffmpeg(\\[a-z]+)*\\ffmpeg\.exe' "$(dirname "$debian")/README.txt" | head -1)
[[ -f $package/${readme_path//\\//} ]] || fail "the source's README.txt names $readme_path, which the package lacks"

# zlib's copyright line, as zlib.h of its original archive has it.
zlib_archive=$(find "$debian" -name 'zlib_*.orig.tar.*' | head -1)
zlib_years=$(tar -xOf "$zlib_archive" --wildcards '*/zlib.h' |
    sed -n 's/^ *Copyright (C) \(1995-[0-9]*\) Jean-loup Gailly and Mark Adler.*/\1/p' | head -1)
[[ -n $zlib_years ]] || fail "no copyright line in zlib.h of $zlib_archive"
grep -qF "(C) $zlib_years Jean-loup Gailly and Mark Adler" <<<"$notice" ||
    fail "the notice's zlib copyright is not zlib's own (C) $zlib_years"

# dav1d's licence, word for word as its COPYING.
dav1d_archive=$(find "$debian" -name 'dav1d_*.orig.tar.*' | head -1)
dav1d_copying=$(tar -xOf "$dav1d_archive" --wildcards '*/COPYING' | tr -d '\r')
[[ -n $dav1d_copying ]] || fail "no COPYING in $dav1d_archive"
notice_dav1d=$(awk 'prev == "dav1d" && /^-+$/ { on = 1; next } on { print } { prev = $0 }' <<<"$notice")
expect_eq "the dav1d licence in the notice" "$notice_dav1d" "$dav1d_copying"

echo "notice: OK (FFmpeg $version; ${order[*]})"
