// The table allocator and the collector, observed through the debug messages.
#include <gtest/gtest.h>

#include "program_builder.h"
#include "vm/collector.h"

namespace {

using namespace vmtest;

// Appends a loop that runs `body` `count` times with register 9 counting from 0.
template <typename Body>
void Repeat(Program& p, int count, Body body) {
  p.LoadN(9, 0);
  p.LoadN(8, count);
  int32_t top = p.Here();
  body();
  p.LoadN(7, 1);
  p.Op(BC_ADD_R_R, 9, 7);
  p.Op(BC_MOVE_R_R, 7, 9);
  p.Op(BC_LT_R_R, 7, 8);
  p.Op(BC_JMPT_R, 7, top);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Collector, FullTableOfLiveTablesDoublesTheCapacity) {
  // The program memory, "args" and t, then 510 tables kept in t: the 513th registration finds 512
  // live tables, releases nothing and grows.
  Program p;
  p.debug = true;
  p.Op(BC_NEWTBL_R, 5);
  p.Op(BC_MLOAD_R, 5);
  Repeat(p, 510, [&] {
    p.Op(BC_MADD_R, 9);
    p.Op(BC_MLOAD_R, 9);
    p.Op(BC_NEWTBL_R, 0);
    p.Op(BC_MSET_R, 0);
    p.Op(BC_MLOAD_R, 5);
  });
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(Count(r.out, "gc: Increasing capacity from 512 to 1024\n"), 1u) << r.out;
  EXPECT_EQ(Count(r.out, "gc: Released"), 0u);
  EXPECT_NE(r.out.find("gc: Disposed 513 tables\n"), std::string::npos);
}

TEST(Collector, UnreachableCycleIsReleasedAndLiveOnesStay) {
  Program p;
  p.debug = true;
  p.Op(BC_NEWTBL_R, 1);
  p.Op(BC_NEWTBL_R, 2);
  p.Op(BC_MLOAD_R, 1);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MSET_R, 2);
  p.Op(BC_MLOAD_R, 2);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MSET_R, 1);
  p.Op(BC_MGLOBAL);
  p.Op(BC_GC);           // both reachable from registers
  p.PrintText("--");
  p.Op(BC_CLR_R, 1);
  p.Op(BC_CLR_R, 2);
  p.Op(BC_GC);
  p.Op(BC_END);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 32), "--\ngc: Released 2 tables\n\nrenv: ") << r.out;
}

TEST(Collector, LockedCollectorGrowsAndCatchesUpOnUnlock) {
  Program p;
  p.debug = true;
  p.Op(BC_LOCKGC);
  p.Op(BC_LOCKGC);
  Repeat(p, 600, [&] { p.Op(BC_NEWTBL_R, 0); });
  p.Op(BC_GC);           // locked: nothing
  p.PrintText("unlock once");
  p.Op(BC_UNLOCKGC);     // still locked
  p.PrintText("unlock twice");
  p.Op(BC_UNLOCKGC);     // depth 0 after growth: one collection
  p.Op(BC_END);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0);
  // All 600 go: Pln's result replaced the last one in register 0. The program memory and "args" stay.
  EXPECT_EQ(r.out.substr(0, r.out.find("\nrenv:")),
            "gc: Increasing capacity from 512 to 1024\nunlock once\nunlock twice\ngc: Released 600 tables\n");
}

TEST(Collector, OnlyAllocationForcedCollectionsGrowByTheTimingRule) {
  // 300 requested collections, each releasing one table, come far less than a second apart: the
  // allocation table keeps its size (growing here would double it every 16 rounds, without bound).
  Program requested;
  requested.debug = true;
  Repeat(requested, 300, [&] {
    requested.Op(BC_NEWTBL_R, 0);
    requested.Op(BC_CLR_R, 0);
    requested.Op(BC_GC);
  });
  RunResult r = Execute(requested);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Count(r.out, "gc: Released 1 tables\n"), 300u);
  EXPECT_EQ(Count(r.out, "gc: Increasing"), 0u);

  // Garbage that fills the table again and again: after 16 quick releasing collections the 17th
  // doubles it. Each releases all but three: the program memory, "args" and the table register 0
  // still holds while the next one is allocated.
  Program forced;
  forced.debug = true;
  Repeat(forced, 20 * 510, [&] { forced.Op(BC_NEWTBL_R, 0); });
  r = Execute(forced);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Count(r.out, "gc: Released 509 tables\n"), 17u) << r.out;
  EXPECT_NE(r.out.find("gc: Increasing capacity from 512 to 1024\n"), std::string::npos) << r.out;
}

TEST(Collector, NewTableKeepsTheTableItReplacesAsARoot) {
  // 511 tables made one after the other in register 4. The 511th finds the allocation table full
  // (the program memory, "args" and 510 tables): the collection its allocation runs still sees the
  // 510th in the register and releases only the 509 before it. At the end that one is garbage
  // too, and the program memory, "args" and the last table are disposed of.
  Program p;
  p.debug = true;
  Repeat(p, 511, [&] { p.Op(BC_NEWTBL_R, 4); });
  p.Op(BC_END);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  std::string gc;
  for (size_t at = r.out.find("gc: "); at != std::string::npos; at = r.out.find("gc: ", at + 1))
    gc += r.out.substr(at, r.out.find('\n', at) + 1 - at);
  EXPECT_EQ(gc, "gc: Released 509 tables\ngc: Released 1 tables\ngc: Disposed 3 tables\n") << r.out;
}

TEST(Collector, LocalsAndIteratorsAreRoots) {
  Program p;
  p.debug = true;
  int32_t label = p.Op(BC_LOAD_R_L, 6, 0);
  p.Op(BC_CALL_R, 6, 1);
  p.PrintText("returned");
  p.Op(BC_GC);           // the local's table is gone with the call
  p.Op(BC_NEWTBL_R, 5);
  p.Op(BC_MLOAD_R, 5);
  p.Op(BC_IPUSH);
  p.Op(BC_ILOAD);
  p.Op(BC_IPOP);         // left in a slot above the current one, still alive
  p.Op(BC_MGLOBAL);
  p.Op(BC_CLR_R, 5);
  p.Op(BC_GC);
  p.PrintText("iterating");
  p.Op(BC_IPUSH);
  p.Op(BC_IFREE);
  p.Op(BC_GC);
  p.Op(BC_END);
  p.At(label).b.i = p.Op(BC_NEWTBL_R, 0);
  p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("t"));
  p.Op(BC_MLOAD_S, p.S("t"));
  p.Op(BC_MSET_R, 0);
  p.Op(BC_MGLOBAL);
  p.Op(BC_CLR_R, 0);
  p.Op(BC_GC);           // only the local refers to the table: it stays
  p.PrintText("in call");
  p.Op(BC_RET);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out.substr(0, r.out.find("\nrenv:")),
            "in call\nreturned\ngc: Released 1 tables\niterating\ngc: Released 1 tables\n");
}

TEST(Collector, MillionLevelNestingIsCopiedAndCollectedWithoutRecursion) {
  // t = {n = {n = {...}}} a million levels deep, copied, then everything dropped and collected.
  Program p;
  p.debug = true;
  p.Op(BC_NEWTBL_R, 0);
  p.Op(BC_MOVE_R_R, 1, 0);
  Repeat(p, 1000000, [&] {
    p.Op(BC_NEWTBL_R, 2);
    p.Op(BC_MLOAD_R, 1);
    p.Op(BC_MADD_S, p.S("n"));
    p.Op(BC_MLOAD_S, p.S("n"));
    p.Op(BC_MSET_R, 2);
    p.Op(BC_MOVE_R_R, 1, 2);
  });
  p.Op(BC_MGLOBAL);
  p.Op(BC_COPY_R_R, 3, 0);
  p.Op(BC_CLR_R, 1);
  p.Op(BC_CLR_R, 2);
  p.Op(BC_GC);
  p.PrintText("copied");
  // Walk the copy to its bottom: a million and one tables.
  p.Op(BC_MOVE_R_R, 4, 3);
  p.LoadN(5, 0);
  p.LoadN(6, 1);
  int32_t walk = p.Op(BC_ADD_R_R, 5, 6);
  p.Op(BC_MLOAD_R, 4);
  p.Op(BC_SIZEOF_R_R, 7, 4);
  int32_t done = p.Op(BC_JMPF_R, 7, 0);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 4, p.S("n"));
  p.Op(BC_JMP, walk);
  p.At(done).b.i = p.Here();
  p.Print(5);
  p.Op(BC_MGLOBAL);
  p.Op(BC_CLR_R, 0);
  p.Op(BC_CLR_R, 3);
  p.Op(BC_CLR_R, 4);
  p.Op(BC_GC);
  p.Op(BC_END);
  RunResult r = Execute(p);
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_NE(r.out.find("copied\n1000001\ngc: Released 2000002 tables\n"), std::string::npos)
      << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
}

TEST(Collector, MarkStackThatCannotGrowStillKeepsEveryLiveTable) {
  // keep[i] = {x = {v = i}} for 1000 i, with a garbage table per pass, while the mark stack holds
  // two tables: nearly every push is dropped and marking must rescan. Every inner table must
  // survive the many collections (the sum of the v) and the garbage must still go.
  LimitMarkStackForTesting(2);
  Program p;
  p.debug = true;
  p.Op(BC_NEWTBL_R, 5);
  Repeat(p, 1000, [&] {
    p.Op(BC_NEWTBL_R, 3);
    p.Op(BC_MLOAD_R, 3);
    p.Op(BC_MADD_S, p.S("v"));
    p.Op(BC_MLOAD_S, p.S("v"));
    p.Op(BC_MSET_R, 9);
    p.Op(BC_NEWTBL_R, 4);
    p.Op(BC_MLOAD_R, 4);
    p.Op(BC_MADD_S, p.S("x"));
    p.Op(BC_MLOAD_S, p.S("x"));
    p.Op(BC_MSET_R, 3);
    p.Op(BC_MLOAD_R, 5);
    p.Op(BC_MADD_R, 9);
    p.Op(BC_MLOAD_R, 9);
    p.Op(BC_MSET_R, 4);
    p.Op(BC_NEWTBL_R, 6);
  });
  p.Op(BC_MGLOBAL);
  p.Op(BC_CLR_R, 3);
  p.Op(BC_CLR_R, 4);
  p.Op(BC_CLR_R, 6);
  p.Op(BC_GC);
  p.LoadN(1, 0);
  Repeat(p, 1000, [&] {
    p.Op(BC_MLOAD_R, 5);
    p.Op(BC_MLOAD_R, 9);
    p.Op(BC_MLOAD_S, p.S("x"));
    p.Op(BC_MLOAD_S, p.S("v"));
    p.Op(BC_MGET_R, 0);
    p.Op(BC_ADD_R_R, 1, 0);
  });
  p.Print(1);
  p.Op(BC_END);
  RunResult r = Execute(p);
  LimitMarkStackForTesting(0);
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_NE(r.out.find("\n499500\n"), std::string::npos) << r.out;
  EXPECT_GT(Count(r.out, "gc: Released"), 1u) << r.out;
}

}  // namespace
