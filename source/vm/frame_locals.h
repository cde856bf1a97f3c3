// A call's local table before it is made.
//
// Most calls use their local table only through the opcodes that make, read and write named
// fields -- the parameters, the reads of locals, the assignments to them -- and never use the table
// itself. Such a call needs no table: its frame keeps the fields it makes (up to
// kFrameFieldCapacity) in a list of entries, in the order they were made, and its `locals` holds
// kUnmadeTable, a tag that is not TBL. The opcodes that look a field up by its name (the string
// operand of BC_MADD_S, BC_OPT_MALS_S, BC_MLOAD_S, BC_OPT_LOADSINGLEVAR_R_S, BC_OPT_LOADPARAM_S
// and the fused runs made of them) search the list. Everything else that needs the table finds a
// tag other than TBL, and makes the table first (MakeFrameTable) where it would otherwise report
// that the variable is not a table; so do the copies of `locals` (BC_MGET_R, BC_LOADPARENT_R), a
// dump, and the field after the last the list holds. The made table is a local table of the size
// the call asked for, into which the entries are linked one after the other exactly as the opcodes
// would have added them: its order, size and entries are those it would have had all along.
// Entries never move, so the cursors on their values stay valid through it.
//
// Invariant: kUnmadeTable is only ever held by the `locals` of a frame without a table and by a
// parent snapshot taken of such a `locals` (gMachine.memoryParent, whose source is then that
// `locals`). Making the table turns both into TBL; the call's return clears both.
//
// The names in the list are compared by identity: they are strings of the image, and the loader
// keeps one pointer per distinct string (loader.cpp).
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
#ifndef RENV_VM_INTERNAL
#error "vm/frame_locals.h is internal to source/vm"
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "hash_table/hash_table.h"
#include "vm/collector.h"
#include "vm/machine.h"

namespace renv::vm {

// The tag of a frame's `locals` while its table is not made: beyond the five of the language, it
// never leaves the interpreter (see the invariant above).
constexpr VariableType kUnmadeTable = static_cast<VariableType>(5);

// A call that asks for more buckets than this gets its table at once: its table is going to be
// large, and running out of memory for it is then reported by the call (BC_CALL_R), as it always
// was. kFrameFieldCapacity fields grow a table of one bucket to 16.
constexpr uint32_t kUnmadeTableSizeLimit = 16;
// The limit the calls use: 0 makes every call make its table at once (tests compare the two).
inline uint32_t gUnmadeTableSizeLimit = kUnmadeTableSizeLimit;

static_assert(std::is_standard_layout_v<CallFrame> && offsetof(CallFrame, locals) == 0,
              "a frame is found from its `locals`");
inline CallFrame* FrameOf(Variable* locals) { return reinterpret_cast<CallFrame*>(locals); }
inline const CallFrame* FrameOf(const Variable* locals) { return reinterpret_cast<const CallFrame*>(locals); }

// Starts a new call's frame without a table, for a call that asked for `buckets` (1 to
// kUnmadeTableSizeLimit). The frame is as a returned call leaves it: no table, no fields.
inline void StartUnmadeTable(CallFrame* f, uint32_t buckets) {
  f->locals.type = kUnmadeTable;
  f->initialSize = buckets;
  f->size = buckets;
}

// The value of the field `name` (a string of the image) of a frame without a table, or null.
[[gnu::always_inline]] inline Variable* FindFrameField(const CallFrame* f, const char* name) {
  for (uint32_t i = 0; i < f->fieldCount; ++i) {
    if (__builtin_expect(f->keys[i] == name, 1)) return TableValue(f->fields[i]);
  }
  return nullptr;
}

// The value of the field `name` (hash `hash`) of a frame without a table, made UNSET when it is
// absent; null when the list is full and the table must be made for it.
[[gnu::always_inline]] inline Variable* FindOrMakeFrameField(CallFrame* f, uint32_t hash, const char* name) {
  if (Variable* v = FindFrameField(f, name)) return v;
  uint32_t n = f->fieldCount;
  if (n == kFrameFieldCapacity) return nullptr;
  // An entry an earlier call at this depth left (its value UNSET), or a new one. Its key is that
  // of `keys` while the table is not made: MakeFrameTable writes it into the entry.
  HashEntry* e = f->fields[n];
  if (!e) f->fields[n] = e = HT_NewBorrowedEntry(hash, name, 0);
  f->keys[n] = name;
  f->fieldCount = static_cast<uint8_t>(n + 1);
  // The growth rule of the table it stands for (HT_GrowIfLoaded), which it keeps the size of.
  if (5 * (n + 1) >= 3 * f->size) f->size *= 2;
  return TableValue(e);
}

// FindOrMakeFrameField for a frame with no field yet (a new call's first parameter): the field is
// new, and UNSET.
[[gnu::always_inline]] inline Variable* MakeFirstFrameField(CallFrame* f, uint32_t hash, const char* name) {
  HashEntry* e = f->fields[0];
  if (__builtin_expect(!e, 0)) f->fields[0] = e = HT_NewBorrowedEntry(hash, name, 0);
  f->keys[0] = name;
  f->fieldCount = 1;
  // The growth rule at one field: 5 >= 3 * size.
  if (f->size == 1) f->size = 2;
  return TableValue(e);
}

// Makes the table of a frame that has none, from its list (see above), and points its `locals`
// and a parent snapshot of them at it. False when memory ran out (the flag is up): without a
// table the frame is unchanged; with one, a growth found no memory and left it with fewer buckets.
bool MakeFrameTable(CallFrame* f);

// Whether the variable is a table, once a frame's table has been made for it if it is an unmade
// one. False for every other tag, and when memory ran out making the table (the flag is up).
inline bool AsTable(Variable* v) {
  if (v->type == TBL) return true;
  return v->type == kUnmadeTable && MakeFrameTable(FrameOf(v));
}

// Frees the frame's entries at the end of a run, its fields' and those kept for the next call
// (no cursor is left to keep one).
void DropFrameFields(CallFrame* f);

}  // namespace renv::vm
