// The memory cursor and the table opcodes.
#include <gtest/gtest.h>

#include "program_builder.h"

namespace {

using namespace vmtest;

// Assembles small bytecode programs, runs them with Execute and judges them by printed output,
// status and error text. The programs steer a cursor: it starts at the globals or at a table in a
// register, a key is added, a load moves the cursor onto that entry, and a set or get works on the
// place it has reached. A key must be added before it can be loaded, and going back up means
// starting again from the globals, a register or a saved cursor.
TEST(MemoryOpcodes, AddLoadSetGetThroughNestedTables) {
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("t"));
  p.Op(BC_MLOAD_S, p.S("t"));
  p.Op(BC_NEWTBL_R, 0);
  p.Op(BC_MSET_R, 0);          // t = {}
  p.Op(BC_MADD_N, 5);
  p.Op(BC_MLOAD_N, 5);
  p.Op(BC_MSET_S, p.S("five"));  // t[5] = 'five'
  // The cursor still stands on t[5], so the walk to t starts again from the globals.
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("t"));
  p.LoadS(1, "5");
  p.Op(BC_MADD_R, 1);           // t['5'] (a different key from 5)
  p.Op(BC_MLOAD_R, 1);
  p.OpA(BC_MSET_N, 2.5);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("t"));
  p.LoadN(2, 5.9);              // NUM 5.9 addresses integer key 5
  p.Op(BC_MLOAD_R, 2);
  p.Op(BC_MGET_R, 3);
  p.Print(3);
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("t"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 4, p.S("5"));
  p.Print(4);
  // The single-variable load read the field without moving the cursor, so this get fetches t
  // itself. Its size is 2, since 5 and '5' are separate entries.
  p.Op(BC_MGET_R, 5);
  p.Op(BC_SIZEOF_R_R, 5, 5);
  p.Print(5);
  p.Op(BC_MADD_S, p.S("5"));    // existing field keeps its value
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 4, p.S("5"));
  p.Print(4);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "five\n2.5\n2\n2.5\n");
}

// A key of -2.9 must find entry -2; rounding down would look for -3 and fail. The program builds
// its table in register 5 and needs no globals.
TEST(MemoryOpcodes, NegativeNumberKeysTruncateTowardZero) {
  Program p;
  p.Op(BC_NEWTBL_R, 5);
  p.Op(BC_MLOAD_R, 5);          // the register itself becomes the cursor
  p.Op(BC_MADD_N, -2);
  p.Op(BC_MLOAD_N, -2);
  p.OpA(BC_MSET_N, 7);
  p.Op(BC_MLOAD_R, 5);
  p.LoadN(1, -2.9);
  p.Op(BC_MLOAD_R, 1);
  p.Op(BC_MGET_R, 2);
  p.Print(2);
  // The cursor now stands on register 5 and not on an entry of its table, so the set replaces the
  // whole table with 9, as the last print shows.
  p.Op(BC_MLOAD_R, 5);
  p.OpA(BC_MSET_N, 9);          // overwrites register 0 itself
  p.Print(5);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "7\n9\n");
}

// Not an opcode for the machine: the loop below replaces it with three real instructions before
// anything is emitted.
constexpr uint16_t kNotTable = 0xFFFF;

// Some cases also fix the order of checks. BC_OPT_MALS_N on a non-table reports the parent
// although the memory stack is empty as well, BC_OPT_MALS_R with a label reports the register
// first, and BC_OPT_LOADPARAM_S looks at the parent before the value stack.
TEST(MemoryOpcodes, ErrorTexts) {
  struct Case {
    std::vector<std::pair<uint16_t, int32_t>> ops;  // operand A; 's' operands use string 0 = "k"
    const char* error;
  };
  // Register 0 holds NUM 3; register 1 holds 'k'; register 2 a label. kNotTable moves the cursor
  // onto an UNSET global.
  const Case cases[] = {
      {{{kNotTable, 0}, {BC_MADD_S, 0}}, "Can't add identifier 'k', parent is not a table (BC_MADD_S)"},
      {{{kNotTable, 0}, {BC_MADD_N, 7}}, "Can't add index 7, parent is not a table (BC_MADD_N)"},
      {{{kNotTable, 0}, {BC_MADD_R, 1}}, "Can't add identifier 'k', parent is not a table (BC_MADD_R)"},
      {{{kNotTable, 0}, {BC_MADD_R, 0}}, "Can't add index 3, parent is not a table (BC_MADD_R)"},
      {{{BC_MADD_R, 2}}, "Register contains no identifier or index (BC_MADD_R)"},
      {{{BC_OPT_MALS_S, 0}}, "Memory stack is empty (BC_OPT_MALS_S)"},
      {{{BC_OPT_MALS_N, 1}}, "Memory stack is empty (BC_OPT_MALS_N)"},
      {{{BC_OPT_MALS_R, 1}}, "Memory stack is empty (BC_OPT_MALS_R)"},
      {{{BC_OPT_MALS_R, 2}}, "Register contains no identifier or index (BC_OPT_MALS_R)"},
      {{{kNotTable, 0}, {BC_OPT_MALS_N, 4}}, "Can't add index 4, parent is not a table (BC_OPT_MALS_N)"},
      {{{BC_MLOAD_S, 0}}, "Identifier 'k' not found (BC_MLOAD_S)"},
      {{{BC_MLOAD_N, 3}}, "Index 3 not found (BC_MLOAD_N)"},
      {{{BC_MLOAD_R, 1}}, "Identifier k not found (BC_MLOAD_R)"},
      {{{BC_MLOAD_R, 0}}, "Index 3 not found (BC_MLOAD_R)"},
      {{{kNotTable, 0}, {BC_MLOAD_S, 0}}, "Can't load identifier 'k', parent is not a table (BC_MLOAD_S)"},
      {{{kNotTable, 0}, {BC_MLOAD_N, 3}}, "Can't load index 3, parent is not a table (BC_MLOAD_N)"},
      {{{BC_MLOAD_R, 2}}, "Register contains no identifier or index (BC_MLOAD_R)"},
      {{{BC_MPOP, 0}}, "Memory stack is empty (BC_MPOP)"},
      {{{BC_MSWAP, 0}}, "Memory stack is empty (BC_MSWAP)"},
      {{{BC_OPT_MSSP_R, 0}}, "Memory stack is empty (BC_OPT_MSSP_R"},
      {{{BC_MSTACK, 0}}, "Stack is empty (BC_MSTACK)"},
      {{{kNotTable, 0}, {BC_MDEL_S, 0}}, "Variable is not a table (BC_MDEL_S)"},
      {{{BC_MDEL_R, 2}}, "Register contains no identifier or index (BC_MDEL_R)"},
      {{{BC_OPT_LOADSINGLEVAR_R_S, 0}}, "Identifier 'k' not found (BC_OPT_LOADSINGLEVAR_R_S)"},
      {{{kNotTable, 0}, {BC_OPT_LOADSINGLEVAR_R_S, 0}},
       "Can't load identifier 'k', parent is not a table (BC_OPT_LOADSINGLEVAR_R_S)"},
      {{{BC_OPT_LOADSINGLEVARG_R_S, 0}}, "Identifier 'k' not found (BC_OPT_LOADSINGLEVARG_R_S)"},
      {{{kNotTable, 0}, {BC_OPT_LOADPARAM_S, 0}},
       "Can't add identifier 'k', parent is not a table (BC_OPT_LOADPARAM_S)"},
      {{{BC_OPT_LOADPARAM_S, 0}}, "Stack is empty (BC_OPT_LOADPARAM_S)"},
      {{{BC_MLOCAL, 0}}, "Call stack is empty (BC_MLOCAL)"},
  };
  for (const Case& c : cases) {
    Program p;
    // This must be the first string of the program, because the cases name it by the bare index 0.
    p.S("k");
    p.LoadN(0, 3);
    p.LoadS(1, "k");
    p.Op(BC_LOAD_R_L, 2, 0);
    // The cursor starts on an empty table, so a load fails with 'not found' and not with 'not a
    // table'.
    p.Op(BC_NEWTBL_R, 3);
    p.Op(BC_MLOAD_R, 3);
    for (auto [op, a] : c.ops) {
      // Single-variable loads take the name in operand B.
      if (op == kNotTable) {
        // Adding n without setting it leaves an entry that holds no table, and the cursor is moved
        // onto it.
        p.Op(BC_MGLOBAL);
        p.Op(BC_MADD_S, p.S("n"));
        p.Op(BC_MLOAD_S, p.S("n"));
      } else if (op == BC_OPT_LOADSINGLEVAR_R_S || op == BC_OPT_LOADSINGLEVARG_R_S) {
        p.Op(op, 5, a);
      } else {
        p.Op(op, a);
      }
    }
    // The empty output checked below shows that the error ended the run before this print.
    p.PrintText("not reached");
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.error, std::string(":0: runtime error: ") + c.error);
    EXPECT_EQ(r.out, "");
  }
}

// MALS adds a key to the table under the saved cursor and makes the new entry the saved one, while
// MSSP writes a register into that entry and drops it. Each round therefore needs its own MPUSH.
TEST(MemoryOpcodes, MalsCreatesEntersAndSwapsWithTheSavedCursor) {
  // a.b.c = 1 built with MALS, keeping the global cursor saved.
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("a"));
  p.Op(BC_MLOAD_S, p.S("a"));
  p.Op(BC_NEWTBL_R, 0);
  p.Op(BC_MSET_R, 0);
  p.Op(BC_MPUSH);                 // saved: a
  p.Op(BC_OPT_MALS_S, p.S("b"));  // cursor = a (saved), top = a.b (new, UNSET)
  p.Op(BC_NEWTBL_R, 1);
  p.Op(BC_OPT_MSSP_R, 1);         // a.b = {} ; pop
  // The cursor was left on a, so b can be loaded from here without walking down from the globals.
  p.Op(BC_MLOAD_S, p.S("b"));
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_N, 3);
  p.LoadN(2, 1);
  p.Op(BC_OPT_MSSP_R, 2);
  // Walks down afresh, so the printed 1 shows that the entries really hang in the global tree as
  // a, b and 3.
  p.Op(BC_MGLOBAL);
  p.Op(BC_MLOAD_S, p.S("a"));
  p.Op(BC_MLOAD_S, p.S("b"));
  p.Op(BC_MLOAD_N, 3);
  p.Op(BC_MGET_R, 4);
  p.Print(4);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "1\n");
}

// The lock belongs to a loaded iterator, not to the table for good: BC_IFREE lifts it. The output
// 1 and 0 shows both permitted deletions taking effect before the last one fails.
TEST(MemoryOpcodes, DeleteRefusedWhileIteratedAndAllowedAfter) {
  Program p;
  p.Op(BC_NEWTBL_R, 5);
  p.Op(BC_MLOAD_R, 5);
  p.Op(BC_MADD_S, p.S("x"));
  p.Op(BC_MADD_N, 1);
  p.Op(BC_MDEL_N, 1);        // unlocked: deleted
  p.Op(BC_MDEL_N, 99);       // absent: no error
  p.Op(BC_SIZEOF_R_R, 1, 5);
  p.Print(1);
  p.Op(BC_IPUSH);
  p.Op(BC_ILOAD);
  p.Op(BC_IFREE);
  p.Op(BC_MDEL_S, p.S("x"));  // released: allowed
  p.Op(BC_SIZEOF_R_R, 1, 5);
  p.Print(1);
  p.Op(BC_MADD_S, p.S("y"));
  // This iterator is not freed, so the table is locked when the next instruction tries to delete
  // y.
  p.Op(BC_ILOAD);
  p.Op(BC_MDEL_S, p.S("y"));
  RunResult r = Execute(p);
  EXPECT_EQ(r.out, "1\n0\n");
  EXPECT_EQ(r.error, ":0: runtime error: Table is locked (BC_MDEL_S)");
}

// Type tag 0 stands for UNSET in the output. The parent is reported just for a table reached on
// the way, so the first and last prints give 0 while obj is found again as the parent of f.
TEST(MemoryOpcodes, LoadParentYieldsTheTableWalkedThroughExceptGlobalsAndLocals) {
  Program p;
  p.Op(BC_MGLOBAL);
  p.Op(BC_MADD_S, p.S("obj"));
  p.Op(BC_MLOAD_S, p.S("obj"));    // parent: the globals -> UNSET
  p.Op(BC_LOADPARENT_R, 0);
  p.Op(BC_TYPEOF_R_R, 1, 0);
  p.Print(1);
  p.Op(BC_NEWTBL_R, 2);
  p.Op(BC_MSET_R, 2);
  p.Op(BC_MADD_S, p.S("f"));
  p.Op(BC_MLOAD_S, p.S("f"));      // parent: obj
  p.Op(BC_LOADPARENT_R, 3);
  p.Op(BC_TESTEQ_R_R, 3, 2);
  // Targets are absolute places in the program. Unequal tables jump past the print, and the text
  // would be missing from the output.
  p.Op(BC_JMPF, p.Here() + 3);
  p.PrintText("same table");
  // Here() is the place of this load itself; the call and the END follow, so + 3 is the BC_MLOCAL
  // that begins the called code.
  p.Op(BC_LOAD_R_L, 4, p.Here() + 3);
  p.Op(BC_CALL_R, 4, 1);
  // Without this END the run would go on into the called code after the return, and BC_MLOCAL
  // would fail with an empty call stack.
  p.Op(BC_END);
  p.Op(BC_MLOCAL);                 // in the call: the locals
  p.Op(BC_MADD_S, p.S("v"));
  p.Op(BC_MLOAD_S, p.S("v"));      // parent: the innermost locals -> UNSET
  p.Op(BC_LOADPARENT_R, 5);
  p.Op(BC_TYPEOF_R_R, 5, 5);
  p.Print(5);
  p.Op(BC_RET);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "0\nsame table\n0\n");
}

// The copy must keep sharing and cycles inside it while having no table in common with the source.
// Printed in order are the tags 0 and 4, four comparisons, a size and a string.
TEST(MemoryOpcodes, TypeofAndDeepCopy) {
  Program p;
  p.Op(BC_TYPEOF_R_R, 0, 9);  // UNSET
  p.Print(0);
  p.Op(BC_NEWTBL_R, 1);
  p.Op(BC_TYPEOF_R_R, 1, 1);  // tag read before the register is overwritten
  p.Print(1);
  // t = {s = {}, u = <same>, self = t}; c = copy(t)
  p.Op(BC_NEWTBL_R, 1);
  p.Op(BC_NEWTBL_R, 2);
  p.Op(BC_MLOAD_R, 1);
  // Both keys store register 2, which makes s and u the same table.
  for (const char* k : {"s", "u"}) {
    p.Op(BC_MPUSH);
    p.Op(BC_OPT_MALS_S, p.S(k));
    p.Op(BC_OPT_MSSP_R, 2);
  }
  // Storing t in its own field closes a cycle; a copy that did not remember the tables it had met
  // would never end.
  p.Op(BC_MPUSH);
  p.Op(BC_OPT_MALS_S, p.S("self"));
  p.Op(BC_OPT_MSSP_R, 1);
  p.Op(BC_COPY_R_R, 3, 1);
  // In the copy, s and u are one new table; self is a second copy whose self is itself.
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 4, p.S("s"));  // cursor is still t: original s
  p.Op(BC_MLOAD_R, 3);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 5, p.S("s"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 6, p.S("u"));
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 7, p.S("self"));
  // BC_EQ_R_R overwrites its first register with the result, so the comparisons work on a move in
  // register 8 and keep register 5 for the next one.
  p.Op(BC_MOVE_R_R, 8, 5);
  p.Op(BC_EQ_R_R, 8, 6);   // copy.s == copy.u
  p.Print(8);
  p.Op(BC_MOVE_R_R, 8, 5);
  p.Op(BC_EQ_R_R, 8, 4);   // copy.s != t.s
  p.Print(8);
  p.Op(BC_MOVE_R_R, 8, 7);
  p.Op(BC_EQ_R_R, 8, 3);   // copy.self != copy
  p.Print(8);
  // One level deeper the cycle closes: the self of the second copy leads back to that same second
  // copy.
  p.Op(BC_MLOAD_R, 7);
  p.Op(BC_OPT_LOADSINGLEVAR_R_S, 9, p.S("self"));
  p.Op(BC_EQ_R_R, 9, 7);   // copy.self.self == copy.self
  p.Print(9);
  // Source and target are one register, so the table must be read completely before it is
  // replaced; s, u and self make the size 3.
  p.Op(BC_COPY_R_R, 1, 1);  // onto itself: still a table with 3 entries
  p.Op(BC_SIZEOF_R_R, 1, 1);
  p.Print(1);
  p.LoadS(2, "str");
  p.Op(BC_COPY_R_R, 2, 2);
  p.Print(2);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "0\n4\n1\n0\n0\n1\n3\nstr\n");
}

}  // namespace
