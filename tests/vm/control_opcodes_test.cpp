// Jumps, the value stack, subroutine calls, iterators and system calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/allocation.h"
#include "program_builder.h"

namespace {

using namespace vmtest;

TEST(ControlOpcodes, TestsAndConditionalJumps) {
  // TESTEQ: UNSET vs UNSET clears the flag; NUM 1 vs STR '1' clears it; same table sets it.
  Program p;
  p.Op(BC_TESTEQ_R_R, 0, 1);       // UNSET, UNSET
  p.Op(BC_JMPT, p.Here() + 3);
  p.PrintText("unset-unset clear");
  p.LoadN(0, 1);
  p.LoadS(1, "1");
  p.Op(BC_TESTEQ_R_R, 0, 1);
  p.Op(BC_JMPT, p.Here() + 3);
  p.PrintText("1-'1' clear");
  p.Op(BC_NEWTBL_R, 2);
  p.Op(BC_MOVE_R_R, 3, 2);
  p.Op(BC_TESTEQ_R_R, 2, 3);
  p.Op(BC_JMPF, p.Here() + 3);
  p.PrintText("same table set");
  p.Op(BC_JMPF_R, 9, p.Here() + 3);  // UNSET: flag clear, jump
  p.PrintText("not printed");
  p.Op(BC_JMPT, p.Here() + 3);
  p.PrintText("flag clear after JMPF_R");
  p.LoadN(5, 1);
  p.Op(BC_JMPT_R, 5, p.Here() + 3);  // NUM 1: flag set, jump
  p.PrintText("not printed");
  p.Op(BC_JMPF, p.Here() + 3);
  p.PrintText("flag set after JMPT_R");
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "unset-unset clear\n1-'1' clear\nsame table set\nflag clear after JMPF_R\nflag set after JMPT_R\n");
}

TEST(ControlOpcodes, StackLimitsAndEmptyStackErrors) {
  Program full;
  full.LoadN(0, 0);
  full.LoadN(1, 1);
  full.LoadN(2, 65536);
  int32_t loop = full.Op(BC_PUSH_R, 0);
  full.Op(BC_ADD_R_R, 0, 1);
  full.Op(BC_MOVE_R_R, 3, 0);
  full.Op(BC_LT_R_R, 3, 2);
  full.Op(BC_JMPT_R, 3, loop);  // 65536 pushes succeed
  full.Op(BC_POP_R, 4);
  full.Print(4);
  full.Op(BC_PUSH_R, 4);
  full.Op(BC_PUSH_N, 4);        // the 65537th
  RunResult r = Execute(full);
  EXPECT_EQ(r.out, "65535\n");
  EXPECT_EQ(r.error, ":0: runtime error: Stack limit reached (BC_PUSH_R)");

  const std::pair<uint16_t, const char*> empties[] = {
      {BC_POP_R, "Stack is empty (BC_POP_R)"},
      {BC_SWAP_R, "Stack is empty (BC_SWAP_R)"},
      {BC_OPT_MOVEPOP_R_R, "Stack is empty (BC_OPT_MOVEPOP_R_R)"},
      {BC_ADD, "Stack is empty (BC_ADD)"},
      {BC_MOD, "Stack is empty (BC_MOD)"},
      {BC_OR, "Stack is empty (BC_OR)"},
      {BC_NE, "Stack is empty (BC_NE)"},
      {BC_RET, "Call stack is empty (BC_RET)"},
      {BC_IPOP, "Iterator stack is empty  (BC_IPOP)"},
      {BC_IHASNEXT, "No iterator in the current slot (BC_IHASNEXT)"},
      {BC_IVALUE_R, "No iterator in the current slot (BC_IVALUE_R)"},
      {BC_INEXT, "No iterator in the current slot (BC_INEXT)"},
  };
  for (auto [op, error] : empties) {
    Program p;
    p.Op(op, 1, 2);
    EXPECT_EQ(Execute(p).error, std::string(":0: runtime error: ") + error);
  }
}

TEST(ControlOpcodes, PopSwapMovePopMoveOwnership) {
  Program p;
  p.LoadS(0, "a");
  p.Op(BC_PUSH_S, p.S("pushed"));
  p.Op(BC_SWAP_R, 0);             // r0 = 'pushed', stack: 'a'
  p.Print(0);
  p.LoadS(1, "b");
  p.Op(BC_OPT_MOVEPOP_R_R, 1, 2);  // r2 = 'b', r1 = 'a'
  p.Print(1);
  p.Print(2);
  p.OpA(BC_PUSH_N, 7);
  p.Op(BC_OPT_MOVEPOP_R_R, 3, 3);  // same register: it receives the popped value
  p.Print(3);
  p.OpA(BC_PUSH_N, 10);
  p.LoadN(0, 3);
  p.Op(BC_SUB);                    // popped - register 0
  p.Print(0);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "pushed\na\nb\n7\n7\n");
}

TEST(ControlOpcodes, CallsPassParametersLastPushedFirst) {
  Program p;
  p.OpA(BC_PUSH_N, 1);
  p.OpA(BC_PUSH_N, 2);
  int32_t label = p.Op(BC_LOAD_R_L, 7, 0);
  p.Op(BC_CALL_R, 7, 1);
  p.Print(1);
  p.OpA(BC_PUSH_N, 5);
  p.OpA(BC_PUSH_N, 7);
  p.Op(BC_CALL_R, 7, 1);
  p.Print(1);
  p.Op(BC_END);
  p.At(label).b.i = p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("b"));
  p.Op(BC_OPT_LOADPARAM_S, p.S("a"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 1, p.S("a"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 2, p.S("b"));
  p.Op(BC_SUB_R_R, 1, 2);
  p.Op(BC_RET);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "-1\n-2\n");
}

TEST(ControlOpcodes, ReturnWritesTheGrownSizeIntoTheCallingInstruction) {
  // The next call through the same instruction starts its local table at the size the last one
  // grew to: the subroutine prints its fresh local table, then adds two fields (1 -> 4 buckets).
  Program p;
  int32_t label = p.Op(BC_LOAD_R_L, 7, 0);
  p.LoadN(6, 2);
  p.LoadN(5, 1);
  int32_t loop = p.Op(BC_CALL_R, 7, 1);
  p.Op(BC_SUB_R_R, 6, 5);
  p.Op(BC_JMPT_R, 6, loop);
  p.Op(BC_END);
  p.At(label).b.i = p.Op(BC_MLOCAL);
  p.Op(BC_MGET_R, 1);
  p.Op(BC_STR_R, 1);
  p.Print(1);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MADD_S, p.S("y"));
  p.Op(BC_RET);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  size_t first = r.out.find(", 0/1, 0, 0\n");
  size_t second = r.out.find(", 0/4, 0, 0\n");
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(first, second);
}

TEST(ControlOpcodes, ImageCallSizeHintsAreTakenAsGiven) {
  // The subroutine prints its fresh local table, whose size is the call's hint as the image gives
  // it (hints below 1 make one bucket). Each hint runs twice through one instruction: the second
  // call gets the size the first table had, from the pool.
  const struct {
    int32_t hint;
    const char* size;
  } cases[] = {{3, ", 0/3, 0, 0\n"},        {1024, ", 0/1024, 0, 0\n"}, {1025, ", 0/1025, 0, 0\n"},
               {4096, ", 0/4096, 0, 0\n"}, {1 << 20, ", 0/1048576, 0, 0\n"}, {0, ", 0/1, 0, 0\n"},
               {-7, ", 0/1, 0, 0\n"}};
  for (const auto& c : cases) {
    Program p;
    p.LoadN(6, 2);
    p.LoadN(5, 1);
    int32_t label = p.Op(BC_LOAD_R_L, 7, 0);
    int32_t loop = p.Op(BC_CALL_R, 7, c.hint);
    p.Op(BC_SUB_R_R, 6, 5);
    p.Op(BC_JMPT_R, 6, loop);
    p.Op(BC_END);
    p.At(label).b.i = p.Op(BC_MLOCAL);
    p.Op(BC_MGET_R, 1);
    p.Op(BC_STR_R, 1);
    p.Print(1);
    p.Op(BC_RET);
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 0) << r.error;
    size_t first = r.out.find(c.size);
    EXPECT_NE(first, std::string::npos) << c.hint << ": " << r.out;
    EXPECT_NE(r.out.find(c.size, first + 1), std::string::npos) << c.hint << ": " << r.out;
  }
}

TEST(ControlOpcodes, CallWhoseTableCannotBeAllocatedEndsTheRun) {
  // A recursion asking for 2^31 - 1 buckets (16 GiB) per call; the hook refuses what no test
  // machine should hand out. Once with a fresh table, once with a pooled one to be resized.
  for (bool pooled : {false, true}) {
    Program p;
    int32_t label = p.Op(BC_LOAD_R_L, 7, 0);
    if (pooled) {
      int32_t small = p.Op(BC_LOAD_R_L, 8, 0);
      p.Op(BC_CALL_R, 8, 4);
      p.At(small).b.i = p.Here() + 2;
    }
    int32_t call = p.Op(BC_CALL_R, 7, INT32_MAX);
    p.Op(BC_END);
    p.Op(BC_RET);  // the small call's body
    p.At(label).b.i = call;  // calls itself
    p.lines = {{call, 3}};
    FailAllocationsAbove(size_t{1} << 30);
    RunResult r = Execute(p);
    ClearAllocationFailures();
    EXPECT_EQ(r.status, 1) << pooled;
    EXPECT_EQ(r.error, ":3: runtime error: Out of memory (BC_CALL_R)") << pooled;
  }
}

TEST(ControlOpcodes, CallErrors) {
  struct Case {
    int32_t kind;  // 0: not a label, 1: label outside, 2: too deep
    const char* error;
  };
  const Case cases[] = {
      {0, "Register is not a label (BC_CALL_R)"},
      {1, "Label 99 is outside the program (BC_CALL_R)"},
      {2, "Call stack limit reached (BC_CALL_R)"},
  };
  for (const Case& c : cases) {
    Program p;
    if (c.kind == 0) p.LoadN(0, 1);
    if (c.kind == 1) p.Op(BC_LOAD_R_L, 0, 99);
    if (c.kind == 2) p.Op(BC_LOAD_R_L, 0, 1);  // calls itself forever
    p.Op(BC_CALL_R, 0, 1);
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

// Register 5 := a new table holding keys 0..9, key k with the value k * factor; the cursor on it.
void FillTable5(Program& p, double factor) {
  p.Op(BC_NEWTBL_R, 5);
  p.Op(BC_MLOAD_R, 5);
  for (int k = 0; k < 10; ++k) {
    p.Op(BC_MPUSH);
    p.Op(BC_OPT_MALS_N, k);
    p.LoadN(0, k * factor);
    p.Op(BC_OPT_MSSP_R, 0);
  }
}

TEST(ControlOpcodes, IteratorsVisitTableOrderWithOrWithoutKeys) {
  Program p;
  FillTable5(p, 10);
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S("name"));
  p.LoadS(0, "v");
  p.Op(BC_OPT_MSSP_R, 0);
  for (bool keys : {true, false}) {
    p.Iterate(keys, [](Program& q) {
      q.Op(BC_IKEY_R, 1);
      q.Op(BC_IVALUE_R, 2);
      q.Op(BC_TYPEOF_R_R, 3, 1);
      q.Op(BC_STR_R, 1);
      q.Op(BC_STR_R, 3);
      q.Op(BC_ADD_R_R, 1, 3);  // key text followed by its type tag
      q.LoadS(4, "=");
      q.Op(BC_ADD_R_R, 1, 4);
      q.Op(BC_ADD_R_R, 1, 2);
      q.Print(1);
    });
  }
  p.Op(BC_IPUSH);
  p.Op(BC_ILOAD);
  int32_t skip = p.Op(BC_IHASNEXT);
  p.Op(BC_INEXT);
  p.Op(BC_JMP, skip);
  RunResult r = Execute(p);
  // 11 entries in 32 buckets: integer keys in table order 0, 2, 4, ... then 1, 3, ..., the string
  // key where its hash puts it. Keys are NUM (tag 1) or STR (tag 2), or UNSET (tag 0) without keys.
  EXPECT_EQ(r.out,
            "01=0\n21=20\n41=40\n61=60\nname2=v\n81=80\n11=10\n31=30\n51=50\n71=70\n91=90\n"
            "Unset0=0\nUnset0=20\nUnset0=40\nUnset0=60\nUnset0=v\nUnset0=80\nUnset0=10\nUnset0=30\n"
            "Unset0=50\nUnset0=70\nUnset0=90\n");
  EXPECT_EQ(r.error, ":0: runtime error: Iterator is past the last entry (BC_INEXT)");
}

// An iteration over table 5 with keys, printing "key=value" each step; `body` runs after the print.
void IterateTable5(Program& p, const std::function<void(Program&)>& body) {
  p.Op(BC_MLOAD_R, 5);
  p.Iterate(true, [&](Program& q) {
    q.Op(BC_IKEY_R, 1);
    q.Op(BC_IVALUE_R, 2);
    q.Op(BC_STR_R, 1);
    q.LoadS(3, "=");
    q.Op(BC_ADD_R_R, 1, 3);
    q.Op(BC_ADD_R_R, 1, 2);
    q.Print(1);
    body(q);
  });
}

TEST(ControlOpcodes, IterationsVisitTheEntriesPresentWhenTheyStarted) {
  // Table 5 holds keys 0..9 (value k); every form of the loop must print the keys of the first,
  // in its order. Each step of the second adds keys 100.. (the table grows from 32 to 128 buckets
  // on the way) and sets every value to 7 through the key 9, which a later step may visit; the
  // third nests an iteration over the same table that adds a key at each of its steps.
  Program p;
  FillTable5(p, 1);
  p.PrintText("plain");
  IterateTable5(p, [](Program&) {});
  p.PrintText("adding");
  p.LoadN(6, 100);
  IterateTable5(p, [](Program& q) {
    for (int n = 0; n < 6; ++n) {
      q.Op(BC_MLOAD_R, 5);
      q.Op(BC_MADD_R, 6);
      q.LoadN(7, 1);
      q.Op(BC_ADD_R_R, 6, 7);
    }
    q.Op(BC_MLOAD_R, 5);
    q.Op(BC_MLOAD_N, 9);
    q.OpA(BC_MSET_N, 7);
  });
  p.PrintText("nested");
  IterateTable5(p, [](Program& q) {
    // The first step of each inner iteration adds one key: at the outer's first step that changes
    // the table under two walks at once.
    q.LoadN(8, 1);
    IterateTable5(q, [](Program& r) {
      int32_t skip = r.Op(BC_JMPF_R, 8, 0);
      r.Op(BC_MLOAD_R, 5);
      r.Op(BC_MADD_R, 6);
      r.LoadN(7, 1);
      r.Op(BC_ADD_R_R, 6, 7);
      r.Op(BC_CLR_R, 8);
      r.At(skip).b.i = r.Here();
    });
  });
  p.Op(BC_END);
  RunResult r = Execute(p);
  ASSERT_EQ(r.status, 0) << r.error;
  std::string out = r.out;
  std::string plain = out.substr(6, out.find("adding\n") - 6);
  std::string adding = out.substr(out.find("adding\n") + 7, out.find("nested\n") - out.find("adding\n") - 7);
  ASSERT_EQ(std::count(plain.begin(), plain.end(), '\n'), 10) << out;
  // The same keys in the same order; the value of 9 is 7 once an earlier step has set it.
  std::string expected = plain;
  size_t nine = expected.find("9=9\n");
  ASSERT_NE(nine, std::string::npos);
  if (nine != 0) expected.replace(nine, 4, "9=7\n");
  EXPECT_EQ(adding, expected) << out;
  // The nested loops: the outer one visits the 70 keys the loop before left, each inner one those
  // present when it starts: 70 + i at the outer's step i, after one outer line each.
  std::string nested = out.substr(out.find("nested\n") + 7);
  EXPECT_EQ(std::count(nested.begin(), nested.end(), '\n'), 70 + 70 * 70 + 69 * 70 / 2) << out.substr(0, 2000);
}

TEST(ControlOpcodes, SystemCallPassesArgumentsInOrderAndMissingOnesReadUnset) {
  Program p;
  p.LoadS(0, "old string in r0");
  p.Op(BC_PUSH_S, p.S("first"));
  p.Op(BC_PUSH_S, p.S("second"));
  p.Op(BC_SYS_N_N, 0, 2);     // Pln prints its first argument; both are popped
  p.Op(BC_TYPEOF_R_R, 1, 0);  // result UNSET in register 0
  p.Print(1);
  p.Op(BC_PUSH_S, p.S("stale"));
  p.Op(BC_POP_R, 2);          // the slot above the top is now free
  p.Op(BC_SYS_N_N, 0, 0);     // no argument: an empty line
  p.Op(BC_SDUMP);
  p.Op(BC_SYS_N_N, 0, 3);     // more arguments than the stack holds
  RunResult r = Execute(p);
  EXPECT_EQ(r.out, "first\n0\n\nrenv: STACK (0)\n");
  EXPECT_EQ(r.error, ":0: runtime error: Stack holds fewer than 3 arguments (BC_SYS_N_N)");
}

}  // namespace
