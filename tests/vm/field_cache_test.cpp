// The field reads' remembered entries must never outlive what they stand for: every read gives
// what a plain lookup gives after deletions, re-creations, another table at the same instruction,
// tables collected and their records reused, and call frames' local tables -- also with every
// stamp used up, when nothing is remembered.
#include <gtest/gtest.h>

#include <string>

#include "hash_table/hash_table.h"
#include "program_builder.h"

namespace {

using namespace vmtest;

// global := register 0
void AssignGlobal(Program& p, const std::string& global) {
  p.Op(BC_MGLOBAL);
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S(global));
  p.Op(BC_OPT_MSSP_R, 0);
}

// global.field := value (created when absent)
void AssignField(Program& p, const std::string& global, const std::string& field, double value) {
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S(global));
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S(field));
  p.LoadN(0, value);
  p.Op(BC_OPT_MSSP_R, 0);
}

void DeleteField(Program& p, const std::string& global, const std::string& field) {
  p.Op(BC_MGLOBAL);
  if (!global.empty()) p.Op(BC_MLOAD_S, p.S(global));
  p.Op(BC_MDEL_S, p.S(field));
}

void Call(Program& p, int32_t label) {
  p.Op(BC_LOAD_R_L, 9, label);
  p.Op(BC_CALL_R, 9, 0);
}

// A subroutine printing cur.x three ways (a plain read, a read fused with `+ 0`, the cursor moved
// onto the field) and the global g: each read has one instruction, whatever table it meets.
// Returns its label; the code before it jumps over it.
int32_t Readers(Program& p) {
  int32_t skip = p.Op(BC_JMP, 0);
  int32_t label = p.Here();
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("cur"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 1, p.S("x"));
  p.Print(1);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("cur"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("x"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 0);
  p.Op(BC_ADD);
  p.Print(0);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("cur"));
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MGET_R, 2);
  p.Print(2);
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 3, p.S("g"));
  p.Print(3);
  p.Op(BC_RET);
  p.At(skip).a.i = p.Here();
  return label;
}

RunResult RunBothWays(const Program& p) {
  RunResult cached = Execute(p);
  HT_ExhaustStampsForTesting(true);
  RunResult plain = Execute(p);
  HT_ExhaustStampsForTesting(false);
  EXPECT_EQ(cached.status, plain.status);
  EXPECT_EQ(cached.out, plain.out);
  EXPECT_EQ(cached.error, plain.error);
  return cached;
}

std::string Lines(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += std::to_string(v) + "\n";
  return out;
}

TEST(FieldCache, ReadsFollowDeletionsRecreationsAndOtherTables) {
  Program p;
  p.lines = {{0, 1}};
  int32_t read = Readers(p);
  p.Op(BC_NEWTBL_R, 0);
  AssignGlobal(p, "a");
  p.Op(BC_NEWTBL_R, 0);
  AssignGlobal(p, "b");
  AssignField(p, "a", "x", 1);
  AssignField(p, "b", "x", 5);
  p.LoadN(0, 10);
  AssignGlobal(p, "g");
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("a"));
  p.Op(BC_MGET_R, 0);
  AssignGlobal(p, "cur");
  Call(p, read);  // 1 1 1 10
  // x and g deleted and made again: new entries with new values.
  DeleteField(p, "a", "x");
  AssignField(p, "a", "x", 2);
  DeleteField(p, "", "g");
  p.LoadN(0, 20);
  AssignGlobal(p, "g");
  Call(p, read);  // 2 2 2 20
  // Another table at the same instructions, then the first again.
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("b"));
  p.Op(BC_MGET_R, 0);
  AssignGlobal(p, "cur");
  Call(p, read);  // 5 5 5 20
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("a"));
  p.Op(BC_MGET_R, 0);
  AssignGlobal(p, "cur");
  Call(p, read);  // 2 2 2 20
  // Other fields coming and going leave x alone.
  AssignField(p, "a", "y", 7);
  DeleteField(p, "a", "y");
  AssignField(p, "a", "x", 3);
  Call(p, read);  // 3 3 3 20
  // Emptied by a command, then another field first: it may take x's old entry.
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("a"));
  p.Op(BC_PUSH_R, 0);
  p.Op(BC_SYS_N_N, 26, 1);  // Clear
  AssignField(p, "a", "y", 8);
  AssignField(p, "a", "x", 4);
  Call(p, read);  // 4 4 4 20
  // Gone for good: the read fails as a plain lookup does.
  DeleteField(p, "a", "x");
  p.lines.push_back({p.Here(), 2});
  Call(p, read);
  p.Op(BC_END);

  RunResult r = RunBothWays(p);
  EXPECT_EQ(r.out, Lines({1, 1, 1, 10, 2, 2, 2, 20, 5, 5, 5, 20, 2, 2, 2, 20, 3, 3, 3, 20, 4, 4, 4, 20}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error.find("Identifier 'x' not found (BC_OPT_LOADSINGLEVAR_R_S)"), std::string::npos) << r.error;
}

TEST(FieldCache, CollectedTablesAndTheirReusedRecordsAreNotMistaken) {
  // 1,500 tables, each cur in turn with x = its number and then dropped: collections free them and
  // new tables take their records and entries. Every read must see its own table's x.
  Program p;
  int32_t read = Readers(p);
  p.LoadN(0, 0);
  AssignGlobal(p, "g");
  p.LoadN(0, 0);
  AssignGlobal(p, "i");
  int32_t top = p.Here();
  p.Op(BC_NEWTBL_R, 0);
  AssignGlobal(p, "cur");
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("cur"));
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S("x"));
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("i"));
  p.Op(BC_OPT_MSSP_R, 0);
  Call(p, read);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("i"));
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("i"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 1);
  p.Op(BC_ADD);
  p.Op(BC_OPT_MSSP_R, 0);
  p.Op(BC_OPT_LOADSINGLEVARG_R_S, 0, p.S("i"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 1500);
  p.Op(BC_LT);
  p.Op(BC_JMPT_R, 0, top);
  p.Op(BC_END);

  RunResult r = RunBothWays(p);
  std::string expected;
  for (int i = 0; i < 1500; ++i) expected += std::to_string(i) + "\n" + std::to_string(i) + "\n" + std::to_string(i) + "\n0\n";
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, expected);
}

TEST(FieldCache, LocalTablesOfSuccessiveCallsAndOneThatEscapes) {
  // f(n) reads its parameter at the same instructions in every call, then returns its local table;
  // the caller reads n from each returned table.
  Program p;
  int32_t skip = p.Op(BC_JMP, 0);
  int32_t f = p.Here();
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADPARAM_S, p.S("n"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
  p.Op(BC_PUSH_R, 0);
  p.LoadN(0, 0);
  p.Op(BC_ADD);
  p.Print(0);
  p.Op(BC_MLOCAL);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 0, p.S("n"));
  p.Print(0);
  p.Op(BC_MLOCAL);
  p.Op(BC_MGET_R, 0);
  p.Op(BC_RET);
  p.At(skip).a.i = p.Here();
  for (double n : {5.0, 7.0, 9.0}) {
    p.OpA(BC_PUSH_N, n);
    p.Op(BC_LOAD_R_L, 9, f);
    p.Op(BC_CALL_R, 9, 1);
    AssignGlobal(p, "cur");
    p.Op(BC_MGLOBAL);
    p.Op(BC_MLOAD_S, p.S("cur"));
    p.Op(BC_OPT_LOADSINGLEVAR_R_S, 1, p.S("n"));
    p.Print(1);
  }
  p.Op(BC_END);

  RunResult r = RunBothWays(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, Lines({5, 5, 5, 7, 7, 7, 9, 9, 9}));
}

}  // namespace
