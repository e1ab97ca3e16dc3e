#!/usr/bin/env bash
# Regenerates the window pictures and the icons in resources/art from their
# SVG sources. The generated files are committed, so a build never runs this;
# run it after changing an SVG and commit the results.
#
# Needs: rsvg-convert (librsvg2-bin), convert (imagemagick), icotool (icoutils)
# and the DejaVu fonts (fonts-dejavu-core), on Debian:
#   apt-get install librsvg2-bin imagemagick icoutils fonts-dejavu-core
set -euo pipefail

art="$(cd "$(dirname "${BASH_SOURCE[0]}")/../resources/art" && pwd)"

for tool in rsvg-convert convert icotool fc-list; do
  command -v "$tool" >/dev/null || {
    echo "make-art: $tool not found (see the top of this script)" >&2
    exit 1
  }
done
# The banner and the like button set their text in DejaVu Sans Bold; a
# substitute font would silently change the lettering.
if ! fc-list 'DejaVu Sans:style=Bold' | grep -q .; then
  echo "make-art: DejaVu Sans Bold is not installed (fonts-dejavu-core)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# render SVG SIZE OUT: the SVG at SIZE x SIZE pixels (or its own size when
# SIZE is empty), written as an 8-bit RGBA PNG without time stamps so that
# an unchanged source gives an identical file.
render() {
  local svg="$1" size="$2" out="$3"
  if [[ -n "$size" ]]; then
    rsvg-convert --width "$size" --height "$size" "$svg" -o "$work/raw.png"
  else
    rsvg-convert "$svg" -o "$work/raw.png"
  fi
  convert "$work/raw.png" -strip -define png:exclude-chunks=date,time \
    -define png:color-type=6 -define png:bit-depth=8 "PNG32:$out"
}

render "$art/banner.svg" "" "$art/banner.png"
render "$art/like.svg" "" "$art/like.png"

# Window emblem: one 48 px image.
render "$art/emblem.svg" 48 "$work/emblem-48.png"
icotool --create --bit-depth=32 -o "$art/emblem.ico" "$work/emblem-48.png"

# Application icon: the two small sizes have their own drawings, the larger
# ones are the 48 px drawing scaled.
render "$art/emblem-16.svg" 16 "$work/app-16.png"
render "$art/emblem-24.svg" 24 "$work/app-24.png"
for size in 32 48 64; do
  render "$art/emblem.svg" "$size" "$work/app-$size.png"
done
icotool --create --bit-depth=32 -o "$art/app.ico" \
  "$work/app-16.png" "$work/app-24.png" "$work/app-32.png" \
  "$work/app-48.png" "$work/app-64.png"

# Check the results against what the window and the resource file expect.
expect() {
  local what="$1" wanted="$2" got="$3"
  if [[ "$got" != "$wanted" ]]; then
    echo "make-art: $what is '$got', expected '$wanted'" >&2
    exit 1
  fi
}
expect "banner.png size" "734x80" "$(identify -format '%wx%h' "$art/banner.png")"
expect "banner.png opacity" "1" "$(convert "$art/banner.png" -format '%[fx:minima.a]' info:)"
expect "like.png size" "60x23" "$(identify -format '%wx%h' "$art/like.png")"
expect "like.png corner opacity" "0" "$(convert "$art/like.png" -format '%[fx:p{0,0}.a]' info:)"
# icon_images ICO: its images as WIDTHxHEIGHT/BITS-PER-PIXEL, space-separated
icon_images() {
  icotool --list "$1" |
    sed 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2\/\3/' |
    paste -sd ' '
}
expect "emblem.ico images" "48x48/32" "$(icon_images "$art/emblem.ico")"
expect "app.ico images" "16x16/32 24x24/32 32x32/32 48x48/32 64x64/32" \
  "$(icon_images "$art/app.ico")"

echo "make-art: wrote banner.png, like.png, emblem.ico and app.ico in $art"
