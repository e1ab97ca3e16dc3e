#!/usr/bin/env bash
# scripts/stage-ffmpeg.sh refuses source packages that differ from the pinned checksums: the
# build stops before anything is built or staged, nothing enters the cache, and the files are
# kept aside as rejected. Cases: every file replaced; and, when this machine's cache holds the
# real source packages, one of them with a single byte changed.
#
#   stage_ffmpeg_test.sh <repo-root>
set -euo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quill-stage-ffmpeg.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pinned=$(awk '$1 ~ /^[0-9a-f]+$/ && length($1) == 64 { print $2 }' "$root/third_party/ffmpeg/SHA256SUMS")
[[ $(wc -w <<<"$pinned") -eq 10 ]] || { echo "FAIL: SHA256SUMS does not pin the 10 files" >&2; exit 1; }
real_sources=${QUILL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere}/debian-sources

# expect_refused <case> <sources-dir> <file the message must name>
expect_refused() {
    local name=$1 sources=$2 culprit=$3
    local cache=$work/$name/cache dest=$work/$name/dest before=$failures
    mkdir -p "$cache"
    if QUILL_CACHE_DIR=$cache QUILL_DEBIAN_SOURCES=$sources \
        bash "$root/scripts/stage-ffmpeg.sh" encoder x86_64 "$dest" >"$work/$name.log" 2>&1; then
        fail "$name: the build went on"
        return
    fi
    grep -q "CHECKSUM MISMATCH for $culprit" "$work/$name.log" ||
        fail "$name: no mismatch reported for $culprit: $(cat "$work/$name.log")"
    ! grep -q "building the" "$work/$name.log" || fail "$name: a build was started"
    [[ ! -e $dest/ffmpeg.exe ]] || fail "$name: an encoder was staged"
    [[ ! -d $cache/debian-sources ]] || fail "$name: the sources entered the cache"
    [[ -z $(find "$cache" -path '*/encoder/*' -name ffmpeg.exe) ]] ||
        fail "$name: an encoder entered the cache"
    [[ -d $cache/debian-sources.rejected ]] || fail "$name: the rejected files were not kept aside"
    [[ -z $(find "$cache" -maxdepth 1 -name '.sources.*') ]] || fail "$name: a download folder was left"
    ((failures > before)) || echo "ok  $name"
}

mkdir "$work/replaced"
for name in $pinned; do
    echo "not the real $name" >"$work/replaced/$name"
done
expect_refused "every file replaced" "$work/replaced" "$(head -n 1 <<<"$pinned")"

if [[ -f $real_sources/x264_0.164.3095+gitbaee400.orig.tar.gz ]]; then
    mkdir "$work/one-byte"
    for name in $pinned; do
        cp "$real_sources/$name" "$work/one-byte/"
    done
    archive=$work/one-byte/x264_0.164.3095+gitbaee400.orig.tar.gz
    # Flip the last byte of the archive.
    size=$(stat -c %s "$archive")
    last=$(tail -c 1 "$archive" | od -An -tu1 | tr -d ' ')
    printf "\\$(printf '%03o' $(((last + 1) % 256)))" |
        dd of="$archive" bs=1 seek=$((size - 1)) conv=notrunc status=none
    expect_refused "one byte of an archive changed" "$work/one-byte" \
        x264_0.164.3095+gitbaee400.orig.tar.gz
else
    echo "skip one byte of an archive changed: no Debian source packages in $real_sources"
fi

((failures == 0)) || exit 1
echo "PASS"
