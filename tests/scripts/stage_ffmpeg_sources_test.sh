#!/usr/bin/env bash
# What scripts/stage-ffmpeg.sh builds the encoder from is what Debian's index says: the newest
# version apt's lists name of each source package that the archive serves, each file with the
# SHA-256 the index gives (asked of apt-get itself, --print-uris: nothing is downloaded). And each
# encoder of the machine's cache for these sources says, in the version text inside ffmpeg.exe,
# the versions it was built from and the fingerprint of their files.
#
#   stage_ffmpeg_sources_test.sh <repo-root>
set -euo pipefail
root=$(cd "$1" && pwd)
cache=${QUILL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere}
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The newest version of a source package that apt's lists name.
newest_listed() {
    local v best=""
    while read -r v; do
        [[ -n $best ]] && dpkg --compare-versions "$v" le "$best" || best=$v
    done < <(apt-cache showsrc --only-source "$1" | awk '$1 == "Version:" { print $2 }')
    echo "$best"
}

log=$(mktemp "${TMPDIR:-/tmp}/quill-versions.XXXXXX")
trap 'rm -f "$log"' EXIT
for arch in x86_64 i686; do
    if ! chosen=$(bash "$root/scripts/stage-ffmpeg.sh" versions "$arch" - 2>"$log"); then
        fail "$arch: stage-ffmpeg.sh versions failed: $(cat "$log")"
        continue
    fi
    record=""
    while read -r package version; do
        [[ $package != sources && $package != entry ]] || continue
        # An older version than the newest listed only when the run said the archive does not
        # serve the newer one.
        newest=$(newest_listed "$package")
        if [[ $version != "$newest" ]] && ! grep -qF "does not serve $package $newest," "$log"; then
            fail "$arch: $package $version was chosen while apt's lists name $newest"
        fi
        uris=$(apt-get source --print-uris -qq "$package=$version") ||
            { fail "$arch: apt-get source knows no $package $version"; continue; }
        record+="$package $version"$'\n'
        # "'<uri>' <name> <size> SHA256:<sum>" lines.
        while read -r _ name _ sum; do
            sum=${sum#SHA256:}
            [[ -f $cache/debian-sources/$name ]] || { fail "$arch: $name is not in the cache"; continue; }
            [[ $(sha256sum "$cache/debian-sources/$name" | cut -d' ' -f1) == "$sum" ]] ||
                fail "$arch: $name in the cache differs from Debian's index"
            [[ $name != *.dsc ]] || record+="$sum  $name"$'\n'
        done <<<"$uris"
    done <<<"$chosen"
    fingerprint=$(awk '$1 == "sources" { print $2 }' <<<"$chosen")
    entry=$(awk '$1 == "entry" { print $2 }' <<<"$chosen")
    if [[ ! -f $entry/bin/ffmpeg.exe ]]; then
        echo "skip $arch: no encoder built yet from these sources ($entry)"
        continue
    fi
    # The version text as the program carries it: "<FFmpeg version>-quillmere+<package>=..."
    text=$(strings -n 20 "$entry/bin/ffmpeg.exe" | grep -m 1 -oE '^[0-9.]+-quillmere\+[^ ]+$') ||
        { fail "$arch: no version text in $entry/bin/ffmpeg.exe"; continue; }
    wanted="quillmere"
    while read -r package version; do
        wanted+="+$package=$version"
    done < <(grep -v '^[0-9a-f]\{64\} ' <<<"$record" | sed '/^$/d')
    wanted+="+sources=$fingerprint"
    [[ ${text#*-} == "$wanted" ]] || fail "$arch: ffmpeg.exe says '$text', wanted '...-$wanted'"
    [[ $(sha256sum "$entry/sources.txt" | cut -c1-12) == "$fingerprint" ]] ||
        fail "$arch: the fingerprint is not that of $entry/sources.txt"
    # The .dsc files recorded are the ones apt's index gives.
    while read -r line; do
        [[ $line =~ ^[0-9a-f]{64}\ \ .*\.dsc$ ]] || continue
        grep -qxF "$line" "$entry/sources.txt" || fail "$arch: $entry/sources.txt lacks '$line'"
    done <<<"$record"
    echo "ok  $arch: $text"
done

((failures == 0)) || exit 1
echo "PASS"
