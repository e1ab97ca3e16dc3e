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
# SIZE is empty, or WIDTHxHEIGHT), written as an 8-bit RGBA PNG without time
# stamps so that an unchanged source gives an identical file.
render() {
  local svg="$1" size="$2" out="$3"
  if [[ "$size" == *x* ]]; then
    rsvg-convert --width "${size%x*}" --height "${size#*x}" "$svg" -o "$work/raw.png"
  elif [[ -n "$size" ]]; then
    rsvg-convert --width "$size" --height "$size" "$svg" -o "$work/raw.png"
  else
    rsvg-convert "$svg" -o "$work/raw.png"
  fi
  convert "$work/raw.png" -strip -define png:exclude-chunks=date,time \
    -define png:color-type=6 -define png:bit-depth=8 "PNG32:$out"
}

render "$art/banner.svg" "" "$art/banner.png"
render "$art/like.svg" "" "$art/like.png"
# The window draws these at 1.5 and 2 times 96 dots per inch (sizes rounded).
render "$art/banner.svg" 1101x120 "$art/banner@1.5x.png"
render "$art/like.svg" 90x35 "$art/like@1.5x.png"
render "$art/banner.svg" 1468x160 "$art/banner@2x.png"
render "$art/like.svg" 120x46 "$art/like@2x.png"

# Window emblem: 48 px, and 72 and 96 px for 1.5 and 2 times 96 dots per inch.
for size in 48 72 96; do
  render "$art/emblem.svg" "$size" "$work/emblem-$size.png"
done
icotool --create --bit-depth=32 -o "$art/emblem.ico" \
  "$work/emblem-48.png" "$work/emblem-72.png" "$work/emblem-96.png"

# Application icon: the two small sizes have their own drawings, the larger
# ones are the 48 px drawing scaled. 16, 32 and 48 px at 1.5 and 2 times 96
# dots per inch are 24, 48, 72 and 32, 64, 96 px.
render "$art/emblem-16.svg" 16 "$work/app-16.png"
render "$art/emblem-24.svg" 24 "$work/app-24.png"
for size in 32 48 64 72 96; do
  render "$art/emblem.svg" "$size" "$work/app-$size.png"
done
icotool --create --bit-depth=32 -o "$art/app.ico" \
  "$work/app-16.png" "$work/app-24.png" "$work/app-32.png" \
  "$work/app-48.png" "$work/app-64.png" "$work/app-72.png" "$work/app-96.png"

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
for scaled in "banner@1.5x.png 1101x120" "like@1.5x.png 90x35" "banner@2x.png 1468x160" \
  "like@2x.png 120x46"; do
  expect "${scaled% *} size" "${scaled#* }" "$(identify -format '%wx%h' "$art/${scaled% *}")"
done
# icon_images ICO: its images as WIDTHxHEIGHT/BITS-PER-PIXEL, space-separated
icon_images() {
  icotool --list "$1" |
    sed 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2\/\3/' |
    paste -sd ' '
}
expect "emblem.ico images" "48x48/32 72x72/32 96x96/32" "$(icon_images "$art/emblem.ico")"
expect "app.ico images" "16x16/32 24x24/32 32x32/32 48x48/32 64x64/32 72x72/32 96x96/32" \
  "$(icon_images "$art/app.ico")"

echo "make-art: wrote banner, like (1x, 1.5x, 2x), emblem.ico and app.ico in $art"
