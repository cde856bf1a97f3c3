// Cursors, snapshots and iterators that outlive what they point at (meaningful under ASan).
#include <gtest/gtest.h>

#include "program_builder.h"
#include "vm/machine.h"

namespace {

using namespace vmtest;

TEST(CursorSafety, SavedCursorIntoADeletedFieldStaysWritable) {
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MSET_S, p.S("old"));
  p.Op(BC_MPUSH);                 // saved cursor: the field x
  p.Op(BC_MGLOBAL);
  p.Op(BC_MDEL_S, p.S("x"));      // x is deleted under the saved cursor
  p.LoadS(0, "written");
  p.Op(BC_OPT_MSSP_R, 0);         // writes into the deleted field's variable
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("x"));      // a new x: UNSET
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 1, p.S("x"));
  p.Op(BC_TYPEOF_R_R, 1, 1);
  p.Print(1);
  p.Op(BC_GC);                    // the kept variable is freed once no cursor points at it
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "0\n");
}

TEST(CursorSafety, ManyDeletedCursorTargetsWithoutACollection) {
  // 5000 times: delete the field a saved cursor points at, then write through that cursor. The
  // kept variables are checked and freed in batches, never while a cursor points at one.
  Program p;
  p.LoadN(8, 5000);
  p.LoadN(7, 1);
  int32_t top = p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MLOAD_S, p.S("x"));
  p.Op(BC_MSET_S, p.S("value"));
  p.Op(BC_MPUSH);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MDEL_S, p.S("x"));
  p.Op(BC_MPOP);
  p.Op(BC_MSET_S, p.S("written after delete"));
  p.Op(BC_MGET_R, 1);
  p.Op(BC_SUB_R_R, 8, 7);
  p.Op(BC_JMPT_R, 8, top);
  p.Print(1);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "written after delete\n");
}

TEST(CursorSafety, CursorIntoASweptTable) {
  Program p;
  p.Op(BC_NEWTBL_R, 5);
  p.Op(BC_MLOAD_R, 5);
  p.Op(BC_MADD_S, p.S("f"));
  p.Op(BC_MLOAD_S, p.S("f"));     // cursor: a field of the table only register 5 holds
  p.Op(BC_CLR_R, 5);
  p.Op(BC_GC);                    // the table is swept; the field stays for the cursor
  p.Op(BC_MSET_S, p.S("still here"));
  p.Op(BC_MGET_R, 1);
  p.Print(1);
  p.Op(BC_NEWTBL_R, 2);
  p.Op(BC_MSET_R, 2);             // the kept field now refers to a table: it is a root
  p.Op(BC_MPUSH);
  p.Op(BC_CLR_R, 2);
  p.Op(BC_GC);
  p.Op(BC_MLOAD_S, p.S("nothing"));
  RunResult r = Execute(p);
  EXPECT_EQ(r.out, "still here\n");
  EXPECT_EQ(r.error, ":0: runtime error: Identifier 'nothing' not found (BC_MLOAD_S)");
}

TEST(CursorSafety, CursorIntoAReturnedCallsLocals) {
  // The call leaves a saved cursor on its local v; after the return it is popped and written.
  // Each call's v starts UNSET: the recycled local table was emptied, the kept v was not in it.
  Program s;
  int32_t label = s.Op(BC_LOAD_R_L, 6, 0);
  s.Op(BC_CALL_R, 6, 1);
  s.Op(BC_MPOP);
  s.Op(BC_MSET_S, s.S("after return"));
  s.Op(BC_MGET_R, 1);
  s.Print(1);
  s.Op(BC_CALL_R, 6, 1);
  s.Op(BC_MPOP);
  s.Op(BC_MGET_R, 1);
  s.Print(1);
  s.Op(BC_END);
  s.At(label).b.i = s.Op(BC_MLOCAL);
  s.Op(BC_MADD_S, s.S("v"));
  s.Op(BC_MLOAD_S, s.S("v"));
  s.Op(BC_MGET_R, 1);
  s.Op(BC_TYPEOF_R_R, 1, 1);      // 0 on every call: the recycled table was emptied
  s.Print(1);
  s.Op(BC_MSET_S, s.S("local"));
  s.Op(BC_MPUSH);
  s.Op(BC_RET);
  RunResult r = Execute(s);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "0\nafter return\n0\nlocal\n");
}

TEST(CursorSafety, StringsWrittenIntoAReturnedCallsLocalsAreFreed) {
  // The cursor stays on the frame's `locals` after the return; a string written there is freed by
  // the next call at that depth, and the last one at the end of the run (a leak under ASan).
  // Each string is made by a concatenation, so that no stale copy of its pointer hides a leak.
  Program s;
  int32_t label = s.Op(BC_LOAD_R_L, 6, 0);
  for (const char* text : {"first", "second", "third", "fourth"}) {
    s.Op(BC_CALL_R, 6, 1);
    s.LoadS(2, text);
    s.LoadS(3, " string");
    s.Op(BC_ADD_R_R, 2, 3);
    s.Op(BC_MSET_R, 2);
    s.Op(BC_CLR_R, 2);
  }
  s.Op(BC_MGET_R, 1);
  s.Print(1);
  s.Op(BC_END);
  s.At(label).b.i = s.Op(BC_MLOCAL);
  s.Op(BC_RET);
  RunResult r = Execute(s);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "fourth string\n");
}

TEST(CursorSafety, CursorOnAPoppedStackSlot) {
  Program p;
  p.Op(BC_PUSH_S, p.S("a"));
  p.Op(BC_MSTACK);
  p.Op(BC_POP_R, 3);              // the slot's string moved to register 3
  p.Op(BC_MGET_R, 1);             // the dead slot reads UNSET
  p.Op(BC_TYPEOF_R_R, 1, 1);
  p.Print(1);
  p.Op(BC_MSET_S, p.S("dead"));   // a string in a dead slot ...
  p.OpA(BC_PUSH_N, 1);            // ... freed by the push that reuses it
  p.Op(BC_MGET_R, 1);
  p.Print(1);
  p.Op(BC_POP_R, 2);
  p.Op(BC_MSET_S, p.S("left at the end"));  // freed at shutdown
  // The same far above the stack's depth at the end and the slots a command may use: the end
  // frees every slot a cursor on the stack has reached, and leaves it UNSET. (The sanitizer sees
  // no leak when it does not: the stack is a global that still points at the string.)
  constexpr int kDepth = 40;
  for (int i = 0; i < kDepth; ++i) p.OpA(BC_PUSH_N, i);
  p.Op(BC_MSTACK);
  for (int i = 0; i < kDepth; ++i) p.Op(BC_POP_R, 2);
  p.LoadS(0, "left ");
  p.Op(BC_PUSH_R, 0);
  p.LoadS(0, "deep");
  p.Op(BC_ADD);      // a string of the run's own, not one of the image
  p.Op(BC_MSET_R, 0);
  p.Op(BC_CLR_R, 0);  // the dead slot holds the only reference
  p.Print(3);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "0\n1\na\n");
  EXPECT_EQ(renv::vm::gStack[kDepth - 1].type, UNSET);
}

TEST(CursorSafety, LocalTableCopiedOutOfItsCallOutlivesTheCall) {
  Program p;
  p.debug = true;
  int32_t label = p.Op(BC_LOAD_R_L, 6, 0);
  p.Op(BC_CALL_R, 6, 1);
  p.Op(BC_GC);                    // the escaped table is reachable from register 3
  p.Op(BC_MLOAD_R, 3);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 1, p.S("k"));
  p.Print(1);
  p.Op(BC_MGLOBAL);
  p.Op(BC_CLR_R, 3);
  p.Op(BC_GC);                    // now it goes, through the collector
  p.Op(BC_END);
  p.At(label).b.i = p.Op(BC_MLOCAL);
  p.Op(BC_MGET_R, 3);             // register 3 := the call's own local table
  p.Op(BC_MADD_S, p.S("k"));
  p.Op(BC_MLOAD_S, p.S("k"));
  p.Op(BC_MSET_S, p.S("kept"));
  p.Op(BC_RET);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out.substr(0, r.out.find("\nrenv:")), "kept\ngc: Released 1 tables\n");
}

TEST(CursorSafety, ParentSnapshotOfAnOuterCallEscapesAndOfASweptTableIsDropped) {
  Program p;
  int32_t label = p.Op(BC_LOAD_R_L, 6, 0);
  p.Op(BC_CALL_R, 6, 1);
  p.Op(BC_GC);
  p.Op(BC_SIZEOF_R_R, 1, 4);      // register 4: the outer call's locals, still alive
  p.Print(1);
  // A parent table swept by the collector is not handed out.
  p.Op(BC_NEWTBL_R, 5);
  p.Op(BC_MLOAD_R, 5);
  p.Op(BC_MADD_S, p.S("f"));
  p.Op(BC_MLOAD_S, p.S("f"));     // parent: the table in register 5
  p.Op(BC_CLR_R, 5);
  p.Op(BC_GC);
  p.Op(BC_LOADPARENT_R, 2);
  p.Op(BC_SIZEOF_R_R, 2, 2);
  p.Print(2);
  p.Op(BC_END);
  // The outer call: a local, then a nested call that reads the parent snapshot (the outer locals).
  p.At(label).b.i = p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("a"));
  p.Op(BC_MADD_S, p.S("b"));
  p.Op(BC_MLOAD_S, p.S("a"));     // parent: the outer call's local table
  int32_t inner = p.Op(BC_LOAD_R_L, 7, 0);
  p.Op(BC_CALL_R, 7, 1);
  p.Op(BC_RET);
  p.At(inner).b.i = p.Op(BC_LOADPARENT_R, 4);
  p.Op(BC_RET);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "2\n0\n");
}

TEST(CursorSafety, IteratorsOverReturnedLocalsAndOverwrittenFrameLocals) {
  Program p;
  int32_t label = p.Op(BC_LOAD_R_L, 6, 0);
  p.Op(BC_CALL_R, 6, 1);
  p.Op(BC_GC);
  p.Op(BC_IHASNEXT);              // the iterator started in the call
  p.Op(BC_IKEY_R, 1);
  p.Print(1);
  p.Op(BC_IFREE);
  p.Op(BC_IPOP);
  p.Op(BC_CALL_R, 6, 2);
  p.Op(BC_IFREE);
  p.Op(BC_IPOP);
  p.Op(BC_END);
  p.At(label).b.i = p.Op(BC_MLOCAL);
  p.Op(BC_MADD_S, p.S("key"));
  p.Op(BC_IPUSH);
  p.LoadN(0, 1);
  p.Op(BC_TEST_R, 0);
  p.Op(BC_ILOAD);                 // iterating the call's own locals
  p.Op(BC_MSET_S, p.S("frame locals overwritten"));  // the frame's locals variable itself
  p.Op(BC_RET);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "key\n");
}

}  // namespace
