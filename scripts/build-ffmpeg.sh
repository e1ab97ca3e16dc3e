#!/usr/bin/env bash
# Builds the Windows FFmpeg that Quillmere runs, from Debian 12's source packages of FFmpeg,
# x264 and zlib, with MinGW-w64. This file is the whole recipe: the configure lines below decide
# what the encoder contains, and scripts/stage-ffmpeg.sh keys its cache by this file's content.
#
#   scripts/build-ffmpeg.sh <x86_64|i686> <source-dir> <out-dir>
#
# <source-dir> holds the checked .dsc files and their archives (scripts/encoder.sh fetches
# and checks them). dpkg-source unpacks them and applies Debian's patches. <out-dir> must not
# exist; it receives bin/ffmpeg.exe and configure.txt (the configure lines used).
#
# Output side: only what the presets use (libx264 at 8 bits, the native aac encoder, the mp4
# muxer, the filters FFmpeg's command line inserts for scaling, frame rate, trimming, rotated
# inputs and -async). Input side: every decoder, demuxer and parser, reading local files only.
set -euo pipefail

die() {
    echo "build-ffmpeg: $*" >&2
    exit 1
}

[[ $# -eq 3 ]] || die "usage: build-ffmpeg.sh <x86_64|i686> <source-dir> <out-dir>"
arch=$1
src=$(cd "$2" && pwd)
out=$3
case $arch in
x86_64 | i686) ;;
*) die "unknown architecture '$arch' (expected x86_64 or i686)" ;;
esac
[[ ! -e $out ]] || die "$out exists already"
host=$arch-w64-mingw32
jobs=${QUILL_BUILD_JOBS:-2}

ffmpeg_dsc=ffmpeg_5.1.9-0+deb12u1.dsc
x264_dsc=x264_0.164.3095+gitbaee400-3.dsc
zlib_dsc=zlib_1.2.13.dfsg-1.dsc

x264_options=(
    --host="$host" --cross-prefix="$host-"
    --enable-static --disable-cli --bit-depth=8 --chroma-format=420
    --disable-opencl --disable-avs --disable-swscale --disable-lavf --disable-ffms
    --disable-gpac --disable-lsmash
)

# zlib: the library only (no minizip), static.
zlib_options=(--static)

# No --prefix: FFmpeg is never installed (ffmpeg.exe is taken from its build tree), and the
# default keeps the build machine's folders out of the configure line that -version prints.
ffmpeg_options=(
    --enable-cross-compile --target-os=mingw32 --arch="$arch" --cross-prefix="$host-"
    --pkg-config=pkg-config --pkg-config-flags=--static --extra-ldflags=-static
    --extra-version=quillmere
    --enable-gpl --enable-libx264
    # zlib for the inputs that need it: PNG, TSCC, ZMBV and Flash Screen Video frames,
    # compressed QuickTime headers and Matroska tracks.
    --enable-zlib
    # Nothing from the build machine, no network, devices or hardware; threads stay on.
    --disable-autodetect --enable-w32threads
    --disable-network --disable-devices --disable-avdevice --disable-hwaccels
    --disable-postproc --disable-doc --disable-debug --disable-ffprobe --disable-ffplay
    --disable-protocols --enable-protocol=file,pipe
    # Output side: what the presets ask for.
    --disable-encoders --enable-encoder=libx264,aac
    --disable-muxers --enable-muxer=mp4
    --disable-bsfs
    --disable-filters
    --enable-filter=buffer,buffersink,abuffer,abuffersink,null,anull,format,aformat
    --enable-filter=scale,aresample,fps,trim,atrim,setpts,asetpts
    --enable-filter=transpose,hflip,vflip,rotate
    # Input side: every decoder, demuxer and parser stays enabled (FFmpeg's default).
)

mkdir -p "$out.partial"
work=$(cd "$out.partial" && pwd)
prefix=$work/prefix

echo "build-ffmpeg: unpacking the sources for $arch" >&2
(cd "$work" && dpkg-source --require-strong-checksums -x "$src/$x264_dsc" x264 >&2)
(cd "$work" && dpkg-source --require-strong-checksums -x "$src/$ffmpeg_dsc" ffmpeg >&2)
(cd "$work" && dpkg-source --require-strong-checksums -x "$src/$zlib_dsc" zlib >&2)

echo "build-ffmpeg: building zlib for $arch" >&2
(cd "$work/zlib" && CHOST=$host ./configure --prefix="$prefix" "${zlib_options[@]}" >&2 &&
    make -j"$jobs" libz.a >&2 && make install-libs >&2 &&
    mkdir -p "$prefix/include" && cp zlib.h zconf.h "$prefix/include/")

echo "build-ffmpeg: building x264 for $arch" >&2
(cd "$work/x264" && ./configure --prefix="$prefix" "${x264_options[@]}" >&2 &&
    make -j"$jobs" >&2 && make install-lib-static >&2)

echo "build-ffmpeg: building FFmpeg for $arch" >&2
(cd "$work/ffmpeg" &&
    PKG_CONFIG_PATH=$prefix/lib/pkgconfig PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig \
        ./configure "${ffmpeg_options[@]}" >&2 &&
    make -j"$jobs" >&2)

mkdir -p "$work/result/bin"
cp "$work/ffmpeg/ffmpeg.exe" "$work/result/bin/ffmpeg.exe"
{
    echo "# x264 (from $x264_dsc)"
    printf '%q ' ./configure "${x264_options[@]}"
    echo
    echo "# zlib (from $zlib_dsc)"
    printf '%q ' CHOST="$host" ./configure "${zlib_options[@]}"
    echo
    echo "# FFmpeg (from $ffmpeg_dsc)"
    printf '%q ' ./configure "${ffmpeg_options[@]}"
    echo
} >"$work/result/configure.txt"
mv "$work/result" "$out"
rm -rf "$work"
echo "build-ffmpeg: built $out/bin/ffmpeg.exe" >&2
