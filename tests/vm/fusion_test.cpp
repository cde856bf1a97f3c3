// Fused runs must be invisible: every program gives the same output, error, final registers, stack,
// cursor and parent snapshot with and without fusion, under any step limit.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "program_builder.h"
#include "vm/fusion.h"

namespace {

using namespace vmtest;
using renv::vm::gFuseInstructions;

// Prints what a run leaves behind: registers, stack, the types of the cursor's variable and of the
// parent (tables print their addresses, which differ from run to run).
void ProbeState(Program& p) {
  p.Op(BC_RDUMP);
  p.Op(BC_SDUMP);
  p.Op(BC_MGET_R, 8);
  p.Op(BC_TYPEOF_R_R, 8, 8);
  p.Print(8);
  p.Op(BC_LOADPARENT_R, 7);
  p.Op(BC_TYPEOF_R_R, 7, 7);
  p.Print(7);
}

// Every instruction gets a line of its own, so an error names the very instruction.
void NumberLines(Program& p) {
  p.lines.clear();
  for (int32_t i = 0; i <= p.Here(); ++i) p.lines.push_back({i, 100 + i});
}

RunResult RunWith(const Program& p, bool fuse, uint64_t stepLimit = 0) {
  gFuseInstructions = fuse;
  RENV_SetStepLimit(stepLimit);
  RunResult r = Execute(p);
  RENV_SetStepLimit(0);
  gFuseInstructions = true;
  return r;
}

// Table addresses differ from run to run: "0x" and the hex digits after it become "0x?".
std::string WithoutAddresses(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text.compare(i, 2, "0x") != 0) continue;
    out += "x?";
    for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    }
    --i;
  }
  return out;
}

// The debug flag's report of the run's time differs from run to run too: the digits of
// "Execution finished ... in 0.001000s" become "?".
std::string WithoutTime(std::string text) {
  size_t line = text.find("Execution finished");
  size_t at = line == std::string::npos ? line : text.find(" in ", line);
  if (at == std::string::npos) return text;
  at += 4;
  size_t end = at;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
  return text.replace(at, end - at, "?");
}

void ExpectSameRun(const Program& p, uint64_t stepLimit = 0) {
  RunResult fused = RunWith(p, true, stepLimit);
  RunResult plain = RunWith(p, false, stepLimit);
  fused.out = WithoutTime(WithoutAddresses(fused.out));
  plain.out = WithoutTime(WithoutAddresses(plain.out));
  EXPECT_EQ(fused.status, plain.status) << "step limit " << stepLimit;
  EXPECT_EQ(fused.out, plain.out) << "step limit " << stepLimit;
  EXPECT_EQ(fused.error, plain.error) << "step limit " << stepLimit;
}

// function fib(n) { if n < 2 { return n } return fib(n - 1) + fib(n - 2) } as the compiler emits it:
// every run the loader fuses, on locals, with the call's argument pushed right before the call.
Program Fib(int n) {
  Program p;
  p.OpA(BC_PUSH_N, n);
  int32_t entry = p.Op(BC_LOAD_R_L, 9, 0);
  p.Op(BC_CALL_R, 9, 1);
  p.Print(0);
  ProbeState(p);
  p.Op(BC_END);
  int32_t fib = p.Here();
  p.At(entry).b.i = fib;
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("n"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 2);
  p.Op(BC_LT);
  int32_t branch = p.Op(BC_JMPF_R, 0, 0);
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
  p.Op(BC_RET);
  p.At(branch).b.i = p.Here();
  for (double k : {1.0, 2.0}) {
    if (k == 2.0) p.Op(BC_PUSH_R, 0);
    p.CallWithLocalOp("n", BC_SUB, k, fib);
  }
  p.Op(BC_ADD);
  p.Op(BC_RET);
  NumberLines(p);
  return p;
}

// What a global starts as in a case: a number takes the fast paths, anything else the handlers.
struct Initial {
  const char* name;
  std::function<void(Program&)> load;  // into register 0
};

// A number, and a value of each of the other kinds.
const Initial kEveryKind[] = {
    {"number", [](Program& p) { p.LoadN(0, 7.5); }},
    {"string", [](Program& p) { p.LoadS(0, "12"); }},
    {"unset", [](Program& p) { p.Op(BC_CLR_R, 0); }},
    {"table", [](Program& p) { p.Op(BC_NEWTBL_R, 0); }},
};

// name = <initial>, as the compiler emits a global's assignment.
void SetGlobal(Program& p, const char* name, const std::function<void(Program&)>& initial) {
  p.Op(BC_MGLOBAL);
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S(name));
  initial(p);
  p.Op(BC_OPT_MSSP_R, 0);
}

// Calls the subroutine that follows with the global g as its argument, then probes the state and
// ends; the subroutine starts by taking that argument as its local "n".
void CallWithGAsLocalN(Program& p) {
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 6, p.S("g"));
  p.Op(BC_PUSH_R, 6);
  int32_t call = p.Op(BC_LOAD_R_L, 9, 0);
  p.Op(BC_CALL_R, 9, 1);
  ProbeState(p);
  p.Op(BC_END);
  p.At(call).b.i = p.Here();
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("n"));
}

// The three reads a fused run starts with, into register 0: the global g (kind 0), g as a field
// under the cursor (1) and the call's local n (2).
void ReadIntoR0(Program& p, int kind) {
  if (kind == 0) p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("g"));
  if (kind == 1) {
    p.Op(BC_MGLOBAL);
    p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("g"));
  }
  if (kind == 2) {
    p.Op(BC_MLOCAL);
    p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
  }
}

// g = <initial>; then g OP k for every fused operator, as globals and as a field under the cursor;
// `initial` decides whether the fast path applies (a number) or the handlers run (anything else).
Program Operators(const std::function<void(Program&)>& initial) {
  Program p;
  SetGlobal(p, "g", initial);
  for (uint16_t op : {BC_ADD, BC_SUB, BC_MUL, BC_DIV, BC_MOD, BC_EQ, BC_NE, BC_LT, BC_GT, BC_LE, BC_GE}) {
    for (uint16_t load : {BC_OPT_LOADSINGLEVARG_R_S, BC_OPT_LOADSINGLEVAR_R_S}) {
      p.Op(BC_MGLOBAL);
      p.Op(load, 0, p.S("g"));
      p.Op(BC_PUSH_R, 0);
      p.LoadN(0, 3);
      p.Op(op);
      p.Print(0);
    }
  }
  // The same operators on registers: r0 Op 3 in the stack form, then rA Op 3 and r1 Op r1 in the
  // register form, with register 0 and register 4 a copy of g (a read into r5 starts no run).
  const uint16_t registerForms[] = {BC_ADD_R_R, BC_SUB_R_R, BC_MUL_R_R, BC_DIV_R_R, BC_MOD_R_R, BC_EQ_R_R,
                                    BC_NE_R_R,  BC_LT_R_R,  BC_GT_R_R,  BC_LE_R_R,  BC_GE_R_R};
  const uint16_t stackForms[] = {BC_ADD, BC_SUB, BC_MUL, BC_DIV, BC_MOD, BC_EQ, BC_NE, BC_LT, BC_GT, BC_LE, BC_GE};
  for (size_t i = 0; i < std::size(stackForms); ++i) {
    p.Op(BC_OPT_LOADSINGLEVARG_R_S, 5, p.S("g"));
    p.Op(BC_MOVE_R_R, 0, 5);
    p.Op(BC_PUSH_R, 0);
    p.LoadN(0, 3);
    p.Op(stackForms[i]);
    p.Print(0);
    for (int32_t a : {0, 4}) {
      p.Op(BC_MOVE_R_R, a, 5);
      p.LoadN(1, 3);
      p.Op(registerForms[i], a, 1);
      p.Print(a);
      p.Print(1);
    }
    p.LoadN(1, 3);
    p.Op(registerForms[i], 1, 1);
    p.Print(1);
  }
  // A global read and pushed (fused), then popped into a register.
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 2, p.S("g"));
  p.Op(BC_PUSH_R, 2);
  p.Op(BC_POP_R, 3);
  p.Print(3);
  ProbeState(p);
  p.Op(BC_END);
  NumberLines(p);
  return p;
}

TEST(Fusion, FusesTheCompilersRunsAndLeavesTheRestAlone) {
  Program p = Fib(1);
  std::vector<Instruction> code;
  for (int32_t i = 0; i < p.Here(); ++i) code.push_back(p.At(i));
  std::vector<Instruction> original = code;
  renv::vm::FuseInstructions(code.data(), static_cast<int32_t>(code.size()));
  std::vector<int32_t> fused;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i].opcode == original[i].opcode) continue;
    fused.push_back(static_cast<int32_t>(i));
    EXPECT_GT(code[i].opcode, renv::vm::kTrapOpcode);
    EXPECT_EQ(code[i].originalOpcode, original[i].opcode);
    EXPECT_EQ(renv::vm::ImageOpcode(code[i]), original[i].opcode);
  }
  // From the subroutine's start: parameter, n < 2, the leaf's return of n, n - 1 with its call,
  // the push of its result with n - 2 and its call, the return of the sum.
  int32_t s = 0;
  while (original[static_cast<size_t>(s)].opcode != BC_MLOCAL) ++s;
  std::vector<int32_t> expected = {s, s + 2, s + 7, s + 10, s + 18, s + 19, s + 27};
  EXPECT_EQ(fused, expected);
  // The push of the first call's result takes the second call's run, which is fused too.
  EXPECT_EQ(code[static_cast<size_t>(s + 18)].opcode, renv::vm::kFused_PUSH_LOCAL_CALL_SUB);
  // n < 2 takes the JMPF_R after it; n - 1 takes the push and the call after it; both returns
  // take their RET.
  EXPECT_EQ(code[static_cast<size_t>(s + 2)].opcode, renv::vm::kFused_FIELD_IF_LT);
  EXPECT_EQ(code[static_cast<size_t>(s + 7)].opcode, renv::vm::kFused_LOCAL_RET);
  EXPECT_EQ(code[static_cast<size_t>(s + 27)].opcode, renv::vm::kFused_ADD_RET);
  EXPECT_EQ(code[static_cast<size_t>(s + 10)].opcode, renv::vm::kFused_LOCAL_CALL_SUB);
  EXPECT_EQ(code[static_cast<size_t>(s + 19)].opcode, renv::vm::kFused_LOCAL_CALL_SUB);
  ASSERT_EQ(original[static_cast<size_t>(s + 2)].opcode, BC_OPT_LOADSINGLEVAR_R_S);  // the layout assumed
  ASSERT_EQ(original[static_cast<size_t>(s + 18)].opcode, BC_PUSH_R);
  ASSERT_EQ(original[static_cast<size_t>(s + 24)].opcode, BC_PUSH_R);
}

TEST(Fusion, RecursiveCallsGiveTheSameResultAndState) {
  Program p = Fib(10);
  RunResult fused = RunWith(p, true);
  EXPECT_EQ(fused.status, 0) << fused.error;
  EXPECT_EQ(fused.out.substr(0, 3), "55\n");
  ExpectSameRun(p);
}

TEST(Fusion, OperatorsGiveTheSameResultsWhateverTheVariableHolds) {
  const auto& cases = kEveryKind;
  for (const Initial& c : cases) {
    SCOPED_TRACE(c.name);
    Program p = Operators(c.load);
    RunResult fused = RunWith(p, true);
    EXPECT_EQ(fused.status, 0) << fused.error;
    ExpectSameRun(p);
  }
  // The fast path computes what the operators do: 7.5 + 3, 7.5 - 3, ...
  RunResult numbers = RunWith(Operators(cases[0].load), true);
  EXPECT_TRUE(numbers.out.starts_with("10.5\n10.5\n4.5\n4.5\n22.5\n22.5\n2.5\n2.5\n1.5\n1.5\n")) << numbers.out;
  // and on registers: 7.5 + 3 through the stack, in r0 and in r4 (r1 keeping 3), then 3 + 3.
  EXPECT_NE(numbers.out.find("\n10.5\n10.5\n3\n10.5\n3\n6\n4.5\n"), std::string::npos) << numbers.out;
}

// For every comparison and every kind of read (global, field under the cursor, a call's local):
// if g <cmp> k { print register 0, "taken" } then print register 0 and the flag through JMPT. With k = 7.5, k
// below and above g's initial value, and NaN, each comparison both holds and fails.
Program Branches(const std::function<void(Program&)>& initial) {
  Program p;
  SetGlobal(p, "g", initial);
  CallWithGAsLocalN(p);
  for (uint16_t op : {BC_EQ, BC_NE, BC_LT, BC_GT, BC_LE, BC_GE}) {
    for (double k : {7.5, 3.0, 9.0, std::nan("")}) {
      for (int kind = 0; kind < 3; ++kind) {
        ReadIntoR0(p, kind);
        p.Op(BC_PUSH_R, 0);
        p.LoadN(0, k);
        p.Op(op);
        int32_t branch = p.Op(BC_JMPF_R, 0, 0);
        p.Print(0);  // register 0 holds the comparison's 1 (a print leaves it UNSET)
        p.LoadS(5, "taken");
        p.Print(5);
        p.At(branch).b.i = p.Here();
        p.Print(0);
        int32_t onFlag = p.Op(BC_JMPT, 0);
        p.LoadS(5, "flag clear");
        p.Print(5);
        p.At(onFlag).a.i = p.Here();
      }
    }
  }
  p.Op(BC_RET);
  NumberLines(p);
  return p;
}

TEST(Fusion, BranchesOnAComparisonGoWhereTheUnfusedRunGoes) {
  const Initial cases[] = {
      {"number", [](Program& p) { p.LoadN(0, 7.5); }},
      {"NaN", [](Program& p) { p.LoadN(0, std::nan("")); }},
      {"string", [](Program& p) { p.LoadS(0, "7.5"); }},
      {"unset", [](Program& p) { p.Op(BC_CLR_R, 0); }},
  };
  for (const Initial& c : cases) {
    SCOPED_TRACE(c.name);
    Program p = Branches(c.load);
    RunResult fused = RunWith(p, true);
    EXPECT_EQ(fused.status, 0) << fused.error;
    ExpectSameRun(p);
  }
  // 7.5 == 7.5 holds for all three reads: 1, "taken"; then 7.5 == 3 fails: 0 and the flag clear.
  RunResult numbers = RunWith(Branches(cases[0].load), true);
  std::string held = "1\ntaken\nUnset\n";
  std::string failed = "0\nflag clear\n";
  EXPECT_TRUE(numbers.out.starts_with(held + held + held + failed + failed + failed)) << numbers.out;
  // Under a step limit the run stops where the unfused one does, inside a branching run too.
  Program stepped = Branches(cases[0].load);
  for (uint64_t limit = 1; limit <= 40; ++limit) ExpectSameRun(stepped, limit);
  for (uint64_t limit = 41; limit <= 1000; limit += 7) ExpectSameRun(stepped, limit);
}

// For every arithmetic operator and every kind of read (global, field under the cursor, a call's
// local): h = g <op> 3, as the compiler emits it, then h printed; then g = g + 1 on the very
// variable read; and last a store with no saved cursor, which fails.
Program Stores(const std::function<void(Program&)>& initial) {
  Program p;
  SetGlobal(p, "g", initial);
  SetGlobal(p, "h", [](Program& q) { q.LoadN(0, 0); });
  CallWithGAsLocalN(p);
  for (uint16_t op : {BC_ADD, BC_SUB, BC_MUL, BC_DIV, BC_MOD}) {
    for (int kind = 0; kind < 3; ++kind) {
      p.Op(BC_MGLOBAL);
      p.Op(BC_MLOAD_S, p.S("h"));
      p.Op(BC_MPUSH);
      ReadIntoR0(p, kind);
      p.Op(BC_PUSH_R, 0);
      p.LoadN(0, 3);
      p.Op(op);
      p.Op(BC_OPT_MSSP_R, 0);
      p.Op(BC_OPT_LOADSINGLEVARG_R_S, 5, p.S("h"));
      p.Print(5);
    }
  }
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("g"));
  p.Op(BC_MPUSH);
  ReadIntoR0(p, 0);
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 1);
  p.Op(BC_ADD);
  p.Op(BC_OPT_MSSP_R, 0);
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 5, p.S("g"));
  p.Print(5);
  ReadIntoR0(p, 0);
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 1);
  p.Op(BC_ADD);
  p.Op(BC_OPT_MSSP_R, 0);
  p.Op(BC_RET);
  NumberLines(p);
  return p;
}

TEST(Fusion, StoresOfAnOperatorsResultAreThoseOfTheUnfusedRun) {
  const auto& cases = kEveryKind;
  for (const Initial& c : cases) {
    SCOPED_TRACE(c.name);
    Program p = Stores(c.load);
    RunResult fused = RunWith(p, true);
    EXPECT_EQ(fused.status, 1);
    EXPECT_NE(fused.error.find("Memory stack is empty"), std::string::npos) << fused.error;
    ExpectSameRun(p);
  }
  // h = 7.5 + 3, 7.5 - 3, ... for each read, then g = 7.5 + 1.
  RunResult numbers = RunWith(Stores(cases[0].load), true);
  EXPECT_TRUE(numbers.out.starts_with("10.5\n10.5\n10.5\n4.5\n4.5\n4.5\n22.5\n22.5\n22.5\n2.5\n2.5\n2.5\n"
                                      "1.5\n1.5\n1.5\n8.5\n"))
      << numbers.out;
  Program stepped = Stores(cases[0].load);
  for (uint64_t limit = 1; limit <= static_cast<uint64_t>(stepped.Here()) + 40; limit += 3) ExpectSameRun(stepped, limit);
}

// g = <initial>; a call with g as its local n that calls echo(n OP 3) for every arithmetic
// operator, printing what echo returns (its parameter), then twice(n), which returns x + x.
Program Calls(const std::function<void(Program&)>& initial) {
  Program p;
  SetGlobal(p, "g", initial);
  CallWithGAsLocalN(p);
  std::vector<int32_t> echoes;
  for (uint16_t op : {BC_ADD, BC_SUB, BC_MUL, BC_DIV, BC_MOD}) {
    if (op == BC_ADD) p.Op(BC_PUSH_R, 6);  // kept on the stack over the call: g, popped after it
    echoes.push_back(p.CallWithLocalOp("n", op, 3, 0));
    p.Print(0);
    if (op == BC_ADD) {
      p.Op(BC_POP_R, 5);
      p.Print(5);
    }
  }
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
  p.Op(BC_PUSH_R, 0);
  int32_t twiceCall = p.Op(BC_LOAD_R_L, 9, 0);
  p.Op(BC_CALL_R, 9, 1);
  p.Print(0);
  p.Op(BC_RET);
  int32_t echo = p.Op(BC_MLOCAL);
  for (int32_t at : echoes) p.At(at).b.i = echo;
  p.Op(BC_OPT_LOADPARAM_S, p.S("x"));
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("x"));
  p.Op(BC_RET);
  p.At(twiceCall).b.i = p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("x"));
  for (int i = 0; i < 2; ++i) {
    p.Op(BC_MLOCAL);
    p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("x"));
    if (i == 0) p.Op(BC_PUSH_R, 0);
  }
  p.Op(BC_ADD);
  p.Op(BC_RET);
  NumberLines(p);
  return p;
}

TEST(Fusion, CallsWithAnOperatorsResultAreThoseOfTheUnfusedRun) {
  const auto& cases = kEveryKind;
  for (const Initial& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameRun(Calls(c.load));
  }
  RunResult numbers = RunWith(Calls(cases[0].load), true);
  EXPECT_EQ(numbers.status, 0) << numbers.error;
  EXPECT_TRUE(numbers.out.starts_with("10.5\n7.5\n4.5\n22.5\n2.5\n1.5\n15\n")) << numbers.out;
  Program stepped = Calls(cases[0].load);
  for (uint64_t limit = 1; limit <= static_cast<uint64_t>(stepped.Here()) + 60; ++limit) ExpectSameRun(stepped, limit);
}

TEST(Fusion, FailuresInsideARunAreThoseOfTheUnfusedRun) {
  struct Case {
    const char* name;
    std::function<void(Program&)> body;
  };
  const Case cases[] = {
      {"missing global",
       [](Program& p) {
         p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("absent"));
         p.Op(BC_PUSH_R, 0);
         p.LoadN(0, 1);
         p.Op(BC_ADD);
       }},
      {"missing field",
       [](Program& p) {
         p.Op(BC_MGLOBAL);
         p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("absent"));
         p.Op(BC_PUSH_R, 0);
         p.LoadN(0, 1);
         p.Op(BC_LT);
       }},
      {"cursor on a number",
       [](Program& p) {
         p.Op(BC_MGLOBAL);
         p.Op(BC_MADD_S, p.S("x"));
         p.Op(BC_MLOAD_S, p.S("x"));
         p.Op(BC_MSET_N);
         p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("x"));
         p.Op(BC_PUSH_R, 0);
         p.LoadN(0, 1);
         p.Op(BC_SUB);
       }},
      {"locals outside a call",
       [](Program& p) {
         p.Op(BC_MLOCAL);
         p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
       }},
      {"parameter outside a call",
       [](Program& p) {
         p.OpA(BC_PUSH_N, 1);
         p.Op(BC_MLOCAL);
         p.Op(BC_OPT_LOADPARAM_S, p.S("n"));
       }},
      {"global field missing",
       [](Program& p) {
         p.Op(BC_MGLOBAL);
         p.Op(BC_MLOAD_S, p.S("absent"));
       }},
      {"assignment to a missing global",
       [](Program& p) {
         p.Op(BC_MGLOBAL);
         p.Op(BC_MLOAD_S, p.S("absent"));
         p.Op(BC_MPUSH);
       }},
      {"assignment targets until the memory stack is full",
       [](Program& p) {
         p.Op(BC_MGLOBAL);
         p.Op(BC_MADD_S, p.S("g"));
         int32_t again = p.Op(BC_MGLOBAL);
         p.Op(BC_MLOAD_S, p.S("g"));
         p.Op(BC_MPUSH);
         p.Op(BC_JMP, again);
       }},
      {"call to a label outside the program",
       [](Program& p) {
         p.LoadN(1, 1);
         p.Op(BC_PUSH_R, 1);
         p.Op(BC_LOAD_R_L, 2, 100000);
         p.Op(BC_CALL_R, 2, 1);
       }},
      {"recursion until the call stack is full",
       [](Program& p) {
         // f(n) { return f(n + 1) }, the argument of the call that fails pushed as unfused
         p.debug = true;  // the end reports the stack's depth
         p.OpA(BC_PUSH_N, 0);
         int32_t entry = p.Op(BC_LOAD_R_L, 9, 0);
         p.Op(BC_CALL_R, 9, 1);
         int32_t over = p.Op(BC_JMP, 0);
         int32_t f = p.Op(BC_MLOCAL);
         p.At(entry).b.i = f;
         p.Op(BC_OPT_LOADPARAM_S, p.S("n"));
         p.CallWithLocalOp("n", BC_ADD, 1, f);
         p.Op(BC_RET);
         p.At(over).a.i = p.Here();
       }},
      {"call to a negative label",
       [](Program& p) {
         p.LoadN(1, 1);
         p.Op(BC_PUSH_R, 1);
         p.Op(BC_LOAD_R_L, 2, -1);
         p.Op(BC_CALL_R, 2, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    c.body(p);
    ProbeState(p);
    p.Op(BC_END);
    NumberLines(p);
    RunResult fused = RunWith(p, true);
    EXPECT_EQ(fused.status, 1);
    EXPECT_NE(fused.error, "");
    ExpectSameRun(p);
  }
}

TEST(Fusion, AssignmentsToGlobalsLeaveTheCursorsOfTheUnfusedRun) {
  // g = 1; then three times g = g * 2 as the compiler emits it, the last with the parent and the
  // cursors probed; under every step limit through the whole program.
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S("g"));
  p.LoadN(0, 1);
  p.Op(BC_OPT_MSSP_R, 0);
  for (int i = 0; i < 3; ++i) {
    p.Op(BC_MGLOBAL);
    p.Op(BC_MLOAD_S, p.S("g"));
    p.Op(BC_MPUSH);
    p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("g"));
    p.Op(BC_PUSH_R, 0);
    p.LoadN(0, 2);
    p.Op(BC_MUL);
    p.Op(BC_OPT_MSSP_R, 0);
  }
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("g"));
  p.Op(BC_MPUSH);
  p.Op(BC_MGET_R, 1);
  p.Print(1);
  ProbeState(p);
  p.Op(BC_MPOP);
  ProbeState(p);
  p.Op(BC_END);
  NumberLines(p);
  RunResult fused = RunWith(p, true);
  EXPECT_EQ(fused.status, 0) << fused.error;
  EXPECT_EQ(fused.out.substr(0, 2), "8\n");
  for (uint64_t limit = 0; limit <= static_cast<uint64_t>(p.Here()) + 2; ++limit) ExpectSameRun(p, limit);
}

TEST(Fusion, AJumpIntoARunRunsItsRest) {
  // x = 4; jump to the PUSH_R of "x + 1" with register 0 holding 10: 10 + 1, not 4 + 1.
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MSET_N);
  p.At(p.Here() - 1).a.d = 4;
  p.LoadN(0, 10);
  int32_t jump = p.Op(BC_JMP, 0);
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("x"));
  p.At(jump).a.i = p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 1);
  p.Op(BC_ADD);
  p.Print(0);
  ProbeState(p);
  p.Op(BC_END);
  RunResult fused = RunWith(p, true);
  EXPECT_EQ(fused.out.substr(0, 3), "11\n");
  ExpectSameRun(p);
}

TEST(Fusion, AStringLeftInADeadStackSlotIsFreedAsByThePush) {
  // A cursor on the stack top writes a string there after the pop; the fused push and pop over
  // that slot must free it (the sanitizer build sees a leak otherwise) and leave it UNSET.
  Program q;
  q.OpA(BC_PUSH_N, 1);
  q.Op(BC_MSTACK);
  q.Op(BC_POP_R, 5);
  q.Op(BC_MSET_S, q.S("left in a dead slot"));
  q.Op(BC_MGLOBAL);
  q.Op(BC_MPUSH);
  q.Op(BC_OPT_MALS_S, q.S("g"));
  q.LoadN(0, 2);
  q.Op(BC_OPT_MSSP_R, 0);
  q.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, q.S("g"));
  q.Op(BC_PUSH_R, 0);
  q.LoadN(0, 3);
  q.Op(BC_MUL);
  q.Print(0);
  ProbeState(q);
  q.Op(BC_END);
  RunResult fused = RunWith(q, true);
  EXPECT_EQ(fused.status, 0) << fused.error;
  EXPECT_EQ(fused.out.substr(0, 2), "6\n");
  ExpectSameRun(q);
}

TEST(Fusion, AStepLimitStopsAtTheSameInstruction) {
  // Every limit from 1 to past the end of the run: the run of each lands in a different place
  // inside or between the fused runs.
  Program fib = Fib(3);
  Program operators = Operators([](Program& p) { p.LoadN(0, 7); });
  for (uint64_t limit = 1; limit <= 160; ++limit) ExpectSameRun(fib, limit);
  for (uint64_t limit = 1; limit <= 200; limit += 3) ExpectSameRun(operators, limit);
}

}  // namespace
