#!/usr/bin/env bash
# scripts/stage-ffmpeg.sh refuses source files that differ from Debian's index: the run stops
# before anything is built or staged, the files do not enter the cache and are kept aside as
# rejected. Cases: every file replaced; and, when this machine's cache holds the real source
# packages, one of them with a single byte changed. And asked for versions the archive does not
# serve, or for files other than an earlier build's, it says so in one line and builds nothing.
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
real_sources=${QUILL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere}/debian-sources

# The newest version apt's lists name for a source package.
newest() {
    apt-cache showsrc --only-source "$1" | awk '$1 == "Version:" { print $2 }' |
        while read -r v; do echo "$v"; done | {
        best=""
        while read -r v; do
            [[ -n $best ]] && dpkg --compare-versions "$v" le "$best" || best=$v
        done
        echo "$best"
    }
}
ffmpeg_version=$(newest ffmpeg)
[[ -n $ffmpeg_version ]] || { echo "FAIL: apt's lists name no ffmpeg source package (run scripts/setup.sh)" >&2; exit 1; }

# run_stage <case> <environment...>: runs stage-ffmpeg.sh encoder with a scratch cache.
run_stage() {
    local name=$1
    shift
    mkdir -p "$work/$name/cache"
    env QUILL_CACHE_DIR="$work/$name/cache" "$@" \
        bash "$root/scripts/stage-ffmpeg.sh" encoder x86_64 "$work/$name/dest" >"$work/$name.log" 2>&1
}

# nothing_done <case>: no build started, nothing staged, no encoder in the cache.
nothing_done() {
    local name=$1 cache=$work/$1/cache
    ! grep -q "building the" "$work/$name.log" || fail "$name: a build was started"
    [[ ! -e $work/$name/dest/ffmpeg.exe ]] || fail "$name: an encoder was staged"
    [[ -z $(find "$cache" -path '*/encoder/*' -name ffmpeg.exe) ]] ||
        fail "$name: an encoder entered the cache"
    [[ -z $(find "$cache" -maxdepth 1 -name '.download.*') ]] || fail "$name: a download folder was left"
}

# expect_refused <case> <sources-dir> <file the message must name, or the start of its name>
expect_refused() {
    local name=$1 sources=$2 culprit=$3 before=$failures
    if run_stage "$name" QUILL_DEBIAN_SOURCES="$sources"; then
        fail "$name: the run went on"
        return
    fi
    grep -q "CHECKSUM MISMATCH for $culprit" "$work/$name.log" ||
        fail "$name: no mismatch reported for $culprit: $(cat "$work/$name.log")"
    nothing_done "$name"
    [[ -z $(find "$work/$name/cache/debian-sources" -name "$culprit*" 2>/dev/null) ]] ||
        fail "$name: $culprit entered the cache"
    [[ -n $(find "$work/$name/cache/debian-sources.rejected" -name "$culprit*" 2>/dev/null) ]] ||
        fail "$name: the rejected files were not kept aside"
    ((failures > before)) || echo "ok  $name"
}

# The files of ffmpeg's newest version, as apt names them, each replaced by other bytes.
mkdir "$work/replaced"
for file in $(apt-get source --print-uris -qq "ffmpeg=$ffmpeg_version" | awk '{ print $2 }'); do
    echo "not the real $file" >"$work/replaced/$file"
done
expect_refused "every file replaced" "$work/replaced" ffmpeg_

x264_dsc=$(cd "$real_sources" 2>/dev/null && ls x264_*.dsc 2>/dev/null | tail -n 1) || true
if [[ -n $x264_dsc ]]; then
    mkdir "$work/one-byte"
    cp "$real_sources"/*.dsc "$real_sources"/*.tar.* "$work/one-byte/"
    archive=$(cd "$work/one-byte" && ls x264_*.orig.tar.* | head -n 1)
    # Flip the last byte of the archive.
    size=$(stat -c %s "$work/one-byte/$archive")
    last=$(tail -c 1 "$work/one-byte/$archive" | od -An -tu1 | tr -d ' ')
    printf "\\$(printf '%03o' $(((last + 1) % 256)))" |
        dd of="$work/one-byte/$archive" bs=1 seek=$((size - 1)) conv=notrunc status=none
    expect_refused "one byte of an archive changed" "$work/one-byte" "$archive"
else
    echo "skip one byte of an archive changed: no Debian source packages in $real_sources"
fi

# expect_one_line <case> <text the line must hold> <environment...>: the run stops with one line
# that says why (besides warnings about versions passed over).
expect_one_line() {
    local name=$1 text=$2 before=$failures said
    shift 2
    if run_stage "$name" "$@"; then
        fail "$name: the run went on"
        return
    fi
    said=$(grep -v '^stage-ffmpeg: WARNING: ' "$work/$name.log" || true)
    [[ $(wc -l <<<"$said") -eq 1 ]] && grep -qF "$text" <<<"$said" ||
        fail "$name: wanted one line saying '$text', got: $(cat "$work/$name.log")"
    nothing_done "$name"
    ((failures > before)) || echo "ok  $name"
}

expect_one_line "a version the archive does not serve" \
    "Debian no longer serves ffmpeg 7:5.1.0-0+deb12u0" \
    QUILL_ENCODER_SOURCES="ffmpeg=7:5.1.0-0+deb12u0"
expect_one_line "an unknown package" \
    "'gstreamer=1.0' names no source package" \
    QUILL_ENCODER_SOURCES="ffmpeg=$ffmpeg_version,gstreamer=1.0"
if [[ -n $x264_dsc ]]; then
    expect_one_line "files other than those of the build asked for" \
        "the source files are not the ones asked for" \
        QUILL_DEBIAN_SOURCES="$real_sources" \
        QUILL_ENCODER_SOURCES="5.1.9-quillmere+ffmpeg=$ffmpeg_version+sources=000000000000"
fi

((failures == 0)) || exit 1
echo "PASS"
