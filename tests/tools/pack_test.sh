#!/usr/bin/env bash
# renv-pack end to end: a program behind the marker of a foreign file (random bytes, as an
# executable for another system looks to us) becomes stub + marker + image, mode 0755, and runs
# with every argument passed on unchanged, --help included; a program packed by renv-asm comes out
# the same; a file without a marker or with a malformed image is refused and nothing is written.
#   pack_test.sh RENV_PACK RENV_ASM RENV PRINT_ARGS.asm SCRATCH_DIR
set -euo pipefail
pack=$1 asm=$2 renv=$3 program=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

"$asm" "$program" -o args.img --image-only
"$asm" "$program" -o args_native --stub "$renv"

# Foreign: random bytes that hold no marker, the marker, the image, and trailing junk the runtime
# ignores (and renv-pack leaves out).
head -c 100000 /dev/urandom > foreign_stub
if grep -q 'Q2XBW8j' foreign_stub; then fail "random stub happens to hold the marker; run again"; fi
{ cat foreign_stub; printf 'Q2XBW8j'; cat args.img; printf 'TRAILING'; } > foreign.exe
"$pack" foreign.exe -o packed --stub "$renv"
[[ $(stat -c %a packed) == 755 ]] || fail "mode $(stat -c %a packed)"
{ cat "$renv"; printf 'Q2XBW8j'; cat args.img; } | cmp - packed || fail "packed layout"
./packed --help --version "two words" "" -o > out.txt || fail "packed program failed: $(cat out.txt)"
printf -- '--help\n--version\ntwo words\n\n-o\ncount 5\n' | cmp - out.txt || fail "arguments: $(cat out.txt)"

# One of ours, packed again with the same stub: the same bytes.
"$pack" args_native -o repacked --stub "$renv"
cmp args_native repacked || fail "repacking changed the program"
# The default stub is the renv beside renv-pack.
"$pack" args_native -o repacked_default
cmp args_native repacked_default || fail "default stub is not $renv"

refused() {  # refused NAME EXPECTED_MESSAGE_PART
  local status=0
  echo previous > "$1.out"
  "$pack" "$1" -o "$1.out" --stub "$renv" 2> "$1.err" || status=$?
  [[ $status == 1 ]] || fail "$1: status $status"
  grep -qF "$2" "$1.err" || fail "$1: message $(cat "$1.err")"
  [[ $(cat "$1.out") == previous ]] || fail "$1: output written"
}
cp foreign_stub no_marker
refused no_marker "carries no program image (no marker)"
# A string whose length runs past the end of the file, and one with a negative length.
{ cat foreign_stub; printf 'Q2XBW8j\0\0\0\0\0\0\0\0\0\1\0\0\0\377\0\0\0ab'; } > truncated
refused truncated "the program image is refused: Program image is truncated"
{ cat foreign_stub; printf 'Q2XBW8j\0\0\0\0\0\0\0\0\0\1\0\0\0\377\377\377\377'; } > malformed
refused malformed "the program image is refused: Program image is malformed"
refused missing_file "cannot open 'missing_file'"

"$pack" --help > help.txt && head -1 help.txt | grep -q '^usage: renv-pack ' || fail "--help"
[[ $("$pack" --version) =~ ^renv-pack\ [0-9]+\.[0-9]+ ]] || fail "--version"
status=0
"$pack" foreign.exe > /dev/null 2>&1 || status=$?
[[ $status == 1 ]] || fail "missing -o: status $status"
echo "pack ok"
