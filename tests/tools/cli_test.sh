#!/usr/bin/env bash
# The command-line tools end to end: renv-asm writes an executable (stub + marker + image, mode
# 0755) or a bare image; renv-dis reads both; its text assembles back to the same bytes; errors
# give "file:line:column: message" and status 1 and write nothing.
#   cli_test.sh RENV_ASM RENV_DIS SCRATCH_DIR
set -euo pipefail
asm=$1 dis=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

printf '\177ELF fake stub without a marker\n' > stub
cat > prog.asm <<'ASM'
.file "prog"
.line 1
start: PUSH_S "Q2XBW8j inside a string, \x00 and all"
    SYS_N_N PLN, 1
    JMPT start
    END
ASM

"$asm" prog.asm -o prog --stub stub
"$asm" prog.asm -o prog.img --image-only
[[ $(stat -c %a prog) == 755 ]] || fail "executable mode is $(stat -c %a prog)"
# The executable is exactly stub + marker + image.
{ cat stub; printf 'Q2XBW8j'; cat prog.img; } | cmp - prog || fail "executable layout"

"$dis" prog > from_exe.asm
"$dis" prog.img > from_image.asm
cmp from_exe.asm from_image.asm || fail "executable and image disassemble differently"
# A bare image whose string holds the marker is still read as a bare image.
grep -q 'Q2XBW8j inside' from_image.asm || fail "string with the marker lost"
"$asm" from_image.asm -o again.img --image-only
cmp prog.img again.img || fail "dis -> asm round trip"

printf 'END\n  FOO r1\nJMP nowhere\n' > bad.asm
status=0
"$asm" bad.asm -o bad --stub stub 2> errors.txt || status=$?
[[ $status == 1 ]] || fail "status $status on errors"
printf "bad.asm:2:3: unknown mnemonic 'FOO'\nbad.asm:3:5: undefined label 'nowhere'\n" | cmp - errors.txt ||
  fail "error text: $(cat errors.txt)"
[[ ! -e bad ]] || fail "output written despite errors"

status=0
"$asm" prog.asm -o prog2 --stub prog 2> stub_error.txt || status=$?
[[ $status == 1 ]] && grep -q 'already contains a program image' stub_error.txt || fail "stub with an image accepted"

head -c 20 prog.img > cut.img
status=0
"$dis" cut.img > /dev/null 2> cut_error.txt || status=$?
[[ $status == 1 ]] && grep -q 'truncated image' cut_error.txt || fail "truncated image accepted"
echo "cli ok"
