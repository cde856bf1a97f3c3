// A call's local table that is not made until the program needs it (vm/frame_locals.h) must be
// invisible: every program gives the same output, error and state as when every call makes its
// table at once, whatever makes the table, when and after how many fields.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "common/allocation.h"
#include "program_builder.h"
#include "vm/frame_locals.h"

namespace {

using namespace vmtest;
using renv::vm::gUnmadeTableSizeLimit;
using renv::vm::kUnmadeTableSizeLimit;

RunResult RunWith(const Program& p, bool unmade, uint64_t stepLimit = 0) {
  gUnmadeTableSizeLimit = unmade ? kUnmadeTableSizeLimit : 0;
  RENV_SetStepLimit(stepLimit);
  RunResult r = Execute(p);
  RENV_SetStepLimit(0);
  gUnmadeTableSizeLimit = kUnmadeTableSizeLimit;
  return r;
}

// Table addresses and the run's time differ from run to run: "0x" and the hex digits after it
// become "0x?", the seconds of the debug flag's closing line "?s".
std::string Comparable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text.compare(i, 2, "0x") == 0) {
      out += "x?";
      for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
      }
      --i;
    } else if (text.compare(i, 12, "finished in ") == 0) {
      out += "inished in ?";
      for (i += 12; i < text.size() && text[i] != 's'; ++i) {
      }
      --i;
    }
  }
  return out;
}

// Runs p both ways; returns the run without made tables for the caller's own checks.
RunResult ExpectSameRun(const Program& p, uint64_t stepLimit = 0) {
  RunResult unmade = RunWith(p, true, stepLimit);
  RunResult made = RunWith(p, false, stepLimit);
  EXPECT_EQ(unmade.status, made.status) << "step limit " << stepLimit;
  EXPECT_EQ(Comparable(unmade.out), Comparable(made.out)) << "step limit " << stepLimit;
  EXPECT_EQ(unmade.error, made.error) << "step limit " << stepLimit;
  return unmade;
}

// Every instruction gets a line of its own, so an error names the very instruction.
void NumberLines(Program& p) {
  p.lines.clear();
  for (int32_t i = 0; i <= p.Here(); ++i) p.lines.push_back({i, 100 + i});
}

// What a run leaves behind: registers, stack, and what the cursor and the parent snapshot hold.
void ProbeState(Program& p) {
  p.Op(BC_RDUMP);
  p.Op(BC_SDUMP);
  p.Op(BC_MGET_R, 8);
  p.Print(8);
  p.Op(BC_LOADPARENT_R, 7);
  p.Print(7);
}

// A call of the subroutine at `label` (patched later through the returned index), with `hint`.
int32_t Call(Program& p, int32_t hint = 1) {
  int32_t load = p.Op(BC_LOAD_R_L, 9, 0);
  p.Op(BC_CALL_R, 9, hint);
  return load;
}
void Patch(Program& p, int32_t load, int32_t label) { p.At(load).b.i = label; }

// Local `name` := number, as the compiler assigns a local: MLOCAL; MPUSH; OPT_MALS_S; value; store.
void SetLocal(Program& p, const std::string& name, double value) {
  p.Op(BC_MLOCAL);
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S(name));
  p.LoadN(0, value);
  p.Op(BC_OPT_MSSP_R, 0);
}

// The main program: a call of the subroutine that follows it, then `after`, then the end. Returns
// the subroutine's label.
int32_t MainCallsNext(Program& p, const std::function<void(Program&)>& after = nullptr) {
  int32_t call = Call(p);
  if (after) after(p);
  p.Op(BC_END);
  Patch(p, call, p.Here());
  return p.Here();
}

// Prints every key and value of the call's locals, in table order.
void PrintLocals(Program& p) {
  p.Op(BC_MLOCAL);
  p.Iterate(true, [](Program& q) {
    q.Op(BC_IKEY_R, 1);
    q.Print(1);
    q.Op(BC_IVALUE_R, 1);
    q.Print(1);
  });
}

// The locals' text form: entry count and bucket count, the size the call's hint gave.
void PrintLocalsTable(Program& p) {
  p.Op(BC_MLOCAL);
  p.Op(BC_MGET_R, 1);
  p.Print(1);
}

// Three calls through one call site of a subroutine that makes `fields` locals, then shows them
// one way: the second and third calls start from the size the first grew to.
Program FieldsThenShown(int fields, const std::function<void(Program&)>& show) {
  Program p;
  p.LoadN(5, 0);
  int32_t loop = p.Here();
  int32_t call = Call(p);
  p.LoadN(6, 1);
  p.Op(BC_ADD_R_R, 5, 6);
  p.LoadN(6, 3);
  p.Op(BC_MOVE_R_R, 4, 5);
  p.Op(BC_LT_R_R, 4, 6);
  p.Op(BC_JMPT_R, 4, loop);
  ProbeState(p);
  p.Op(BC_END);
  Patch(p, call, p.Here());
  for (int k = 0; k < fields; ++k) SetLocal(p, "v" + std::to_string(k), k * 10);
  show(p);
  p.Op(BC_RET);
  NumberLines(p);
  return p;
}

TEST(FrameLocals, TablesMadeAfterAnyNumberOfFieldsHaveTheOrderAndSizeOfTablesMadeAtOnce) {
  for (int fields = 0; fields <= 2 * renv::vm::kFrameFieldCapacity + 1; ++fields) {
    SCOPED_TRACE(fields);
    RunResult iterated = ExpectSameRun(FieldsThenShown(fields, PrintLocals));
    EXPECT_EQ(iterated.status, 0) << iterated.error;
    RunResult copied = ExpectSameRun(FieldsThenShown(fields, PrintLocalsTable));
    EXPECT_EQ(copied.status, 0) << copied.error;
  }
  // Not the comparison alone: four fields grow one bucket to eight, and the later calls start there.
  RunResult r = RunWith(FieldsThenShown(4, PrintLocalsTable), true);
  EXPECT_NE(r.out.find(", 4/8, "), std::string::npos) << r.out;
}

// Parameters, reads, assignments of every form, and a parameter taken twice under one name.
Program Parameters() {
  Program p;
  for (double v : {1.0, 2.0, 3.0}) p.OpA(BC_PUSH_N, v);
  p.PrintText("call");
  MainCallsNext(p, [](Program& q) {
    q.Print(0);
    ProbeState(q);
  });
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("c"));
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("b"));
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("a"));
  // x = a + c (fused), then b = b * 10 through MLOAD_S, then a read of every one.
  p.Op(BC_MLOCAL);
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S("x"));
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("a"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 100);
  p.Op(BC_ADD);
  p.Op(BC_OPT_MSSP_R, 0);
  p.Op(BC_MLOCAL);
  p.Op(BC_MLOAD_S, p.S("b"));
  p.Op(BC_MPUSH);
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("b"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 10);
  p.Op(BC_MUL);
  p.Op(BC_OPT_MSSP_R, 0);
  p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("y"));  // UNSET
  p.Op(BC_MADD_S, p.S("a"));  // there already: unchanged
  for (const char* name : {"a", "b", "c", "x", "y"}) {
    p.Op(BC_MLOCAL);
    p.Op(BC_OPT_LOADSINGLEVAR_R_S, 1, p.S(name));
    p.Print(1);
  }
  p.OpA(BC_PUSH_N, 7);
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("a"));  // a second time: the value replaces the first
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("a"));
  PrintLocals(p);
  p.Op(BC_RET);
  NumberLines(p);
  return p;
}

TEST(FrameLocals, ParametersReadsAndAssignmentsAreThoseOfAMadeTable) {
  Program p = Parameters();
  RunResult r = ExpectSameRun(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out.substr(0, 31), "call\n1\n20\n3\n101\nUnset\na\n7\nb\n20\n") << r.out;
  for (uint64_t limit = 1; limit < 80; ++limit) ExpectSameRun(p, limit);
}

TEST(FrameLocals, NamesSpelledByTwoStringsOfTheImageAreOneField) {
  Program p;
  p.OpA(BC_PUSH_N, 42);
  MainCallsNext(p, [](Program& q) { q.Print(0); });
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("n"));
  p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.SNew("n"));
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.SNew("n"));
  p.Op(BC_RET);
  RunResult r = ExpectSameRun(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "42\n");
}

// f makes a local x holding a string, then `use` (the call's locals under the cursor or the parent
// snapshot); the caller then looks at what it was handed (register 1) and what the cursor holds.
Program LocalsUsed(const std::function<void(Program&)>& use, const std::function<void(Program&)>& after) {
  Program p;
  p.Op(BC_CLR_R, 1);
  MainCallsNext(p, [&](Program& q) {
    after(q);
    q.Op(BC_GC);
    after(q);
    ProbeState(q);
  });
  p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MLOCAL);
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MSET_S, p.S("kept"));
  use(p);
  p.Op(BC_RET);
  NumberLines(p);
  return p;
}

// Prints register 1 and, when it holds a table, its field x.
void ShowRegister1(Program& p) {
  p.Print(1);
  p.Op(BC_TYPEOF_R_R, 2, 1);
  p.LoadN(3, 4);
  p.Op(BC_EQ_R_R, 2, 3);
  int32_t skip = p.Op(BC_JMPF_R, 2, 0);
  p.Op(BC_MLOAD_R, 1);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 2, p.S("x"));
  p.Print(2);
  p.At(skip).b.i = p.Here();
}

// Prints what the cursor left by the call points at, then writes through it.
void ShowCursor(Program& p) {
  p.Op(BC_MGET_R, 2);
  p.Print(2);
  p.Op(BC_MSET_S, p.S("written after the return"));
}

TEST(FrameLocals, EveryUseOfTheTableItselfMakesItAsItWouldHaveBeen) {
  const std::vector<std::pair<const char*, std::function<void(Program&)>>> uses = {
      {"a copy of the locals", [](Program& p) {
         p.Op(BC_MLOCAL);
         p.Op(BC_MGET_R, 1);
       }},
      {"the innermost call's parent", [](Program& p) {
         p.Op(BC_LOADPARENT_R, 1);  // the locals: nothing
       }},
      {"an outer call's parent", [](Program& p) {
         // The cursor and the parent stay as x left them; the callee hands the parent out.
         int32_t inner = Call(p);
         int32_t over = p.Op(BC_JMP, 0);
         Patch(p, inner, p.Here());
         p.Op(BC_LOADPARENT_R, 1);
         p.Op(BC_RET);
         p.At(over).a.i = p.Here();
       }},
      {"an iteration", [](Program& p) { PrintLocals(p); }},
      {"a deletion", [](Program& p) {
         p.Op(BC_MLOCAL);
         p.Op(BC_MADD_S, p.S("y"));
         p.Op(BC_MDEL_S, p.S("y"));
         p.Op(BC_MGET_R, 1);
       }},
      {"an integer key", [](Program& p) {
         p.Op(BC_MLOCAL);
         p.Op(BC_MADD_N, 3);
         p.Op(BC_MGET_R, 1);
       }},
      {"a key from a register", [](Program& p) {
         p.LoadS(2, "x");
         p.Op(BC_MLOCAL);
         p.Op(BC_MLOAD_R, 2);
         p.Op(BC_MGET_R, 1);
       }},
      {"a dump", [](Program& p) {
         p.Op(BC_MLOCAL);
         p.Op(BC_MDUMP);
       }},
      {"the cursor left on a field", [](Program&) {}},
      {"a saved cursor left on a field", [](Program& p) { p.Op(BC_MPUSH); }},
  };
  for (auto& [name, use] : uses) {
    SCOPED_TRACE(name);
    RunResult handed = ExpectSameRun(LocalsUsed(use, ShowRegister1));
    EXPECT_EQ(handed.status, 0) << handed.error;
    RunResult cursor = ExpectSameRun(LocalsUsed(use, ShowCursor));
    EXPECT_EQ(cursor.status, 0) << cursor.error;
  }
  // The outer call's table outlives the call, handed out by the parent.
  RunResult outer = RunWith(LocalsUsed(uses[2].second, ShowRegister1), true);
  EXPECT_EQ(outer.out.substr(outer.out.find("\n") + 1, 5), "kept\n") << outer.out;
}

TEST(FrameLocals, LocalsOverwrittenThroughTheCursorAreNoTable) {
  Program p;
  MainCallsNext(p);
  SetLocal(p, "a", 1);
  p.Op(BC_MLOCAL);
  p.OpA(BC_MSET_N, 5);
  p.Op(BC_MLOCAL);
  p.Op(BC_MGET_R, 1);
  p.Print(1);
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("a"));
  p.Op(BC_RET);
  NumberLines(p);
  RunResult r = ExpectSameRun(p);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error.find("Can't load identifier 'a', parent is not a table (BC_OPT_LOADSINGLEVAR_R_S)"), std::string::npos)
      << r.error;
}

// Tables held only by locals survive every collection while their call runs; with the debug flag
// the collector's messages are those of made tables.
TEST(FrameLocals, TablesInFieldsAreRootsOfTheCollector) {
  Program p;
  p.debug = true;
  MainCallsNext(p);
  p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("t"));
  p.Op(BC_MLOAD_S, p.S("t"));
  p.Op(BC_NEWTBL_R, 0);
  p.Op(BC_MSET_R, 0);
  p.Op(BC_CLR_R, 0);
  p.LoadN(5, 0);
  int32_t loop = p.Here();  // 2,000 garbage tables: the allocation table fills and is collected
  p.Op(BC_NEWTBL_R, 1);
  p.LoadN(6, 1);
  p.Op(BC_ADD_R_R, 5, 6);
  p.Op(BC_MOVE_R_R, 4, 5);
  p.LoadN(6, 2000);
  p.Op(BC_LT_R_R, 4, 6);
  p.Op(BC_JMPT_R, 4, loop);
  p.Op(BC_GC);
  p.Op(BC_MLOCAL);
  p.Op(BC_MLOAD_S, p.S("t"));
  p.Op(BC_MADD_S, p.S("alive"));
  p.Op(BC_MLOCAL);
  p.Op(BC_MLOAD_S, p.S("t"));
  p.Op(BC_MGET_R, 2);
  p.Print(2);
  p.Op(BC_RET);
  NumberLines(p);
  RunResult r = ExpectSameRun(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_NE(r.out.find("gc: Released"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(", 1/"), std::string::npos) << r.out;  // t kept its field
}

// An error deep in recursion leaves calls open, their fields holding strings and tables: the end
// of the run frees them (the sanitizer builds see a leak or a double free).
TEST(FrameLocals, CallsLeftOpenByAnErrorAreFreedAtTheEnd) {
  Program p;
  p.OpA(BC_PUSH_N, 0);
  int32_t f = MainCallsNext(p);
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("n"));
  p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("s"));
  p.Op(BC_MLOAD_S, p.S("s"));
  p.Op(BC_MSET_S, p.S("a string"));
  p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("t"));
  p.Op(BC_MLOAD_S, p.S("t"));
  p.Op(BC_NEWTBL_R, 0);
  p.Op(BC_MSET_R, 0);
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 50);
  p.Op(BC_LT);
  int32_t deep = p.Op(BC_JMPF_R, 0, 0);
  p.CallWithLocalOp("n", BC_ADD, 1, f);
  p.Op(BC_RET);
  p.At(deep).b.i = p.Here();
  p.LoadS(0, "deep enough");
  p.Op(BC_RTE_R, 0);
  NumberLines(p);
  RunResult r = ExpectSameRun(p);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error.find("deep enough"), std::string::npos) << r.error;
}

// A call of one parameter returns without a loop unless its field needs more than a new tag: a
// string to free, or the cursor on it (the field outlives the call). Strings of the run's own
// (concatenations), passed one by one at the same depth: one not freed is overwritten by the next
// call's and lost (a leak under the sanitizer); the field under the cursor is written after the
// return (a use after free if it went).
TEST(FrameLocals, AOneFieldReturnFreesItsStringAndKeepsTheFieldUnderTheCursor) {
  Program p;
  int32_t f = p.Op(BC_LOAD_R_L, 9, 0);
  for (const char* text : {"first", "second", "third"}) {
    p.LoadS(2, text);
    p.LoadS(3, " string");
    p.Op(BC_ADD_R_R, 2, 3);
    p.Op(BC_PUSH_R, 2);
    p.Op(BC_CLR_R, 2);
    p.Op(BC_CALL_R, 9, 1);
    p.Print(0);
  }
  p.OpA(BC_PUSH_N, 1);
  p.LoadN(1, 1);  // register 1 asks f to leave the cursor on its field
  p.Op(BC_CALL_R, 9, 1);
  p.Op(BC_MSET_N);
  p.At(p.Here() - 1).a.d = 5;
  p.Op(BC_MGET_R, 4);
  p.Print(4);
  // A string through that cursor, then a call at the same depth: the field was not its entry.
  p.LoadS(2, "written after");
  p.LoadS(3, " the return");
  p.Op(BC_ADD_R_R, 2, 3);
  p.Op(BC_MSET_R, 2);
  p.Op(BC_CLR_R, 2);
  p.Op(BC_CLR_R, 1);
  p.OpA(BC_PUSH_N, 2);
  p.Op(BC_CALL_R, 9, 1);
  p.Print(0);
  p.Op(BC_END);
  p.At(f).b.i = p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("s"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("s"));
  int32_t skip = p.Op(BC_JMPF_R, 1, 0);
  p.Op(BC_MLOAD_S, p.S("s"));
  p.At(skip).b.i = p.Op(BC_RET);
  NumberLines(p);
  RunResult r = ExpectSameRun(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "first string\nsecond string\nthird string\n5\n2\n");
}

// Making the table is an allocation like any other: when it fails the run ends with the
// out-of-memory error of the opcode that needed the table, and nothing is lost or freed twice.
TEST(FrameLocals, RunningOutOfMemoryWhileMakingTheTableEndsTheRun) {
  Program p = FieldsThenShown(5, PrintLocals);
  int ended = 0;
  for (uint64_t n = 1; n <= 120; ++n) {
    FailAllocationNumber(n);
    RunResult r = RunWith(p, true);
    ClearAllocationFailures();
    if (r.status == 0) continue;
    ++ended;
    EXPECT_NE(r.error.find("Out of memory ("), std::string::npos) << n << ": " << r.error;
  }
  EXPECT_GT(ended, 0);
}

}  // namespace
