#!/usr/bin/env bash
# Installs what building, starting and testing Quillmere needs on Debian 12: the MinGW-w64
# cross compilers, clang and GoogleTest for the portable core, Wine (64-bit, and 32-bit for the
# 32-bit program) and a virtual X screen for the Windows program, the fonts Wine draws it with
# (Liberation Sans for the dialog fonts, Wine's own Marlett for the caption buttons), Debian's
# FFmpeg for test media, NSIS for the installer, and what building our own Windows FFmpeg from
# Debian's source packages takes (nasm, meson, ninja, pkg-config, dpkg-dev, make and deb-src
# entries for apt-get source).
#
#   bash scripts/setup.sh                  everything below, each step only if it is not done
#   bash scripts/setup.sh --source-lists   only the deb-src entries
#
# Every step can run again: it changes only what is missing. apt-get update runs whenever the
# source lists or the architectures changed since the last update that succeeded, so an update
# that failed (no network, say) is made at the next run. QUILL_APT_ROOT names another root
# folder for the source-list step (the tests use a scratch one); it is "/" by default.
set -euo pipefail

packages=(
    cmake ninja-build meson clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine64 wine wine32:i386 fonts-liberation fonts-wine xvfb xauth x11-utils imagemagick xdotool
    ffmpeg python3 zip unzip ca-certificates nsis
    nasm pkg-config dpkg-dev make xz-utils
    ccache # keeps compiled objects across builds and fresh clones (CMakeLists.txt)
    librsvg2-bin icoutils # scripts/make-art.sh renders the pictures with them
    fonts-dejavu-core     # the lettering of those pictures and of tests/e2e/shapes.sh's
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_root=${QUILL_APT_ROOT:-}
apt_root=${apt_root%/}
etc_apt=$apt_root/etc/apt
# The deb-src entries this script adds, in the format of the entries they twin.
twin_list=$etc_apt/sources.list.d/quillmere-src.list
twin_sources=$etc_apt/sources.list.d/quillmere-src.sources
# Written after each apt-get update that succeeded: what the lists were fetched for.
update_stamp=$apt_root/var/lib/quillmere/apt-update.stamp

# Writes <file> with the text on stdin (as root where needed), unless it holds that text.
write_root_file() {
    local file=$1 text
    text=$(cat)
    if [ -f "$file" ] && [ "$(cat "$file")" = "$text" ]; then
        return
    fi
    echo "Writing $file"
    $sudo mkdir -p "$(dirname "$file")"
    printf '%s\n' "$text" | $sudo tee "$file" >/dev/null
}

# ---- deb-src entries ------------------------------------------------------------------------
#
# Debian's source packages come from the same mirrors as its binary packages. Every deb entry
# of Debian's archive (a URI on debian.org, or a mirror path ending in /debian or
# /debian-security) gets a deb-src twin with the same URI, suite, components and options,
# unless an enabled deb-src entry already covers it. Both formats are read: the classic
# one-line entries of sources.list and sources.list.d/*.list, and the deb822 stanzas of
# sources.list.d/*.sources. Other archives are left alone: most serve no sources, and apt-get
# update would fail on them.

declare -A covered       # "<uri> <suite> <component>" of every enabled deb-src entry
declare -A twin_parts    # "<origin> <uri> <suite>" -> the components that lack a deb-src twin
declare -A origin_format # origin -> classic or deb822
declare -A origin_extra  # origin -> a classic entry's "[options]", or a stanza's other fields
twin_order=()

is_debian_archive() {
    [[ $1 =~ ^[a-z+]+://([^/]*\.)?debian\.org(/|$) || $1 =~ /debian(-security)?/?$ ]]
}

# Records one entry: <origin> <types> <uris> <suites> <components> (lists blank-separated).
note_entry() {
    local origin=$1 types=$2 uris=$3 suites=$4 components=$5 type uri suite component key
    for type in $types; do
        for uri in $uris; do
            uri=${uri%/}
            for suite in $suites; do
                # A flat repository ("suite/") has no components.
                for component in ${components:--}; do
                    if [ "$type" = deb-src ]; then
                        covered["$uri $suite $component"]=1
                    elif [ "$type" = deb ] && is_debian_archive "$uri"; then
                        key="$origin $uri $suite"
                        [ -n "${twin_parts[$key]+set}" ] || twin_order+=("$key")
                        twin_parts[$key]+=" $component"
                    fi
                done
            done
        done
    done
}

read_classic_file() {
    local file=$1 line type rest options uri suite components n=0
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}
        read -r type rest <<<"$line" || true
        case $type in deb | deb-src) ;; *) continue ;; esac
        options=""
        if [[ $rest == \[* ]]; then
            options="[${rest#[}"
            options="${options%%]*}]"
            rest=${rest#*]}
        fi
        read -r uri suite components <<<"$rest" || true
        [ -n "$suite" ] || continue
        n=$((n + 1))
        origin_format["$file:$n"]=classic
        origin_extra["$file:$n"]=$options
        note_entry "$file:$n" "$type" "$uri" "$suite" "$components"
    done <"$file"
}

read_deb822_file() {
    local file=$1 line field value n=0 last=""
    local types="" uris="" suites="" components="" enabled=yes extra=""
    end_stanza() {
        if [ -n "$types" ] && [ "$enabled" != no ]; then
            n=$((n + 1))
            origin_format["$file:$n"]=deb822
            origin_extra["$file:$n"]=$extra
            note_entry "$file:$n" "$types" "$uris" "$suites" "$components"
        fi
        types="" uris="" suites="" components="" enabled=yes extra="" last=""
    }
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
        '#'*) continue ;;
        '' | *[![:space:]]*) ;;
        *) line="" ;; # blanks only: a stanza ends
        esac
        if [ -z "$line" ]; then
            end_stanza
        elif [[ $line == [[:space:]]* ]]; then
            # A continuation line (a Signed-By key block, say) belongs to the field above it.
            [ "$last" != other ] || extra+=$'\n'"$line"
        else
            field=${line%%:*}
            value=${line#*:}
            case ${field,,} in
            types) types=$value last=types ;;
            uris) uris=$value last=uris ;;
            suites) suites=$value last=suites ;;
            components) components=$value last=components ;;
            enabled) enabled=$(echo "$value" | tr -d '[:space:]' | tr '[:upper:]' '[:lower:]') last=enabled ;;
            *)
                extra+=${extra:+$'\n'}$line
                last=other
                ;;
            esac
        fi
    done <"$file"
    end_stanza
}

# Adds the missing deb-src twins; removes this script's twin files when nothing is missing.
add_source_entries() {
    local file key origin uri suite component parts list_text="" sources_text=""
    for file in "$etc_apt/sources.list" "$etc_apt"/sources.list.d/*.list; do
        [ -f "$file" ] && [ "$file" != "$twin_list" ] && read_classic_file "$file"
    done
    for file in "$etc_apt"/sources.list.d/*.sources; do
        [ -f "$file" ] && [ "$file" != "$twin_sources" ] && read_deb822_file "$file"
    done
    for key in "${twin_order[@]}"; do
        read -r origin uri suite <<<"$key"
        parts=""
        for component in ${twin_parts[$key]}; do
            [ -n "${covered["$uri $suite $component"]+set}" ] || parts+=" $component"
        done
        [ -n "$parts" ] || continue
        [ "$parts" != " -" ] || parts=""
        if [ "${origin_format[$origin]}" = classic ]; then
            list_text+="deb-src ${origin_extra[$origin]:+${origin_extra[$origin]} }$uri $suite$parts"$'\n'
        else
            sources_text+=${sources_text:+$'\n'}"Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'
            [ -z "$parts" ] || sources_text+="Components:$parts"$'\n'
            [ -z "${origin_extra[$origin]}" ] || sources_text+="${origin_extra[$origin]}"$'\n'
        fi
        # Both formats could name the same archive: one twin is enough.
        for component in $parts; do covered["$uri $suite $component"]=1; done
        [ -n "$parts" ] || covered["$uri $suite -"]=1
    done
    local header="# deb-src twins of Debian's deb entries, for apt-get source (added by Quillmere's scripts/setup.sh)"
    if [ -n "$list_text" ]; then
        printf '%s\n%s' "$header" "$list_text" | write_root_file "$twin_list"
    elif [ -f "$twin_list" ]; then
        $sudo rm -f "$twin_list"
    fi
    if [ -n "$sources_text" ]; then
        printf '%s\n%s' "$header" "$sources_text" | write_root_file "$twin_sources"
    elif [ -f "$twin_sources" ]; then
        $sudo rm -f "$twin_sources"
    fi
}

add_source_entries
[ "${1:-}" != --source-lists ] || exit 0
[ -z "$apt_root" ] || { echo "setup: QUILL_APT_ROOT is for --source-lists only" >&2; exit 1; }

# ---- The 32-bit architecture, for wine32 ----------------------------------------------------

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture (for wine32)"
    $sudo dpkg --add-architecture i386
fi

# ---- apt-get update, and the packages -------------------------------------------------------

# What the package lists depend on: the source lists and the architectures.
lists_state() {
    {
        cat "$etc_apt/sources.list" "$etc_apt"/sources.list.d/*.list \
            "$etc_apt"/sources.list.d/*.sources 2>/dev/null || true
        dpkg --print-architecture
        dpkg --print-foreign-architectures
    } | sha256sum | cut -d' ' -f1
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
state=$(lists_state)
if [ "$(cat "$update_stamp" 2>/dev/null)" != "$state" ] || ((${#missing[@]})); then
    echo "Updating apt's package lists"
    # --error-on=any: a list that could not be fetched fails the update (and the stamp is not
    # written), where apt would otherwise warn and go on with the old lists.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq --error-on=any
    echo "$state" | write_root_file "$update_stamp" >/dev/null
fi
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
