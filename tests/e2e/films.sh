#!/usr/bin/env bash
# The streams a viewer expects, through the real window with the real FFmpeg, as a German user
# (Wine takes the display language from LC_ALL): a film whose first and default sound is a
# director's commentary comes out with the film's sound; a DVB multiplex whose radio programme
# is listed first comes out with the TV programme's sound; a film with English sound (the
# default) and German sound comes out in English, and in German once "Prefer sound in my
# language when the file has it" is ticked; a file of sound alone ends its row with a clear
# error. Each sound is told by its level: the right one is loud (a tone near -24 dB), the
# wrong one 30 dB quieter.
#
#   films.sh <quilldrive.exe> <Quillmere.exe>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"
src="$E2E_WORK/Films"
mkdir -p "$src"

picture="-f lavfi -i testsrc2=size=320x240:rate=25:duration=2"
loud="-f lavfi -i sine=frequency=440:duration=2"
quiet="-f lavfi -i sine=frequency=1000:duration=2,volume=0.03"
# name | what the machine's FFmpeg is given
sources="
commentary first.mkv|$picture $quiet $loud -map 0:v -map 1:a -map 2:a -c:v libx264 -preset ultrafast -c:a aac -metadata:s:a:0 language=eng -metadata:s:a:0 title=Commentary -disposition:a:0 default+comment -metadata:s:a:1 language=eng -disposition:a:1 0
dvb multiplex.mpeg|$picture $quiet $loud -map 1:a -map 0:v -map 2:a -c:v mpeg2video -c:a mp2 -program title=Radio:program_num=1:st=0 -program title=TV:program_num=2:st=1:st=2 -f mpegts
two languages.mkv|$picture $loud $quiet -map 0:v -map 1:a -map 2:a -c:v libx264 -preset ultrafast -c:a aac -metadata:s:a:0 language=eng -disposition:a:0 default -metadata:s:a:1 language=ger -disposition:a:1 0
song.mp4|$loud -c:a aac
"
names=()
while IFS='|' read -r name command; do
    [[ -n $name ]] || continue
    names+=("$name")
    # shellcheck disable=SC2086 # the table's commands are words
    ffmpeg -nostdin -loglevel error -y $command "$src/$name" || fail "ffmpeg could not make $name"
done <<<"$sources"
mean_volume() { # <output>: the mean volume of its sound, in dB
    ffmpeg -nostdin -i "$1" -af volumedetect -vn -f null - 2>&1 |
        sed -n 's/.*mean_volume: \(-*[0-9.]*\) dB/\1/p'
}
expect_loud() { # <output> <what>
    local volume
    volume=$(mean_volume "$1")
    [[ -n $volume ]] || fail "$2: no sound in $1"
    awk -v v="$volume" 'BEGIN { exit !(v > -32) }' || fail "$2: the sound is the quiet one ($volume dB)"
    note "$2: $volume dB"
}

# batch <output folder> <name>...: converts the files with the PAL preset and prints the rows.
batch() {
    local out=$1
    shift
    mkdir -p "$out"
    drive_ok click "Clear All"
    drive_ok add-files "$(win_path "$src")" "$@" >/dev/null
    drive_ok type "$(win_path "$out")" -- pick 2 >/dev/null
    drive_ok click Convert -- wait-idle 600000
    rows | cut -f3,5
}

drive_ok reg clear
# Only the program is German: the tools that read numbers here keep their own locale.
LC_ALL=de_DE.UTF-8 app_start
list=$(batch "$E2E_WORK/Out" "${names[@]}")
printf '%s\n' "$list"
expect_eq "statuses" "$(cut -f2 <<<"$list" | tr '\n' '|')" \
    "Converted|Converted|Converted|Error: This file holds no picture to convert|"
[[ ! -e "$E2E_WORK/Out/Converted-song.mp4" ]] || fail "an output for the file with no picture"
expect_loud "$E2E_WORK/Out/Converted-commentary first.mp4" "the film, not its commentary"
expect_loud "$E2E_WORK/Out/Converted-dvb multiplex.mp4" "the TV programme's sound"
expect_loud "$E2E_WORK/Out/Converted-two languages.mp4" "the default English sound"

# The German user asks for sound in German: the quiet German track, and no longer the English.
drive_ok setting "Prefer sound in my language when the file has it" on
[[ $(reg_data 'HKCU\Software\Orbelund\Quillmere' CheckBox4) == 0x1 ]] ||
    fail "the option is not stored as CheckBox4"
batch "$E2E_WORK/German" "two languages.mkv"
volume=$(mean_volume "$E2E_WORK/German/Converted-two languages.mp4")
awk -v v="$volume" 'BEGIN { exit !(v < -40) }' || fail "not the German sound: $volume dB"
note "the German sound: $volume dB"
drive_ok reg clear
app_close
echo "PASS: films"
