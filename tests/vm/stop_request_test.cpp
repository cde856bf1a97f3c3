// A stop request (what a signal handler makes): the run ends after the current instruction as if
// the window had been closed, and the request does not outlive the run that saw it.
#include "program_builder.h"

using namespace vmtest;

namespace {

TEST(StopRequest, EndsTheRunAfterTheInstructionAndOnlyThatRun) {
  // A loop without commands: only the jump can notice.
  Program spin;
  spin.Op(BC_JMP, 0);
  RENV_RequestStop();
  RunResult r = Execute(spin);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.error, "");

  // A command completes, the next instruction does not run.
  Program print;
  print.PrintText("printed");
  print.PrintText("not printed");
  print.Op(BC_END);
  RENV_RequestStop();
  r = Execute(print);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "printed\n");
  EXPECT_FALSE(RENV_StopRequested());

  // The next run is not stopped by the old request.
  r = Execute(print);
  EXPECT_EQ(r.out, "printed\nnot printed\n");
}

}  // namespace
