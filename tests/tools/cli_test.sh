#!/usr/bin/env bash
# The command-line tools end to end: renv-asm writes an executable (stub + marker + image, mode
# 0755) or a bare image; renv-dis reads both; its text assembles back to the same bytes; errors
# give "file:line:column: message" and status 1 and write nothing; included files are found beside
# their includer and runtime errors name the source position; --help and --version.
#   cli_test.sh RENV_ASM RENV_DIS RENV SCRATCH_DIR
set -euo pipefail
asm=$1 dis=$2 renv=$3 work=$4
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
for tool in "$asm" "$dis"; do
  name=$(basename "$tool")
  "$tool" --help > help.txt 2> help_err.txt || fail "$name --help: status $?"
  head -1 help.txt | grep -q "^usage: $name " || fail "$name --help: $(head -1 help.txt)"
  [[ ! -s help_err.txt ]] || fail "$name --help wrote to stderr"
  [[ $("$tool" --version) =~ ^$name\ [0-9]+\.[0-9]+ ]] || fail "$name --version: $("$tool" --version)"
  status=0
  "$tool" --bogus > /dev/null 2>&1 || status=$?
  [[ $status == 1 ]] || fail "$name with a bad option: status $status"
done

# A program in a directory with an included file: positions name the files by their paths as
# renv-asm saw them, so the runtime error points into the included file.
mkdir -p game/lib
cat > game/main.asm <<'ASM'
.const GREETING "hello"
    SYS PLN GREETING
    SYS PLN VK_A
    LOAD_R_L r9, fail
    CALL_R r9, 1
    END
.include "lib/util.asm"
ASM
cat > game/lib/util.asm <<'ASM'
fail:
    POP_R r0
    RET
ASM
"$asm" game/main.asm -o game/main --stub "$renv"
status=0
./game/main > run.txt || status=$?
[[ $status == 1 ]] || fail "runtime error: status $status"
printf 'hello\n65\n(renv) game/lib/util.asm:2, game/main.asm:5: runtime error: Stack is empty (BC_POP_R)\n' | cmp - run.txt ||
  fail "runtime error position: $(cat run.txt)"

# The same file under another spelling is still a cycle.
printf 'END\n.include "../game/./main2.asm"\n' > game/main2.asm
status=0
"$asm" game/main2.asm -o cycle --stub "$renv" 2> cycle.txt || status=$?
[[ $status == 1 ]] && grep -qx "game/main2.asm:2:10: include cycle: 'game/../game/./main2.asm' is already being assembled" cycle.txt ||
  fail "cycle: $(cat cycle.txt)"

# A device or a directory is refused at once instead of being read without end.
for bad in /dev/zero game; do
  printf 'END\n.include "%s"\n' "$bad" > device.asm
  status=0
  timeout 10 "$asm" device.asm -o device --stub "$renv" 2> device.txt || status=$?
  [[ $status == 1 ]] && grep -q "not a file" device.txt || fail "include of $bad: status $status, $(cat device.txt)"
done

# An image without positions comes back without them through files, as renv-asm reads them.
printf 'SYS PLN "no positions"\nEND\n' > plain.asm
"$asm" plain.asm -o plain.img --image-only
"$dis" plain.img > plain_dis.asm
"$asm" plain_dis.asm -o plain_again.img --image-only
cmp plain.img plain_again.img || fail "image with positions: dis -> asm round trip"
"$dis" plain.img | grep -q '^.file "plain.asm"' || fail "no automatic file entry"
printf '.nopositions\nEND\n' > none.asm
"$asm" none.asm -o none.img --image-only
"$dis" none.img > none_dis.asm
grep -q '^.nopositions' none_dis.asm || fail ".nopositions not printed"
"$asm" none_dis.asm -o none_again.img --image-only
cmp none.img none_again.img || fail "image without positions: dis -> asm round trip"
echo "cli ok"
