#!/usr/bin/env bash
# scripts/setup.sh's source-list step, run in a scratch root on the source lists a Debian 12
# machine may have: the classic sources.list, the deb822 debian.sources of a new install, both
# at once, entries that already have their deb-src, and other archives. apt itself then reads
# the result (--print-uris update, nothing is downloaded): it must name no error and no entry
# source configured twice, and fetch the Sources of exactly the suites and components of Debian's deb
# entries. A second run must change nothing.
#
#   setup_sources_test.sh <repo-root>
set -euo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quill-setup-sources.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

key=/usr/share/keyrings/debian-archive-keyring.gpg
debian_sources="Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: $key

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: $key"

# The scratch root of a case: "<file>" then its text, for each file.
make_root() {
    local dir=$1
    shift
    mkdir -p "$dir/etc/apt/sources.list.d" "$dir/lists/partial"
    while (($#)); do
        printf '%s\n' "$2" >"$dir/etc/apt/$1"
        shift 2
    done
}

# What apt would fetch for the root: "<kind> <dists path>" lines, kind source or binary.
apt_targets() {
    apt-get -o Dir::Etc="$1/etc/apt" -o Dir::State::Lists="$1/lists" -o Debug::NoLocking=1 \
        -o APT::Architecture=amd64 -o APT::Architectures::=amd64 --print-uris update 2>&1
}

# check <case> <sources wanted, as "<uri>/dists/<suite>/<component>" words> <files...>
check() {
    local name=$1 wanted=$2 dir=$work/${1// /-} output got before=$failures snapshot
    shift 2
    make_root "$dir" "$@"
    if ! output=$(QUILL_APT_ROOT=$dir bash "$root/scripts/setup.sh" --source-lists 2>&1); then
        fail "$name: setup.sh failed: $output"
        return
    fi
    snapshot=$(cd "$dir/etc/apt" && find . -type f | sort | xargs cat)
    output=$(apt_targets "$dir")
    # (Only the deb-src entries are ours: a case may name a deb entry twice on purpose.)
    if grep -E '^E:|^W:.*Target Sources' <<<"$output" >&2; then
        fail "$name: apt complains about the source lists"
    fi
    got=$(sed -nE "s|^'([^']*)/([^/]+)/source/Sources[^']*'.*|\1/\2|p" <<<"$output" | sort)
    wanted=$(tr ' ' '\n' <<<"$wanted" | sed '/^$/d' | sort)
    [[ $got == "$wanted" ]] ||
        fail "$name: apt would fetch the sources of
$got
    wanted
$wanted"
    output=$(QUILL_APT_ROOT=$dir bash "$root/scripts/setup.sh" --source-lists 2>&1)
    [[ -z $output && $snapshot == "$(cd "$dir/etc/apt" && find . -type f | sort | xargs cat)" ]] ||
        fail "$name: a second run changed something: $output"
    ((failures > before)) || echo "ok  $name"
}

d=http://deb.debian.org/debian/dists
s=http://deb.debian.org/debian-security/dists

check "deb822 as a new install has it" \
    "$d/bookworm/main $d/bookworm-updates/main $s/bookworm-security/main" \
    sources.list.d/debian.sources "$debian_sources"

check "classic sources.list with options, another archive and a commented deb-src" \
    "$d/bookworm/main $d/bookworm/contrib $d/bookworm-updates/main http://security.debian.org/debian-security/dists/bookworm-security/main" \
    sources.list "deb http://deb.debian.org/debian/ bookworm main contrib
deb [arch=amd64 signed-by=$key] http://security.debian.org/debian-security bookworm-security main
deb http://deb.debian.org/debian bookworm-updates main # a comment
# deb-src http://deb.debian.org/debian bookworm main
deb [signed-by=/usr/share/keyrings/example.gpg] https://apt.example.com/repo stable main"

check "classic entries that partly have their deb-src already" \
    "$d/bookworm/main $d/bookworm/contrib" \
    sources.list "deb http://deb.debian.org/debian bookworm main contrib
deb-src http://deb.debian.org/debian bookworm main"

check "both formats naming the same archive" \
    "$d/bookworm/main $d/bookworm-updates/main $s/bookworm-security/main" \
    sources.list "deb [signed-by=$key] http://deb.debian.org/debian bookworm main" \
    sources.list.d/debian.sources "$debian_sources"

check "deb822 stanzas with deb-src of their own, disabled, or of another archive" \
    "$d/bookworm/main $d/bookworm/non-free-firmware" \
    sources.list.d/debian.sources "Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: $key

# a stanza that is off
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Enabled: no
Signed-By: $key

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: non-free-firmware
Signed-By: $key" \
    sources.list.d/other.sources "Types: deb
URIs: https://apt.example.com/repo
Suites: stable
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZLxExampleKeyNotReal
 -----END PGP PUBLIC KEY BLOCK-----"

check "the twin an earlier set-up wrote" \
    "$d/bookworm/main $d/bookworm-updates/main $s/bookworm-security/main" \
    sources.list.d/debian.sources "$debian_sources" \
    sources.list.d/debian-src.sources "${debian_sources//Types: deb/Types: deb-src}"

((failures == 0)) || exit 1
echo "PASS"
