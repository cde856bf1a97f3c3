// Debug dumps: the text of BC_MDUMP, BC_RDUMP and BC_SDUMP.
//
// Each function takes what it prints, so the interpreter passes its own state and tests pass
// fixtures. Output goes to `out` (standard output for the opcodes).
//
// Line value parts (shared by all three dumps):
//   UNSET  "UNSET"           NUM "NUM, %.8f"              STR "STR, \"%s\" (%p)"
//   LBL    "LBL, %d"         TBL "TBL, %d entries (%p)"   (entry count, table address)
// Register and stack lines: "  %d: <value>\n". Tree lines: "<indent><key>: <value>\n" where key is
// the string key or the integer key in decimal.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
// Other layers use vm/renv.h, vm/host.h, vm/value.h, vm/collector.h and vm/errors.h.
#ifndef RENV_VM_INTERNAL
#error "vm/dump.h is internal to source/vm"
#endif

#include <cstdint>
#include <cstdio>
#include <span>

#include "vm/value.h"

namespace renv::vm {

// The tree indentation stops growing at this many blanks: deeper levels print at this indentation.
constexpr int32_t kMaxDumpIndent = 63;

// BC_MDUMP: when `cursor` is a TBL, prints "renv: MEMORY" and then the table as a tree in table
// order, top-level entries indented by 2 blanks and each nested table's entries by one more blank
// than its own line. Otherwise prints nothing. The walk is iterative (any depth, no C-stack
// growth), and a table that is already being printed further up the same branch is printed as its
// line but not entered again, so self-referencing tables terminate.
void DumpMemory(const Variable* cursor, FILE* out = stdout);

// BC_RDUMP: "renv: REGISTERS", then registers 0 to 9.
void DumpRegisters(std::span<const Variable, 10> registers, FILE* out = stdout);

// BC_SDUMP: "renv: STACK (<count>)", then the values from position count-1 down to 0.
void DumpStack(const Variable* stack, int32_t count, FILE* out = stdout);

}  // namespace renv::vm
