#!/usr/bin/env bash
# The source packages that scripts/stage-ffmpeg.sh asks apt-get for are the files
# third_party/ffmpeg/SHA256SUMS pins, each with its pinned SHA-256: a version apt cannot find
# (a missing epoch, a version gone from the archive) or a pin that is not what Debian serves
# would otherwise show only on a machine whose cache is empty. apt answers from its lists,
# which scripts/setup.sh fetches with the deb-src entries; nothing is downloaded.
#
#   stage_ffmpeg_sources_test.sh <repo-root>
set -euo pipefail
root=$(cd "$1" && pwd)

line=$(grep -E '^packages=\(' "$root/scripts/stage-ffmpeg.sh") ||
    { echo "FAIL: no packages=(...) line in stage-ffmpeg.sh" >&2; exit 1; }
read -r -a packages <<<"$(sed -E 's/^packages=\((.*)\)$/\1/' <<<"$line")"

if ! uris=$(apt-get source --print-uris -qq "${packages[@]}" 2>&1); then
    echo "FAIL: apt-get source cannot find ${packages[*]}: $uris" >&2
    exit 1
fi
# "'<uri>' <name> <size> SHA256:<sum>" lines, as "<sum>  <name>".
served=$(awk '$4 ~ /^SHA256:/ { sub(/^SHA256:/, "", $4); print $4 "  " $2 }' <<<"$uris" | sort)
pinned=$(awk '$1 ~ /^[0-9a-f]+$/ && length($1) == 64 && NF == 2 { print $1 "  " $2 }' \
    "$root/third_party/ffmpeg/SHA256SUMS" | sort)
if [[ $served != "$pinned" ]]; then
    echo "FAIL: what apt-get source would fetch differs from the pins:" >&2
    diff <(echo "$pinned") <(echo "$served") >&2 || true
    exit 1
fi
echo "PASS: ${packages[*]} are the $(wc -l <<<"$pinned") pinned files"
