#!/usr/bin/env bash
# Our FFmpeg build against the one the packages carried before (the npm snapshot
# @ffmpeg-installer/win32-x64@4.1.0, FFmpeg N-92722 of December 2018), under Wine: both
# convert the same 20-second 720p clip with preset 2, in interleaved pairs (the order
# alternating from pair to pair), and the script prints the median wall and CPU time of each
# and their ratios, then the sizes of both executables and of both 64-bit packages. The old
# package's size is that of our package with the snapshot in place of our FFmpeg.
#
#   bench/encoder/encoder-bench.sh [build-dir] [pairs]      defaults: build/win64, 5
#
# The build dir must hold the staged encoder (app/ffmpeg/ffmpeg.exe) and the package
# (build the target package_zip). The snapshot is fetched with npm pack only here, kept in
# the cache and checked against bench/encoder/SHA256SUMS before every use.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
pairs=${2:-5}
cache=${QUILL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere}

die() {
    echo "encoder-bench: $*" >&2
    exit 1
}

ours=$build/app/ffmpeg/ffmpeg.exe
[[ -f $ours ]] || die "no staged encoder at $ours (build the win64 preset first)"
package=$(ls "$build"/Quillmere-*-win64.zip 2>/dev/null | head -n 1)
[[ -f $package ]] || die "no package in $build (build the target package_zip first)"

# The snapshot, checked as the build once checked it.
tarball=ffmpeg-installer-win32-x64-4.1.0.tgz
expected=$(awk -v name="$tarball" '$2 == name { print $1 }' "$here/SHA256SUMS")
mkdir -p "$cache"
if [[ ! -f $cache/$tarball ]]; then
    if ! command -v npm >/dev/null; then
        echo "encoder-bench: installing npm to fetch the snapshot" >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null
    fi
    download=$(mktemp -d "$cache/.npm.XXXXXX")
    npm pack --silent --ignore-scripts --pack-destination "$download" \
        @ffmpeg-installer/win32-x64@4.1.0 >/dev/null
    mv "$download/$tarball" "$cache/$tarball.download"
    rm -rf "$download"
    mv "$cache/$tarball.download" "$cache/$tarball"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quill-encoder-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$cache/$tarball" "$work/snapshot.tgz"
actual=$(sha256sum "$work/snapshot.tgz" | cut -d' ' -f1)
[[ $actual == "$expected" ]] || die "the snapshot's SHA-256 is $actual, not $expected"
tar -xzf "$work/snapshot.tgz" -C "$work" package/ffmpeg.exe
snapshot=$work/package/ffmpeg.exe

export QUILL_BUILD_DIR=$build
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

clip=$work/clip.avi
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30:duration=20 \
    -f lavfi -i sine=frequency=440:sample_rate=44100:duration=20 \
    -c:v mpeg4 -q:v 4 -c:a libmp3lame -ac 2 "$clip"

# Preset 2 as Quillmere handed it to FFmpeg before the picture was fitted into the frame: the
# two builds are compared with the arguments their figures were taken with.
preset=(-y -strict experimental -i "$(winepath -w "$clip")" -map 0:0 -map 0:1 -ss 0.00
    -vcodec libx264 -preset faster -profile:v main -level 31 -pix_fmt yuv420p -b-pyramid 1
    -wpredp 1 -mixed-refs 1 -me_method umh -partitions +parti4x4+partp8x8+partb8x8 -bf 3
    -refs 2 -trellis 2 -subq 7 -me_range 16 -qscale 5 -keyint_min 25 -qcomp 0.6
    -r 25.000000 -s 720x576 -b:v 1500000 -aspect 4:3 -acodec aac -b:a 128000 -ar 44100 -ac 2
    -f mp4 -async 1 -threads 0)

# run <exe> <name> <pair>: one conversion; appends "<wall s> <cpu s>" to $work/<name>.times.
run() {
    local out=$work/$2-$3.mp4 start end
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S' -o "$work/time" "$WINE" "$1" -loglevel error "${preset[@]}" \
        "$(winepath -w "$out")" </dev/null >"$work/$2.log" 2>&1 ||
        die "$2 failed: $(tail -n 5 "$work/$2.log")"
    end=$(date +%s.%N)
    [[ -s $out ]] || die "$2 wrote no output"
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(awk '{ print $1 + $2 }' "$work/time")" \
        >>"$work/$2.times"
    rm -f "$out"
}

# One untimed run each, so that both start from a warm file cache and a running Wine server.
run "$ours" ours 0
run "$snapshot" snapshot 0
: >"$work/ours.times"
: >"$work/snapshot.times"
for pair in $(seq 1 "$pairs"); do
    if ((pair % 2)); then
        run "$ours" ours "$pair"
        run "$snapshot" snapshot "$pair"
    else
        run "$snapshot" snapshot "$pair"
        run "$ours" ours "$pair"
    fi
done

median() { # <file> <column>
    cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
wall_ours=$(median "$work/ours.times" 1)
wall_snap=$(median "$work/snapshot.times" 1)
cpu_ours=$(median "$work/ours.times" 2)
cpu_snap=$(median "$work/snapshot.times" 2)

# The old package: ours with the snapshot as ffmpeg\ffmpeg.exe, zipped the same way.
mkdir "$work/old"
unzip -q "$package" -d "$work/old"
cp "$snapshot" "$work/old"/*/ffmpeg/ffmpeg.exe
(cd "$work/old" && zip -q -r -X "$work/old.zip" .)

mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "Preset 2, 20 s 1280x720 MPEG-4/MP3 clip to 720x576 H.264/AAC, $pairs interleaved pairs (medians):"
printf '  wall  ours %6.2f s   snapshot %6.2f s   snapshot/ours %s\n' "$wall_ours" "$wall_snap" \
    "$(ratio "$wall_snap" "$wall_ours")"
printf '  CPU   ours %6.2f s   snapshot %6.2f s   snapshot/ours %s\n' "$cpu_ours" "$cpu_snap" \
    "$(ratio "$cpu_snap" "$cpu_ours")"
echo "  every run, ours (wall CPU):     $(tr '\n' ';' <"$work/ours.times")"
echo "  every run, snapshot (wall CPU): $(tr '\n' ';' <"$work/snapshot.times")"
echo "Sizes:"
echo "  ffmpeg.exe  ours $(mb "$ours")   snapshot $(mb "$snapshot")   ours/snapshot $(ratio "$(stat -c %s "$ours")" "$(stat -c %s "$snapshot")")"
echo "  win64 package  ours $(mb "$package")   with the snapshot $(mb "$work/old.zip")   ours/old $(ratio "$(stat -c %s "$package")" "$(stat -c %s "$work/old.zip")")"
