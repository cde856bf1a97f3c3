// Runtime error texts: source position, call chain, length limit.
#include <gtest/gtest.h>

#include "program_builder.h"
#include "vm/errors.h"

namespace {

using namespace vmtest;

// A chain of calls: main calls lib at `mainCallLine`, lib calls itself `depth - 1` more times
// (each call on line 45), and the innermost call fails on line 40.
Program CallChain(int depth) {
  Program p;
  // 0: counter in register 5; 1: label of the subroutine in register 1; 2: call (line 7 of main)
  p.LoadN(5, depth);
  p.Op(BC_LOAD_R_L, 1, 4);
  p.Op(BC_CALL_R, 1, 1);
  p.Op(BC_END);
  // 4: subroutine in lib: count down, recurse from line 45 while the counter is positive.
  p.LoadN(6, 1);                  // 4
  p.Op(BC_SUB_R_R, 5, 6);         // 5
  p.Op(BC_JMPF_R, 5, 8);          // 6 (line 45 from here)
  p.Op(BC_CALL_R, 1, 1);          // 7
  p.Op(BC_POP_R, 0);              // 8: line 40, empty stack
  p.files = {{0, "main"}, {4, "lib"}};
  p.lines = {{0, 7}, {4, 45}, {8, 40}};
  return p;
}

TEST(RuntimeErrors, CallChainNamesEachSiteAndFoldsRepeatedFiles) {
  struct Case {
    int depth;
    const char* error;
  };
  const Case cases[] = {
      {1, "lib:40, main:7: runtime error: Stack is empty (BC_POP_R)"},
      {2, "lib:40,45, main:7: runtime error: Stack is empty (BC_POP_R)"},
      // Depth 12: the 9 innermost call sites only.
      {12, "lib:40,45,45,45,45,45,45,45,45,45: runtime error: Stack is empty (BC_POP_R)"},
  };
  for (const Case& c : cases) {
    RunResult r = Execute(CallChain(c.depth));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, c.error) << "depth " << c.depth;
  }
}

TEST(RuntimeErrors, WithoutFileAndLineTablesThePositionIsEmptyAndZero) {
  Program p;
  p.Op(BC_RTE_R, 3);
  EXPECT_EQ(Execute(p).error, ":0: runtime error: Invalid operation (BC_RTE_R)");
}

TEST(RuntimeErrors, ProgramMessagesAreTakenLiterallyAndCutToTheBuffer) {
  Program p;
  p.files = {{0, "m"}};
  p.lines = {{0, 1}};
  p.LoadS(2, "100% %s %n sure");
  p.Op(BC_RTE_R, 2);
  EXPECT_EQ(Execute(p).error, "m:1: runtime error: 100% %s %n sure");

  Program longer;
  longer.LoadS(0, std::string(5000, 'x'));
  longer.LoadN(1, 0);
  longer.Op(BC_ASSERT_R_R, 1, 0);
  RunResult r = Execute(longer);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error.size(), 1023u);
  EXPECT_EQ(r.error.substr(0, 22), ":0: runtime error: xxx");
}

TEST(RuntimeErrors, AssertConvertsItsMessageRegisterToText) {
  Program p;
  p.LoadN(0, 1);
  p.LoadN(1, 2.5);
  p.Op(BC_ASSERT_R_R, 0, 1);  // true: nothing
  p.Print(1);
  p.LoadS(2, "");
  p.Op(BC_ASSERT_R_R, 2, 1);  // '' is false
  RunResult r = Execute(p);
  EXPECT_EQ(r.out, "2.5\n");
  EXPECT_EQ(r.error, ":0: runtime error: 2.5");
}

TEST(RuntimeErrors, ReportedOutsideARunTheTextHasNoPosition) {
  // System commands may report errors from unit tests, with no program loaded.
  RuntimeError("File %d doesn't exist (SYS_FILE_READ)", 3);
  EXPECT_STREQ(RENV_Error(), ":0: runtime error: File 3 doesn't exist (SYS_FILE_READ)");
}

TEST(RuntimeErrors, StepLimitStopsAnEndlessLoop) {
  Program p;
  p.lines = {{0, 9}};
  p.Op(BC_JMP, 0);
  RENV_SetStepLimit(1000);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, ":9: runtime error: Step limit reached");

  // Exactly the limit: a program of N instructions (the appended end included) completes.
  Program exact;
  for (int i = 0; i < 4; ++i) exact.Op(0);
  RENV_SetStepLimit(5);
  EXPECT_EQ(Execute(exact).status, 0);
  RENV_SetStepLimit(4);
  EXPECT_EQ(Execute(exact).status, 1);
  RENV_SetStepLimit(0);
  EXPECT_EQ(Execute(exact).status, 0);
}

}  // namespace
