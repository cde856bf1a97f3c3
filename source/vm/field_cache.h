// The entry each field-reading instruction found last.
//
// A program reads the same fields of the same tables over and over: a global in a loop, the
// fields of an object. Each instruction that reads a field by name (BC_MLOAD_S and the
// BC_OPT_LOADSINGLEVAR forms, alone or at the head of a fused run) has a slot that remembers the
// entry its last successful lookup found, with the table's stamp at that time (hash_table.h). As
// long as the table it reads shows the same stamp, the entry is still the one for that name: no
// entry has left the table and no key has been rebound since, and no other table can show that
// stamp. A changed table, another table or a table showing the uncached stamp takes the lookup,
// which refills the slot. Lookups that fail are not remembered: the error path is the plain one.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
#ifndef RENV_VM_INTERNAL
#error "vm/field_cache.h is internal to source/vm"
#endif

#include <cstdint>

#include "contract/instruction.h"
#include "hash_table/hash_table.h"

namespace renv::vm {

// As large as an Instruction, so that an instruction's slot lies a fixed byte distance from it
// (FieldCacheOffset): one addition finds it.
struct FieldCacheSlot {
  uint64_t stamp;  // 0: empty (no table shows it)
  HashEntry* entry;
  uint64_t unused;
};
static_assert(sizeof(FieldCacheSlot) == sizeof(Instruction));

// The byte distance from instructions[i] to slots[i].
inline uintptr_t FieldCacheOffset(const Instruction* instructions, const FieldCacheSlot* slots) {
  return reinterpret_cast<uintptr_t>(slots) - reinterpret_cast<uintptr_t>(instructions);
}
inline FieldCacheSlot* FieldCacheSlotOf(const Instruction* ins, uintptr_t offset) {
  return reinterpret_cast<FieldCacheSlot*>(reinterpret_cast<uintptr_t>(ins) + offset);
}

// HT_FindStringPH(t, hash, name, 0) through the slot.
[[gnu::always_inline]] inline HashEntry* FindFieldCached(FieldCacheSlot* slot, const HashTable* t, uint32_t hash,
                                                        const char* name) {
  uint64_t stamp = HT_Stamp(t);
  if (slot->stamp == stamp) return slot->entry;
  HashEntry* e = HT_FindStringPH(t, hash, name, 0);
  if (e && stamp != kHT_UncachedStamp) {
    slot->stamp = stamp;
    slot->entry = e;
  }
  return e;
}

}  // namespace renv::vm
