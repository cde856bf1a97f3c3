// The machine's run state starts over with every run: whatever one program leaves behind -- a
// runtime error deep in calls, an END with everything still open, the step limit, a stop request
// -- the next program in the same process sees exactly what it sees after a clean run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program_builder.h"

namespace {

using namespace vmtest;

// Fills every part of the run state: strings and tables in registers and on the value stack, a
// saved cursor, an iterator over the globals in a pushed iterator slot, a parent snapshot, and a
// call; then `ending` ends the program from inside the call.
Program LeaveEverythingOpen(const std::function<void(Program&)>& ending) {
  Program p;
  p.LoadS(3, "left in a register");
  p.Op(BC_NEWTBL_R, 4);
  p.Op(BC_PUSH_S, p.S("left on the stack"));
  p.Op(BC_PUSH_R, 4);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MPUSH);
  p.Op(BC_ILOAD);
  p.Op(BC_IPUSH);
  p.Op(BC_MADD_S, p.S("field"));
  p.Op(BC_MLOAD_S, p.S("field"));
  int32_t load = p.Op(BC_LOAD_R_L, 5, 0);
  p.Op(BC_CALL_R, 5, 4);
  p.At(load).b.i = p.Here();
  p.Op(BC_MLOCAL);
  p.Op(BC_MPUSH);
  ending(p);
  return p;
}

struct Leftover {
  const char* name;
  Program program;
  uint64_t stepLimit;
  bool stopRequested;
  int status;
};

// Small programs whose result shows one part of the state each.
struct Probe {
  const char* name;
  Program program;
};

std::vector<Probe> Probes() {
  std::vector<Probe> probes;
  auto add = [&](const char* name, const std::function<void(Program&)>& body) {
    Program p;
    body(p);
    p.Op(BC_END);
    probes.push_back({name, p});
  };
  add("registers and stack", [](Program& p) {
    p.Op(BC_RDUMP);
    p.Op(BC_SDUMP);
  });
  add("parent", [](Program& p) {
    p.Op(BC_LOADPARENT_R, 1);
    p.Op(BC_TYPEOF_R_R, 2, 1);
    p.Print(2);
  });
  add("globals", [](Program& p) {
    p.Op(BC_MGLOBAL);
    p.Op(BC_MLOAD_S, p.S("field"));
  });
  add("value stack", [](Program& p) { p.Op(BC_POP_R, 0); });
  add("memory stack", [](Program& p) { p.Op(BC_MPOP); });
  add("iterator slots", [](Program& p) { p.Op(BC_IPOP); });
  add("iterator", [](Program& p) { p.Op(BC_IHASNEXT); });
  add("calls", [](Program& p) { p.Op(BC_RET); });
  add("locals", [](Program& p) { p.Op(BC_MLOCAL); });
  return probes;
}

TEST(Machine, EveryRunStartsFromTheSameStateWhateverTheRunBeforeLeft) {
  std::vector<Leftover> leftovers = {
      {"runtime error inside a call", LeaveEverythingOpen([](Program& p) { p.Op(BC_MLOAD_S, p.S("missing")); }), 0,
       false, 1},
      {"END inside a call", LeaveEverythingOpen([](Program& p) { p.Op(BC_END); }), 0, false, 0},
      {"step limit inside a call", LeaveEverythingOpen([](Program& p) { p.Op(BC_JMP, p.Here()); }), 100, false, 1},
      {"stop request before the run", LeaveEverythingOpen([](Program& p) { p.Op(BC_JMP, p.Here()); }), 0, true, 0},
  };
  std::vector<Probe> probes = Probes();

  std::vector<RunResult> clean;
  for (const Probe& probe : probes) clean.push_back(Execute(probe.program));
  // The probes that need something a clean machine does not have fail there.
  EXPECT_EQ(clean[2].error, ":0: runtime error: Identifier 'field' not found (BC_MLOAD_S)");
  EXPECT_EQ(clean[3].error, ":0: runtime error: Stack is empty (BC_POP_R)");
  EXPECT_EQ(clean[4].error, ":0: runtime error: Memory stack is empty (BC_MPOP)");
  EXPECT_EQ(clean[5].error, ":0: runtime error: Iterator stack is empty  (BC_IPOP)");
  EXPECT_EQ(clean[6].error, ":0: runtime error: No iterator in the current slot (BC_IHASNEXT)");
  EXPECT_EQ(clean[7].error, ":0: runtime error: Call stack is empty (BC_RET)");
  EXPECT_EQ(clean[8].error, ":0: runtime error: Call stack is empty (BC_MLOCAL)");

  for (const Leftover& leftover : leftovers) {
    for (size_t i = 0; i < probes.size(); ++i) {
      SCOPED_TRACE(std::string(leftover.name) + ", then " + probes[i].name);
      RENV_SetStepLimit(leftover.stepLimit);
      if (leftover.stopRequested) RENV_RequestStop();
      RunResult before = Execute(leftover.program);
      RENV_SetStepLimit(0);
      EXPECT_EQ(before.status, leftover.status) << before.error;
      EXPECT_FALSE(RENV_StopRequested());

      RunResult after = Execute(probes[i].program);
      EXPECT_EQ(after.status, clean[i].status);
      EXPECT_EQ(after.out, clean[i].out);
      EXPECT_EQ(after.error, clean[i].error);
    }
  }
}

}  // namespace
