#!/usr/bin/env bash
# Unpacks a portable package as a user would, for the end-to-end scenarios to drive the
# program in it: the ZIP's one top folder lands in <dest> (emptied first). A package older
# than the build's own program is refused: it would test yesterday's program.
#   unpack-package.sh <package.zip> <dest> <the build's Quillmere.exe>
set -euo pipefail

zip_file=$1
dest=$2
built_program=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -n $zip_file && $zip_file == *.zip ]] ||
    fail "this build has no package to unpack (its target package_zip lacks something it needs)"
[[ -f $zip_file ]] || fail "no package at $zip_file: build the target package_zip first"
[[ ! $built_program -nt $zip_file ]] ||
    fail "the package is older than the build's program: build the target package_zip again"
rm -rf "$dest"
mkdir -p "$dest"
unzip -q "$zip_file" -d "$dest" || fail "unzip could not unpack $zip_file"
mapfile -t programs < <(find "$dest" -mindepth 2 -maxdepth 2 -name Quillmere.exe)
((${#programs[@]} == 1)) || fail "the package holds ${#programs[@]} Quillmere.exe in a top folder, not 1"
echo "unpacked $(basename "$zip_file"): $(find "$dest" -type f | wc -l) files, program at ${programs[0]}"
