// Saved cursors under a deep memory stack: values moved by INSERT and FREE_KEY take their cursors
// along, and entries freed under a cursor are kept, exactly as under a shallow stack, and neither
// costs a scan of the whole stack per value.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "contract/command_list.h"
#include "program_builder.h"
#include "vm/reclaim.h"

namespace {

using namespace vmtest;

constexpr int32_t kTable = 5;  // register holding the table under test

int32_t Command(std::string_view function) {
  for (int32_t i = 0; i < kCommandCount; ++i) {
    if (kCommands[i].function == function) return i;
  }
  ADD_FAILURE() << "no command " << function;
  return 0;
}

// SYS command(table, key[, text]).
void TableCommand(Program& p, std::string_view function, int32_t key, const char* text = nullptr) {
  p.Op(BC_PUSH_R, kTable);
  p.OpA(BC_PUSH_N, key);
  if (text) p.Op(BC_PUSH_S, p.S(text));
  p.Op(BC_SYS_N_N, Command(function), text ? 3 : 2);
}

void ClearTable(Program& p, int32_t reg) {
  p.Op(BC_PUSH_R, reg);
  p.Op(BC_SYS_N_N, Command("TblClear"), 1);
}

// The cursor := table[key].
void Enter(Program& p, int32_t key) {
  p.Op(BC_MLOAD_R, kTable);
  p.Op(BC_MLOAD_N, key);
}

void SetField(Program& p, int32_t key, const std::string& text) {
  p.Op(BC_MLOAD_R, kTable);
  p.Op(BC_MADD_N, key);
  p.Op(BC_MLOAD_N, key);
  p.Op(BC_MSET_S, p.S(text));
}

// Prints what the cursor points at.
void PrintCursor(Program& p) {
  p.Op(BC_MGET_R, 1);
  p.Print(1);
}

// A table of `count` fields in register `reg`, cleared at once, so that the cursor checks of its
// entries run on the stack as it is now (building its index when the stack is deep).
void ClearAFreshTable(Program& p, int32_t reg, int32_t count) {
  p.Op(BC_NEWTBL_R, reg);
  for (int32_t k = 0; k < count; ++k) {
    p.Op(BC_MLOAD_R, reg);
    p.Op(BC_MADD_N, k);
  }
  ClearTable(p, reg);
}

// Turns the index back on however the test ends.
struct IndexGuard {
  explicit IndexGuard(bool deny) { renv::vm::DenyCursorIndexForTesting(deny); }
  ~IndexGuard() { renv::vm::DenyCursorIndexForTesting(false); }
};

std::string Text(int32_t key) { return "v" + std::to_string(key); }

TEST(DeepCursorStack, CursorsFollowARunMovedUnderThem) {
  // The table: a run of keys 0..39 and a key 50 apart from it. Saved cursor i is set on key
  // (7 i) mod 41 (41 meaning key 50), so a deep stack holds every key several times; the memory
  // cursor is on key 20. After the command the table and every cursor are read back, the table is
  // cleared under the cursors, its freed entries are reused, and each cursor must still read the
  // value it was set on: a cursor left on a value's old place, or an entry freed under a cursor,
  // reads something else.
  constexpr int32_t kRun = 40;
  constexpr int32_t kApart = 50;
  struct Case {
    const char* name;
    bool insert;  // INSERT "z" at key, else FREE_KEY key
    int32_t key;
    int32_t depth;
    bool indexBefore;  // the stack's index is already built when the command starts
    bool denied;       // no memory for the index
  };
  const Case cases[] = {
      {"insert, shallow", true, 0, 5, false, false},
      {"insert, deep", true, 0, 100, false, false},
      {"insert mid-run, deep, index built before", true, 13, 100, true, false},
      {"insert, deep, no index", true, 3, 100, false, true},
      {"free key, shallow", false, 0, 5, false, false},
      {"free key, deep", false, 0, 100, false, false},
      {"free key mid-run, deep, index built before", false, 13, 100, true, false},
      {"free key, deep, no index", false, 3, 100, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndexGuard guard(c.denied);
    std::map<int32_t, std::string> table;
    Program p;
    p.Op(BC_NEWTBL_R, kTable);
    for (int32_t k = 0; k < kRun; ++k) table[k] = Text(k);
    table[kApart] = Text(kApart);
    for (auto& [k, text] : table) SetField(p, k, text);

    std::vector<std::string> saved;
    for (int32_t i = 0; i < c.depth; ++i) {
      int32_t k = (7 * i) % (kRun + 1);
      if (k == kRun) k = kApart;
      Enter(p, k);
      p.Op(BC_MPUSH);
      saved.push_back(table[k]);
    }
    if (c.indexBefore) ClearAFreshTable(p, 6, 40);
    Enter(p, 20);
    std::string expected = table[20] + "\n";

    if (c.insert) {
      TableCommand(p, "TblInsert", c.key, "z");
      std::map<int32_t, std::string> after;
      for (auto& [k, text] : table) after[k >= c.key && k < kRun ? k + 1 : k] = text;
      after[c.key] = "z";
      table = after;
    } else {
      TableCommand(p, "TblFreeKey", c.key);
      std::map<int32_t, std::string> after;
      for (auto& [k, text] : table) {
        if (k != c.key) after[k > c.key && k < kRun ? k - 1 : k] = text;
      }
      table = after;
    }
    PrintCursor(p);
    for (auto& [k, text] : table) {
      Enter(p, k);
      PrintCursor(p);
      expected += text + "\n";
    }
    p.Op(BC_SIZEOF_R_R, 1, kTable);
    p.Print(1);
    expected += std::to_string(table.size()) + "\n";

    ClearTable(p, kTable);
    for (int32_t k = 0; k <= kApart; ++k) SetField(p, k, "reused");
    for (auto s = saved.rbegin(); s != saved.rend(); ++s) {
      p.Op(BC_MPOP);
      PrintCursor(p);
      expected += *s + "\n";
    }
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.out, expected);
  }
}

TEST(DeepCursorStack, EntriesFreedUnderDeepCursorsAreKept) {
  // 40 saved cursors on every third of 30 fields, then the fields are freed together: by CLEAR,
  // by a collection sweeping their table, or by the return of the call they are the locals of.
  // Freed entries are reused before the cursors are read.
  constexpr int32_t kFields = 30;
  constexpr int32_t kDepth = 40;
  enum Release { kClear, kSweep, kReturn };
  struct Case {
    const char* name;
    Release release;
    bool denied;
  };
  const Case cases[] = {
      {"clear", kClear, false},
      {"sweep", kSweep, false},
      {"return", kReturn, false},
      {"clear, no index", kClear, true},
      {"return, no index", kReturn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndexGuard guard(c.denied);
    Program p;
    // The fields and the cursors, in the table that `enter` makes the cursor's.
    auto fields = [&](auto enter) {
      for (int32_t k = 0; k < kFields; ++k) {
        enter();
        p.Op(BC_MADD_N, k);
        p.Op(BC_MLOAD_N, k);
        p.Op(BC_MSET_S, p.S(Text(k)));
      }
      for (int32_t i = 0; i < kDepth; ++i) {
        enter();
        p.Op(BC_MLOAD_N, (3 * i) % kFields);
        p.Op(BC_MPUSH);
      }
      p.Op(BC_MGLOBAL);
    };
    if (c.release == kReturn) {
      int32_t label = p.Op(BC_LOAD_R_L, 6, 0);
      p.Op(BC_CALL_R, 6, 1);
      int32_t skip = p.Op(BC_JMP, 0);
      p.At(label).b.i = p.Here();
      fields([&] { p.Op(BC_MLOCAL); });  // the call's own local table, cleared by the return
      p.Op(BC_RET);
      p.At(skip).a.i = p.Here();
    } else {
      p.Op(BC_NEWTBL_R, kTable);
      fields([&] { p.Op(BC_MLOAD_R, kTable); });
      if (c.release == kClear) ClearTable(p, kTable);
      if (c.release == kSweep) {
        p.Op(BC_CLR_R, kTable);
        p.Op(BC_GC);
      }
    }
    p.Op(BC_NEWTBL_R, kTable);
    for (int32_t k = 0; k < kFields; ++k) SetField(p, k, "reused");
    std::string expected;
    for (int32_t i = kDepth - 1; i >= 0; --i) {
      p.Op(BC_MPOP);
      PrintCursor(p);
      expected += Text((3 * i) % kFields) + "\n";
    }
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.out, expected);
  }
}

TEST(DeepCursorStack, EveryWriteToASavedCursorReachesTheIndex) {
  // A deep stack of cursors on one global, its index built; then the instructions of a case point
  // a saved cursor at t[0] and leave the depth as it was, and t is cleared. t[0] must be kept for
  // it. The two saved cursors on top are read last.
  enum Write { kSwap, kMals, kPopPush, kPopPopPushPush, kPopSwap };
  struct Case {
    const char* name;
    Write write;
    const char* expected;
  };
  const Case cases[] = {{"swap", kSwap, "t0\nglobal\n"},
                        {"create and enter", kMals, "t0\nglobal\n"},
                        {"pop, push", kPopPush, "t0\nglobal\n"},
                        {"pop twice, push twice", kPopPopPushPush, "global\nt0\n"},
                        {"pop, swap", kPopSwap, "t0\nglobal\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    p.Op(BC_NEWTBL_R, kTable);
    p.Op(BC_MGLOBAL);
    p.Op(BC_MADD_S, p.S("g"));
    p.Op(BC_MLOAD_S, p.S("g"));
    p.Op(BC_MSET_S, p.S("global"));
    for (int32_t i = 0; i < 30; ++i) p.Op(BC_MPUSH);
    ClearAFreshTable(p, 6, 40);
    switch (c.write) {
      case kSwap:
        SetField(p, 0, "t0");
        p.Op(BC_MSWAP);
        break;
      case kMals:
        SetField(p, 0, "t0");
        p.Op(BC_MLOAD_R, kTable);
        p.Op(BC_OPT_MALS_N, 0);  // the top saved cursor: t[0]; the cursor: the global
        break;
      case kPopPush:
        p.Op(BC_MPOP);
        SetField(p, 0, "t0");
        p.Op(BC_MPUSH);
        break;
      case kPopSwap:  // the index was built one slot deeper
        p.Op(BC_MPOP);
        SetField(p, 0, "t0");
        p.Op(BC_MSWAP);
        break;
      case kPopPopPushPush:  // the slot below the top changes
        p.Op(BC_MPOP);
        p.Op(BC_MPOP);
        SetField(p, 0, "t0");
        p.Op(BC_MPUSH);
        p.Op(BC_MGLOBAL);
        p.Op(BC_MLOAD_S, p.S("g"));
        p.Op(BC_MPUSH);
        break;
    }
    p.Op(BC_MGLOBAL);
    ClearTable(p, kTable);
    SetField(p, 1, "reused");
    p.Op(BC_MPOP);
    PrintCursor(p);
    p.Op(BC_MPOP);
    PrintCursor(p);
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.out, c.expected);
  }
}

TEST(DeepCursorStack, LongRunsUnderTheDeepestStackScanItOnlyAFewTimes) {
  // 20,000 saved cursors on the 20,000 values of a run; INSERT and FREE_KEY move the whole run
  // and CLEAR frees it. One scan of the stack per value would compare 20,000 x 60,000 slots.
  constexpr int32_t kCount = 20000;
  Program p;
  p.LoadN(7, 1);
  p.Op(BC_NEWTBL_R, kTable);
  p.LoadN(8, kCount);
  int32_t fill = p.Op(BC_SUB_R_R, 8, 7);  // keys from the top down: no insert moves anything
  p.Op(BC_PUSH_R, kTable);
  p.Op(BC_PUSH_R, 8);
  p.Op(BC_PUSH_R, 8);
  p.Op(BC_SYS_N_N, Command("TblInsert"), 3);
  p.Op(BC_JMPT_R, 8, fill);
  p.LoadN(8, kCount);
  int32_t save = p.Op(BC_SUB_R_R, 8, 7);
  p.Op(BC_MLOAD_R, kTable);
  p.Op(BC_MLOAD_R, 8);
  p.Op(BC_MPUSH);
  p.Op(BC_JMPT_R, 8, save);
  p.Op(BC_MGLOBAL);
  TableCommand(p, "TblInsert", 0, "z");
  TableCommand(p, "TblFreeKey", 0);
  ClearTable(p, kTable);
  p.Op(BC_MPOP);  // the last saved: on the value first at key 0
  PrintCursor(p);
  p.Op(BC_MPOP);
  PrintCursor(p);
  uint64_t before = renv::vm::SavedCursorSlotsScanned();
  RunResult r = Execute(p);
  uint64_t scanned = renv::vm::SavedCursorSlotsScanned() - before;
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "0\n1\n");
  EXPECT_LE(scanned, uint64_t{64} * kCount);
}

}  // namespace
