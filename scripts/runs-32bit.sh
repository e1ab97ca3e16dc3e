#!/usr/bin/env bash
# Says whether this machine runs 32-bit x86 programs, as Wine's 32-bit loader (and with it
# every 32-bit Windows program) needs: a tiny 32-bit Linux program is assembled and started.
#   exit 0  it ran: the 32-bit suite must run
#   exit 1  the kernel refused it: the reason is on standard output
#   exit 2  no probe could be made or it ended oddly (said on standard error): nothing is
#           proven, so the caller runs the 32-bit suite, which then shows what is wrong
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/quill-runs-32bit.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The probe does nothing but end with exit code 32 through the 32-bit system call gate.
cat >"$work/probe.s" <<'ASM'
    .globl _start
_start:
    movl $1, %eax
    movl $32, %ebx
    int $0x80
ASM
if ! as --32 -o "$work/probe.o" "$work/probe.s" 2>"$work/why" ||
    ! ld -m elf_i386 -o "$work/probe" "$work/probe.o" 2>>"$work/why"; then
    echo "runs-32bit: cannot make the 32-bit probe: $(head -n 1 "$work/why")" >&2
    exit 2
fi

"$work/probe" 2>"$work/why"
status=$?
case $status in
32) exit 0 ;;
126)
    # The shell's words for the refused start name the cause ("Exec format error").
    why=$(sed -n 's/.*: //p' "$work/why" | head -n 1)
    echo "the kernel does not start 32-bit programs (${why:-refused}); kernel $(uname -r)"
    exit 1
    ;;
*)
    echo "runs-32bit: the 32-bit probe ended with code $status instead of 32" >&2
    exit 2
    ;;
esac
