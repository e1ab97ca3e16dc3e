#!/usr/bin/env bash
# One real conversion through the front-end: Debian's FFmpeg makes a short MPEG-4/MP3 clip in
# AVI, encoder_preset_run.exe converts it under Wine with the "Xbox PAL TV" preset through the
# front-end and the bundled FFmpeg, and ffprobe checks the MP4.
#
#   encoder_real_run.sh <source dir> <encoder_preset_run.exe> <staged real encoder>
set -euo pipefail

source_dir=$1
driver=$2
real_encoder=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -f $real_encoder ]] || fail "the bundled FFmpeg is not staged at $real_encoder"
work=$(mktemp -d "${TMPDIR:-/tmp}/quill-real-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A Unix path as Windows programs under Wine see it.
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

source="$work/my clip.avi"
dest="$work/Converted-my clip.mp4"
log="$work/conversion output.txt"
ffmpeg -loglevel error -f lavfi -i testsrc=size=320x240:rate=30:duration=2 \
    -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 \
    -c:v mpeg4 -c:a libmp3lame -ac 1 "$source"

status=0
bash "$source_dir/scripts/wine-run.sh" "$driver" "$(windows_path "$source")" \
    "$(windows_path "$dest")" "$(windows_path "$log")" || status=$?
if [[ $status -ne 0 ]]; then
    [[ -f $log ]] && tail -n 20 "$log" >&2
    fail "the conversion ended with exit code $status"
fi
grep -q "Duration: " "$log" || fail "the log holds no Duration: line"
if grep -q "Unknown encoder" "$log"; then
    fail "the log still names an unknown encoder"
fi
[[ -s $dest ]] || fail "no output file"

probe() {
    ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=noprint_wrappers=1 "$dest"
}
expect() {
    local what=$1 got=$2 want=$3
    [[ $got == "$want" ]] || fail "$what: got '$got', want '$want'"
}
format=$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 "$dest")
[[ $format == *mp4* ]] || fail "container: got '$format', want MP4"
video=$(probe v:0 stream=codec_name,profile,width,height,pix_fmt,r_frame_rate,display_aspect_ratio)
audio=$(probe a:0 stream=codec_name,profile,sample_rate,channels)
echo "$video"
echo "$audio"
expect "video codec" "$(grep '^codec_name=' <<<"$video")" codec_name=h264
expect "video profile" "$(grep '^profile=' <<<"$video")" profile=Main
expect "frame width" "$(grep '^width=' <<<"$video")" width=720
expect "frame height" "$(grep '^height=' <<<"$video")" height=576
expect "pixel format" "$(grep '^pix_fmt=' <<<"$video")" pix_fmt=yuv420p
expect "frame rate" "$(grep '^r_frame_rate=' <<<"$video")" r_frame_rate=25/1
expect "display aspect" "$(grep '^display_aspect_ratio=' <<<"$video")" display_aspect_ratio=4:3
expect "audio codec" "$(grep '^codec_name=' <<<"$audio")" codec_name=aac
expect "audio profile" "$(grep '^profile=' <<<"$audio")" profile=LC
expect "sample rate" "$(grep '^sample_rate=' <<<"$audio")" sample_rate=44100
expect "channels" "$(grep '^channels=' <<<"$audio")" channels=2
echo "PASS: preset 2 through the front-end made an H.264/AAC MP4"
