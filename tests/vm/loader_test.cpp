// Loading program images: layout, verification of operands, and malformed images.
#include <gtest/gtest.h>

#include <cctype>

#include "program_builder.h"

namespace {

using namespace vmtest;

// Replaces the elapsed time of the finish line ("in 0.000123s") by "in <t>s" after checking that
// it has the "%f" shape.
std::string MaskElapsed(std::string out) {
  size_t at = out.find(" in ");
  // With no " in " in the text, at is npos and this search also gives npos, so the check below
  // returns before at + 4 could wrap around.
  size_t end = out.find("s\n\n", at);
  if (at == std::string::npos || end == std::string::npos) return out;
  std::string t = out.substr(at + 4, end - at - 4);
  size_t point = t.find('.');
  // The "%f" shape is a point with six digits after it: in "0.000123" the size is 8 and the point
  // is at 1, and 8 - 1 = 7 counts the point and the six digits.
  bool shaped = point != std::string::npos && point > 0 && t.size() - point == 7;
  for (char c : t) shaped = shaped && (std::isdigit(static_cast<unsigned char>(c)) || c == '.');
  // Text of another shape comes back unchanged, so the caller's comparison fails and shows what
  // was really printed.
  return shaped ? out.replace(at + 4, end - at - 4, "<t>") : out;
}

TEST(Loader, SingleEndWithDebugPrintsStatisticsAndDisposesTwoTables) {
  Program p;
  p.debug = true;
  p.Op(BC_END);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.error, "");
  // The program makes no table of its own, so both disposed tables belong to the run's own set-up.
  EXPECT_EQ(MaskElapsed(r.out),
            "\nrenv: Execution finished in <t>s\n\n"
            "renv: Memory stack index:   0\n"
            "renv: Iterator stack index: 0\n"
            "renv: Stack index:          0\n"
            "renv: Call stack index:     0\n\n"
            "gc: Disposed 2 tables\n");
}

TEST(Loader, ErrorInFirstInstructionWithDebugPrintsTheErrorFinishLine) {
  Program p;
  p.debug = true;
  p.Op(BC_POP_R, 0);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, ":0: runtime error: Stack is empty (BC_POP_R)");
  // rfind with position 0 can match only at the start, which makes this a prefix test; the elapsed
  // time after it varies and is left out.
  EXPECT_EQ(r.out.rfind("\nrenv: Execution finished with error in ", 0), 0u) << r.out;
}

TEST(Loader, EmptyProgramAndRunningPastTheEndStopLikeEnd) {
  Program empty;
  EXPECT_EQ(Execute(empty).status, 0);

  Program noEnd;
  noEnd.PrintText("last");
  RunResult r = Execute(noEnd);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "last\n");
}

TEST(Loader, OpcodesZeroAndAbove124AreSkipped) {
  Program p;
  p.Op(0);
  // 99 is no valid register, string or jump target here, so a clean run also shows that the
  // operands of a skipped opcode are not checked.
  p.Op(200, 99, 99);
  p.Op(125, 99, 99);  // the trap's internal number is not an image opcode
  p.Op(0xFFFF);
  p.PrintText("ran");
  p.Op(BC_END);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "ran\n");
}

TEST(Loader, EveryTruncationOfAValidImageFailsCleanly) {
  Program p;
  p.lines = {{0, 3}, {2, 4}};
  p.files = {{0, "main"}};
  p.PrintText("hello");
  p.Op(BC_END);
  std::vector<unsigned char> full = p.Bytes();
  ASSERT_EQ(RunBytes(full).status, 0);
  // Starts with the empty image and stops one byte short of the full one, which ran just above.
  // The empty output shows that nothing executes before the whole image has been read.
  for (size_t n = 0; n < full.size(); ++n) {
    std::vector<unsigned char> cut(full.begin(), full.begin() + n);
    RunResult r = RunBytes(cut);
    EXPECT_EQ(r.status, 1) << "prefix " << n;
    EXPECT_EQ(r.error, "Program image is truncated") << "prefix " << n;
    EXPECT_EQ(r.out, "") << "prefix " << n;
  }
}

TEST(Loader, MalformedCountsAndLengths) {
  struct Case {
    const char* what;
    // The values follow the image's layout: line count, file count, string count, instruction
    // count, with the entries of a table right after its count. So {0, 1, 0, -5} is no lines, one
    // file starting at instruction 0, and a name length of -5.
    std::vector<int32_t> ints;  // after the debug byte
    const char* error;
  };
  const Case cases[] = {
      {"huge line count", {0x7FFFFFFF}, "Program image is truncated"},
      {"huge file count", {0, 0x10000000}, "Program image is truncated"},
      {"negative file name length", {0, 1, 0, -5}, "Program image is malformed"},
      {"negative string length", {0, 0, 1, -1}, "Program image is malformed"},
      {"huge string length", {0, 0, 1, 0x7FFFFFF0}, "Program image is truncated"},
      {"huge instruction count", {0, 0, 0, 0x7FFFFFFF}, "Program image is truncated"},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> image{0};
    for (int32_t v : c.ints) Program::Int(image, v);
    RunResult r = RunBytes(image);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
  }
  // Negative counts are empty tables, as are zero counts: this image runs (no instructions).
  std::vector<unsigned char> negative{0};
  for (int32_t v : {-1, -7, -3, -2}) Program::Int(negative, v);
  EXPECT_EQ(RunBytes(negative).status, 0);
}

// Each bad instruction is run twice, once jumped over and once reached, because a bad operand must
// not stop the image from loading, only fail when control gets there.
TEST(Loader, InvalidOperandsTrapOnlyWhenExecuted) {
  struct Case {
    uint16_t op;
    int32_t a, b;
    const char* error;
  };
  const Case cases[] = {
      {BC_MOVE_R_R, 0, 10, "Register operand out of range (BC_MOVE_R_R)"},
      {BC_CLR_R, -1, 0, "Register operand out of range (BC_CLR_R)"},
      {BC_PUSH_S, 5, 0, "String operand out of range (BC_PUSH_S)"},
      {BC_LOAD_R_S, 0, -1, "String operand out of range (BC_LOAD_R_S)"},
      {BC_JMP, 1000, 0, "Jump target outside the program (BC_JMP)"},
      {BC_JMPF_R, 0, -3, "Jump target outside the program (BC_JMPF_R)"},
      {BC_SYS_N_N, 23, 0, "System command 23 doesn't exist (BC_SYS_N_N)"},
      {BC_SYS_N_N, 110, 0, "System command 110 doesn't exist (BC_SYS_N_N)"},
      {BC_SYS_N_N, -1, 0, "System command -1 doesn't exist (BC_SYS_N_N)"},
      {BC_SYS_N_N, 0, -1, "Argument count is negative (BC_SYS_N_N)"},
  };
  for (const Case& c : cases) {
    // Unreachable: jumped over, the program runs.
    Program skip;
    // Instruction 0 jumps over the bad one at 1 to the print at 2; adding an instruction before
    // the print would need a new target.
    skip.Op(BC_JMP, 2);
    skip.Op(c.op, c.a, c.b);
    skip.PrintText("ok");
    RunResult r = Execute(skip);
    EXPECT_EQ(r.status, 0) << c.error << ": " << r.error;
    EXPECT_EQ(r.out, "ok\n");

    Program hit;
    hit.lines = {{0, 7}};
    hit.files = {{0, "main"}};
    hit.Op(c.op, c.a, c.b);
    hit.Op(BC_END);
    r = Execute(hit);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, std::string("main:7: runtime error: ") + c.error);
  }
}

TEST(Loader, LabelValuesAreDataAndJumpsMayTargetTheEnd) {
  Program p;
  // The same -77 would be refused as a jump target, but a label loaded into a register is a plain
  // value and prints as it is.
  p.Op(BC_LOAD_R_L, 0, -77);
  p.Op(BC_PUSH_L, 123456);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MSET_L, -1);
  p.Print(0);
  // Here() is evaluated before the jump is added, so it is the jump's own index, and one more is
  // the instruction count of the finished program.
  p.Op(BC_JMP, p.Here() + 1);  // one past the last instruction: the appended end
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "Address: -77\n");
}

TEST(Loader, ArgsTableHoldsTheProcessArguments) {
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("args"));
  for (int k = 0; k < 3; ++k) {
    // Saves the cursor on args before moving to element k; the pop at the end of the round brings
    // it back, so the next index, and the size read after the loop, start from the table again.
    p.Op(BC_MPUSH);
    p.Op(BC_MLOAD_N, k);
    p.Op(BC_MGET_R, 1);
    p.Print(1);
    p.Op(BC_MPOP);
  }
  p.Op(BC_MGET_R, 2);
  p.Op(BC_SIZEOF_R_R, 3, 2);
  p.Print(3);
  RunResult r = Execute(p, {"/path/to/exe", "first", "sec ond"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "/path/to/exe\nfirst\nsec ond\n3\n");
}

TEST(Loader, LoadTimeHashesMatchRunTimeHashesForHighBytes) {
  // A field named with bytes >= 0x80 created through the load-time hash is found by a key hashed at
  // run time, and the other way round.
  const std::string name = "\xff\x80name";
  // Bytes from 0x80 up are negative where char is signed, so two hash computations that widen them
  // differently would disagree on this name while agreeing on ASCII ones.
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S(name));
  p.LoadS(0, name);
  p.Op(BC_MLOAD_R, 0);
  p.OpA(BC_MSET_N, 42);
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 1, p.S(name));
  p.Print(1);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "42\n");
}

TEST(Loader, ManyRunsInOneProcessStartFromAClearMachine) {
  // A run that leaves values, frames, cursors and iterators behind must not leak into the next.
  Program messy;
  messy.Op(BC_PUSH_S, messy.S("left on the stack"));
  messy.LoadS(3, "left in a register");
  messy.Op(BC_NEWTBL_R, 4);
  messy.Op(BC_MLOAD_R, 4);
  messy.Op(BC_MADD_N, 1);
  messy.Op(BC_IPUSH);
  messy.Op(BC_ILOAD);
  messy.Op(BC_MPUSH);
  // Here() is this load's own index: the call is at +1, the end at +2 and the subroutine at +3, so
  // an instruction put in between must change the offset.
  messy.Op(BC_LOAD_R_L, 0, messy.Here() + 3);
  messy.Op(BC_CALL_R, 0, 1);
  messy.Op(BC_END);  // never reached: the call does not return
  messy.Op(BC_MLOCAL);
  messy.Op(BC_MADD_S, messy.S("local"));
  // Takes the string pushed at the start, which the call received as its one argument, so that the
  // next pop finds the stack empty while the frame is still open.
  messy.Op(BC_POP_R, 9);
  messy.Op(BC_POP_R, 9);  // empty now: error inside the call

  Program clean;
  clean.debug = true;
  clean.Op(BC_SDUMP);
  clean.Op(BC_RDUMP);
  for (int i = 0; i < 3; ++i) {
    RunResult bad = Execute(messy);
    EXPECT_EQ(bad.status, 1);
    // Two line numbers appear, not one as for an error outside a call, because the subroutine's
    // frame is still active.
    EXPECT_EQ(bad.error, ":0,0: runtime error: Stack is empty (BC_POP_R)");
    RunResult r = Execute(clean);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("renv: STACK (0)\nrenv: REGISTERS\n  0: UNSET\n"), std::string::npos) << r.out;
    // Still 2, as for a program that is a single end: the table and the locals of the failed run
    // must not be counted here.
    EXPECT_NE(r.out.find("renv: Iterator stack index: 0\nrenv: Stack index:          0\n"
                         "renv: Call stack index:     0\n\ngc: Disposed 2 tables\n"),
              std::string::npos)
        << r.out;
  }
}

}  // namespace
