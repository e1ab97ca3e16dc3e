#!/usr/bin/env bash
# scripts/runs-32bit.sh decides whether the test command leaves out the 32-bit suites, so it
# must agree with what the kernel does to a 32-bit program already on this machine, and it
# must not report a refusal it has not seen.
#   runs_32bit_test.sh <source dir>
set -uo pipefail
script="$1/scripts/runs-32bit.sh"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The verdict against a 32-bit program of Wine's (wine32:i386), when one is installed.
verdict=0
reason=$(bash "$script" 2>&1) || verdict=$?
echo "runs-32bit: exit $verdict${reason:+, $reason}"
witness=""
for candidate in /usr/lib/wine/wineserver32 /usr/lib/wine/wine; do
    # An ELF file of class 1 (32-bit).
    if [[ -x $candidate && $(od -An -tx1 -N5 "$candidate" | tr -d ' \n') == 7f454c4601 ]]; then
        witness=$candidate
        break
    fi
done
if [[ -n $witness ]]; then
    "$witness" --version >/dev/null 2>&1
    started=$?
    if ((started == 126)); then
        ((verdict == 1)) || fail "$witness is refused by the kernel, yet runs-32bit says $verdict"
        [[ $reason == *"does not start 32-bit programs"* ]] || fail "the refusal gives no reason: '$reason'"
    else
        ((verdict == 0)) || fail "$witness starts (exit $started), yet runs-32bit says $verdict: $reason"
    fi
else
    echo "no 32-bit program of Wine's here to compare with"
    ((verdict == 0 || verdict == 1)) || fail "runs-32bit could not decide: $reason"
fi

# Without an assembler no probe is made: nothing is proven, and that is not a refusal.
fake_bin=$(mktemp -d "${TMPDIR:-/tmp}/quill-runs-32bit-test.XXXXXX")
trap 'rm -rf "$fake_bin"' EXIT
printf '#!/bin/sh\necho "as: not here" >&2\nexit 1\n' >"$fake_bin/as"
chmod +x "$fake_bin/as"
verdict=0
reason=$(PATH="$fake_bin:$PATH" bash "$script" 2>&1) || verdict=$?
((verdict == 2)) || fail "with no working assembler runs-32bit says $verdict ($reason), not 2"
[[ $reason == *"cannot make the 32-bit probe"* ]] || fail "with no assembler it says '$reason'"

((failures == 0)) && echo "PASS: runs-32bit agrees with the kernel and never claims an unseen refusal"
exit $((failures != 0))
