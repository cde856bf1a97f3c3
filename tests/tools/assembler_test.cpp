// Assembler: each syntax form encodes to the exact record, and errors name line and column.
#include "assembler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "asm_syntax.h"
#include "contract/command_list.h"
#include "contract/opcodes.h"

namespace renv::tools {
namespace {

// Records each assembly error as a non-fatal failure and still returns the image, so the calling
// test keeps running. Where a test asserts the size of a table first, that ASSERT is what stops it
// from indexing into a table left short by an error.
ProgramImage AssembleOk(std::string_view source) {
  AsmResult r = Assemble(source);
  for (const AsmError& e : r.errors) ADD_FAILURE() << FormatAsmError("t.asm", e);
  return r.image;
}

// Numbers are compared by their 64-bit pattern because comparing doubles would hide differences:
// -0.0 equals 0.0 yet has the sign bit set, and a NaN is unequal even to itself.
uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }

// One source line and the single instruction record it must become. The line has to be complete in
// itself, since it is assembled as a whole program; a label it uses must stand on the same line.
struct LineCase {
  const char* line;
  uint16_t opcode;
  // Raw operand values, 0 where the form has no such operand. Numbers in floating-point slots go
  // through Bits, while 32-bit integers are zero-extended rather than sign-extended: -7 is
  // 0x100000000 - 7 = 0xfffffff9, with the upper half clear.
  uint64_t a, b;
};

// The table pairs ordinary operands with their # forms, which bypass the usual range checks: r10
// is refused as a register, but #12 is written as it stands. In a number slot # sets the bit
// pattern itself, so #0x7ff8000000000001 keeps a NaN payload that the word nan cannot express.
// Without #, 0xffffffffffffffff is converted to a double and rounds up to 2^64.
TEST(Assembler, EncodesOneInstructionPerLine) {
  // Strings and labels index into tables that the line itself builds: "x" is string 0, and a label
  // written before the line points at instruction 0.
  const LineCase cases[] = {
      {"END", BC_END, 0, 0},
      {"end", BC_END, 0, 0},
      {"LOAD_R_N r0, 3.5", BC_LOAD_R_N, 0, Bits(3.5)},
      {"LOAD_R_N r9, -0", BC_LOAD_R_N, 9, Bits(-0.0)},
      {"LOAD_R_N r1, 1e300", BC_LOAD_R_N, 1, Bits(1e300)},
      {"LOAD_R_N r1, 0.1", BC_LOAD_R_N, 1, Bits(0.1)},
      {"LOAD_R_N r1, -inf", BC_LOAD_R_N, 1, Bits(-std::numeric_limits<double>::infinity())},
      {"LOAD_R_N r1, nan", BC_LOAD_R_N, 1, Bits(std::numeric_limits<double>::quiet_NaN())},
      {"PUSH_N 4.9406564584124654e-324", BC_PUSH_N, Bits(4.9406564584124654e-324), 0},
      {"MSET_N 12", BC_MSET_N, Bits(12.0), 0},
      {"PUSH_S \"x\"", BC_PUSH_S, 0, 0},
      {"LOAD_R_S r2, \"x\"", BC_LOAD_R_S, 2, 0},
      {"MADD_N -7", BC_MADD_N, 0xfffffff9u, 0},
      {"MADD_N 0x7fffffff", BC_MADD_N, 0x7fffffffu, 0},
      {"SYS_N_N PLN, 1", BC_SYS_N_N, 0, 1},
      {"SYS_N_N file_read, 2", BC_SYS_N_N, 38, 2},
      {"SYS_N_N 109, 0", BC_SYS_N_N, 109, 0},
      {"SYS_N_N #23, 0", BC_SYS_N_N, 23, 0},
      {"SYS_N_N 0x39, 0x3", BC_SYS_N_N, 57, 3},
      {"LOAD_R_N r0, 0x1F", BC_LOAD_R_N, 0, Bits(31)},
      {"LOAD_R_N r0, -0X10", BC_LOAD_R_N, 0, Bits(-16)},
      {"PUSH_N 0xffffffffffffffff", BC_PUSH_N, Bits(18446744073709551616.0), 0},
      {"PUSH_N BACKBUFFER", BC_PUSH_N, Bits(65537), 0},
      {"PUSH_N LINE_INPUT_COPY", BC_PUSH_N, Bits(65538), 0},
      {"MADD_N VK_F12", BC_MADD_N, 123, 0},
      {"MADD_N VK_9", BC_MADD_N, 57, 0},
      {"MADD_N VK_Z", BC_MADD_N, 90, 0},
      {"MADD_N VK_NUMPAD0", BC_MADD_N, 96, 0},
      {"MADD_N VK_OEM_102", BC_MADD_N, 226, 0},
      {"CALL_R r1, T_TBL", BC_CALL_R, 1, 4},
      {"SYS_N_N T_STR, DEFAULT_FONT", BC_SYS_N_N, 2, 0},
      {"CALL_R r3, 4", BC_CALL_R, 3, 4},
      {"here: JMP here", BC_JMP, 0, 0},
      {"JMP 77", BC_JMP, 77, 0},
      {"JMPF_R r1, 5", BC_JMPF_R, 1, 5},
      {"MLOAD_S #99", BC_MLOAD_S, 99, 0},
      {"LOAD_R_N #12, 1", BC_LOAD_R_N, 12, Bits(1.0)},
      {"LOAD_R_N r0, #0x7ff8000000000001", BC_LOAD_R_N, 0, 0x7ff8000000000001ull},
      {"PUSH_R #-1", BC_PUSH_R, 0xffffffffu, 0},
      {"PUSH_R #0xffffffffffffffff", BC_PUSH_R, ~0ull, 0},
      {".op 200, 0, 0", 200, 0, 0},
      {".op 0, -2147483648, 0x100000000", 0, 0x80000000u, 0x100000000ull},
      {"  MOVE_R_R   r1 ,r2   ; comment", BC_MOVE_R_R, 1, 2},
  };
  for (const LineCase& c : cases) {
    // All cases share the expectations below, so the trace is what tells which source line failed.
    SCOPED_TRACE(c.line);
    ProgramImage image = AssembleOk(c.line);
    // Guards the [0] accesses that follow. A failed ASSERT leaves the whole test, so the remaining
    // cases are then not run.
    ASSERT_EQ(image.instructions.size(), 1u);
    EXPECT_EQ(image.instructions[0].opcode, c.opcode);
    EXPECT_EQ(image.instructions[0].a, c.a);
    EXPECT_EQ(image.instructions[0].b, c.b);
    // No case here gives a fourth .op value, so the padding must come out as zero for each of
    // them.
    EXPECT_EQ(image.instructions[0].padding, 0u);
  }
}

// The optional fourth value of .op fills the padding. Both fields are at their maximum: 65535 is
// 16 one bits and 0xffffffffffff is 48, together 64. One more in the padding, 0x1000000000000, is
// an error in ErrorsNameLineAndColumn.
TEST(Assembler, RawOpcodeCarriesPadding) {
  ProgramImage image = AssembleOk(".op 65535, 1, 2, 0xffffffffffff");
  ASSERT_EQ(image.instructions.size(), 1u);
  EXPECT_EQ(image.instructions[0].opcode, 65535);
  EXPECT_EQ(image.instructions[0].padding, 0xffffffffffffull);
}

// A string gets the next free index the first time it appears and keeps it: "b" is 0, "a" is 1,
// the empty string is 2 and the one with a NUL is 3. The second "b" and the last "a" add nothing
// and reuse 0 and 1.
TEST(Assembler, InternsStringsInOrderOfFirstUse) {
  ProgramImage image = AssembleOk(
      "PUSH_S \"b\"\n"
      "LOAD_R_S r0, \"a\"\n"
      "MLOAD_S \"b\"\n"
      "PUSH_S \"\"\n"
      "PUSH_S \"a\\x00b\"\n"
      "PUSH_S \"a\"\n");
  // The length 3 is needed because constructing from the bare literal would stop at the NUL and
  // give just "a". The expected value also shows that \x takes at most two digits: in \x00b the b
  // stays a character although it is a valid hex digit.
  EXPECT_EQ(image.strings, (std::vector<std::string>{"b", "a", "", std::string("a\0b", 3)}));
  EXPECT_EQ(image.instructions[1].b, 1u);  // LOAD_R_S keeps its string in operand B
  EXPECT_EQ(image.instructions[0].a, 0u);
  EXPECT_EQ(image.instructions[2].a, 0u);
  EXPECT_EQ(image.instructions[3].a, 2u);
  EXPECT_EQ(image.instructions[4].a, 3u);
  EXPECT_EQ(image.instructions[5].a, 1u);
}

// A .string directive appends an entry even if the text is already there, which lets a source
// reproduce a table with duplicates. A later use takes the first match, so "q" is 0, and the new
// string "r" follows both entries at 2.
TEST(Assembler, ExplicitStringEntriesComeFirstAndMayRepeat) {
  ProgramImage image = AssembleOk(".string \"q\"\n.string \"q\"\nPUSH_S \"q\"\nPUSH_S \"r\"\n");
  EXPECT_EQ(image.strings, (std::vector<std::string>{"q", "q", "r"}));
  EXPECT_EQ(image.instructions[0].a, 0u);
  EXPECT_EQ(image.instructions[1].a, 2u);
}

TEST(Assembler, DecodesEscapes) {
  // The raw literal passes the backslashes on to the assembler instead of letting C++ decode them.
  // Among the numeric escapes, \x4 ends after one digit at the next backslash, \x001 is a NUL
  // followed by the character 1, and \101 is octal for 65, the letter A.
  ProgramImage image = AssembleOk(R"(PUSH_S "\n\t\r\\\"\'\a\b\f\v\?\x41\x4\x001\101\0\377")");
  ASSERT_EQ(image.strings.size(), 1u);
  // The literal is split before 1A because C++ would otherwise read \01 as a single octal escape.
  // The explicit length of 18 keeps the bytes after the first NUL.
  EXPECT_EQ(image.strings[0], std::string("\n\t\r\\\"'\a\b\f\v?A\x04\0" "1A\0\xff", 18));
}

// A label names the next instruction, whether it stands on that line or on one of its own, and
// takes no slot itself. So loop is 1, a and b are both 4, and end, with nothing after it, is 5,
// one past the last instruction.
TEST(Assembler, LabelsResolveForwardAndBackward) {
  ProgramImage image = AssembleOk(
      "start: JMP end\n"
      "loop:\n"
      "  PUSH_L loop\n"
      "  LOAD_R_L r1, start\n"
      "  MSET_L end\n"
      "a: b: JMPT_R r0, b\n"
      "end:\n");
  ASSERT_EQ(image.instructions.size(), 5u);
  EXPECT_EQ(image.instructions[0].a, 5u);  // the end of the program
  EXPECT_EQ(image.instructions[1].a, 1u);
  // The register occupies operand A in LOAD_R_L and JMPT_R, so their label target is in B; the
  // forms without a register keep it in A.
  EXPECT_EQ(image.instructions[2].b, 0u);
  EXPECT_EQ(image.instructions[3].a, 5u);
  EXPECT_EQ(image.instructions[4].b, 4u);
}

TEST(Assembler, DirectivesFillDebugFileAndLineTables) {
  ProgramImage image = AssembleOk(
      ".debug\n"
      ".file \"main.src\"\n"
      ".line 3\n"
      "PUSH_N 1\n"
      ".line 4\n"
      "POP_R r0\n"
      ".file \"lib.src\"\n"
      ".line 10\n"
      "END\n"
      ".line 11 @0\n"
      ".file \"x\" @-5\n");
  EXPECT_EQ(image.debug, 1);
  ASSERT_EQ(image.lines.size(), 4u);
  EXPECT_EQ(image.lines[0].instruction, 0);
  EXPECT_EQ(image.lines[0].line, 3);
  EXPECT_EQ(image.lines[1].instruction, 1);
  EXPECT_EQ(image.lines[2].instruction, 2);
  EXPECT_EQ(image.lines[2].line, 10);
  // Entries keep the order in which they were written and are not sorted by instruction: the one
  // given @0 stays last, although the first entry has the same index.
  EXPECT_EQ(image.lines[3].instruction, 0);
  EXPECT_EQ(image.lines[3].line, 11);
  ASSERT_EQ(image.files.size(), 3u);
  EXPECT_EQ(image.files[0].name, "main.src");
  EXPECT_EQ(image.files[0].instruction, 0);
  EXPECT_EQ(image.files[1].name, "lib.src");
  EXPECT_EQ(image.files[1].instruction, 2);
  EXPECT_EQ(image.files[2].instruction, -5);
  // A bare .debug stores 1, as above, while a value is stored as given rather than reduced to a
  // yes or no.
  EXPECT_EQ(AssembleOk(".debug 200").debug, 200);
}

// The carriage return must count as line-end space and not become part of an operand, and the last
// line needs no newline. A semicolon starts a comment only outside quotes.
TEST(Assembler, CrlfLinesAndBlankLinesAreFine) {
  ProgramImage image = AssembleOk("\r\n; only a comment\r\n   \r\nPUSH_S \"a;b\" ; not in the string\r\nEND");
  ASSERT_EQ(image.instructions.size(), 2u);
  EXPECT_EQ(image.strings[0], "a;b");
}

struct ErrorCase {
  const char* source;
  // Both count from 1. The column is that of the offending text: in "  FOO r1" the two spaces put
  // FOO at 3. A wrong operand count points at the mnemonic, and an operand missing after a final
  // comma points one past the end of the line.
  int line, column;
  const char* message;
};

// Some sources need a valid first line to set up the clash, such as a constant that a label then
// repeats; the error must be reported at the second place and name the line of the first.
TEST(Assembler, ErrorsNameLineAndColumn) {
  const ErrorCase cases[] = {
      {"END\n  FOO r1", 2, 3, "unknown mnemonic 'FOO'"},
      {".bogus", 1, 1, "unknown directive '.bogus'"},
      {"LOAD_R_N r0", 1, 1, "'LOAD_R_N' takes 2 operands, got 1"},
      {"END r0", 1, 1, "'END' takes 0 operands, got 1"},
      {"PUSH_R r10", 1, 8, "bad register 'r10' (r0-r9, or #N for a raw value)"},
      {"PUSH_R x", 1, 8, "bad register 'x' (r0-r9, or #N for a raw value)"},
      {"PUSH_N 1.2.3", 1, 8, "bad number '1.2.3'"},
      {"PUSH_N \"1\"", 1, 8, "expected a number, got a string"},
      {"PUSH_R \"1\"", 1, 8, "expected a register, got a string"},
      {"SYS_N_N PLN, \"1\"", 1, 14, "expected a count, got a string"},
      {"PUSH_N nope", 1, 8, "unknown constant 'nope'"},
      {".const S \"s\"\nPUSH_N S", 2, 8, "expected a number, got the string constant 'S'"},
      {".const H 0.5\nMADD_N H", 2, 8, "constant 'H' is 0.5, not a 32-bit integer"},
      {".const N 1\nPUSH_S N", 2, 8, "expected a string, got the number constant 'N'"},
      {".const N 1\n.const N 1", 2, 8, "constant 'N' is already defined (line 1)"},
      {".const VK_A 1", 1, 8, "'VK_A' is a built-in constant"},
      {".const N 1\nN: END", 2, 1, "'N' is already a constant (line 1)"},
      {"N: END\n.const N 1", 2, 8, "'N' is already a label (line 1)"},
      {"VK_UP: END", 1, 1, "'VK_UP' is a built-in constant"},
      {".const N 1\nJMP N", 2, 5, "'N' is a constant, not a label"},
      {".const r1 1", 1, 8, "'r1' is a register name"},
      {".const 9x 1", 1, 8, "bad constant name '9x'"},
      {".const X", 1, 1, "'.const' takes a name and one value"},
      {".const X 1, 2", 1, 13, "'.const' takes a name and one value"},
      {".const X Y", 1, 10, "unknown constant 'Y'"},
      {"SYS_N_N 23, 0", 1, 9, "command 23 is the command table's empty slot (#23 writes it anyway)"},
      {"SYS_N_N 110, 0", 1, 9, "command 110 is outside the command table (0-109; #110 writes it anyway)"},
      {"SYS_N_N -1, 0", 1, 9, "command -1 is outside the command table (0-109; #-1 writes it anyway)"},
      {"SYS_N_N \"PLN\", 0", 1, 9, "expected a command, got a string"},
      {"SYS 23", 1, 5, "command 23 is the command table's empty slot (#23 writes it anyway)"},
      {"SYS", 1, 1, "'SYS' needs a command name"},
      {"SYS PLN, 1", 1, 8, "no ',' between the command and its first argument"},
      {"SYS PLN 1 2", 1, 11, "expected ',' between operands"},
      {"SYS PLN #1", 1, 9, "a SYS argument is a register, number, string, label or constant"},
      {"SYS PLN 1x", 1, 9, "bad SYS argument '1x'"},
      {"SYS PLN nowhere", 1, 9, "undefined label or constant 'nowhere'"},
      {"SYS PLN K\n.const K 1", 1, 9, "constant 'K' is defined after its use (line 2)"},
      {".include \"x.asm\"", 1, 10, "'.include' needs files, and this text was given without any"},
      {"PUSH_S 5", 1, 8, "expected a string in quotes, got '5'"},
      {"MADD_N 2147483648", 1, 8, "bad integer '2147483648'"},
      {"SYS_N_N NOPE, 1", 1, 9, "unknown command 'NOPE'"},
      {"\n\nJMP nowhere", 3, 5, "undefined label 'nowhere'"},
      {"a:\na: END", 2, 1, "duplicate label 'a' (first defined on line 1)"},
      {"PUSH_S \"abc", 1, 8, "unterminated string"},
      {"PUSH_S \"a\\qb\"", 1, 10, "unknown escape '\\q'"},
      {"PUSH_S \"\\xg\"", 1, 9, "'\\x' needs hex digits"},
      {"MOVE_R_R r1 r2", 1, 13, "expected ',' between operands"},
      {"MOVE_R_R r1, #2 r3", 1, 17, "expected ',' between operands"},
      {"MOVE_R_R r1,", 1, 13, "missing operand after ','"},
      {"PUSH_S \"a\" \"b\"", 1, 12, "expected ',' between operands"},
      {"PUSH_R #zz", 1, 8, "bad raw value 'zz'"},
      {"PUSH_R #-2147483649", 1, 8, "bad raw value '-2147483649'"},
      {".op 70000, 0, 0", 1, 5, "opcode is 16 bits (0-65535)"},
      {".op 1, 0, 0, 0x1000000000000", 1, 14, "padding is 48 bits"},
      {".debug 256", 1, 8, "debug flag is one byte (0-255)"},
      {".line x", 1, 7, "unknown constant 'x'"},
      {".line 1.5", 1, 7, "bad integer '1.5'"},
      {".file main", 1, 7, "expected a file name in quotes"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    AsmResult r = Assemble(c.source);
    // Exactly one error is required, so a mistake must not set off follow-up messages, and
    // errors[0] exists below.
    ASSERT_EQ(r.errors.size(), 1u);
    // Comparing the formatted text checks line, column and message in one step. The first case
    // must read "prog.asm:2:3: unknown mnemonic 'FOO'".
    EXPECT_EQ(FormatAsmError("prog.asm", r.errors[0]),
              Cat("prog.asm:", std::to_string(c.line), ":", std::to_string(c.column), ": ", c.message));
  }
}

// Assembly goes on after an error, so one run reports both bad lines. JMP x adds no third error,
// because its label is still found.
TEST(Assembler, ReportsEveryErrorAndKeepsLaterLabelsRight) {
  AsmResult r = Assemble("FOO\nBAR 1\nJMP x\nx: END\n");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].line, 1);
  EXPECT_EQ(r.errors[1].line, 2);
  // The broken lines still take their instruction slot, so x is instruction 3.
  EXPECT_EQ(r.image.instructions[2].a, 3u);
}

}  // namespace
}  // namespace renv::tools

namespace renv::tools {
namespace {

// Checks that names and numbers map to each other in both directions. Two entries sharing a name
// would fail here, since a lookup can return only one of their numbers.
TEST(AsmSyntax, EveryOpcodeAndCommandNameReadsBackToItsNumber) {
  for (int op = 1; op < kOpcodeCount; ++op) {
    EXPECT_EQ(FindMnemonic(Mnemonic(kOpcodes[op])), op) << kOpcodes[op].name;
  }
  EXPECT_FALSE(FindMnemonic("BC_END"));  // written without the prefix
  int named = 0;
  for (int i = 0; i < kCommandCount; ++i) {
    // An unused slot has an empty name and nothing to look up. Skipping it would also hide a
    // command that lost its name, which is why the named ones are counted.
    if (CommandMnemonic(i).empty()) continue;
    ++named;
    EXPECT_EQ(FindCommand(CommandMnemonic(i)), i) << CommandMnemonic(i);
  }
  // The table covers commands 0 to 109, which is 110 slots, and slot 23 is empty, leaving 109
  // names. Adding or removing a command changes this number.
  EXPECT_EQ(named, 109);  // every slot but the unused one
  EXPECT_EQ(CommandMnemonic(0), "PLN");
  EXPECT_FALSE(FindCommand("SYS_PLN"));
}

}  // namespace
}  // namespace renv::tools
