// Making a call's local table from the fields its frame kept (vm/frame_locals.h).
#include "vm/frame_locals.h"

#include <cassert>

#include "common/allocation.h"
#include "vm/reclaim.h"

namespace renv::vm {

bool MakeFrameTable(CallFrame* f) {
  HashTable* t = AcquireLocalTable(static_cast<int32_t>(f->initialSize));
  if (!t) return false;
  // One append per field, in the order they were made: each is what adding that field to the
  // table then was, growth included, so the table ends as the opcodes would have left it.
  for (uint32_t i = 0; i < f->fieldCount; ++i) {
    HT_SetStringKey(f->fields[i], HT_StringHash(f->keys[i]), f->keys[i]);
    HT_AppendEntry(t, f->fields[i]);
    f->fields[i] = nullptr;  // the table's now
  }
  assert(t->size == f->size || gOutOfMemory);
  f->table = t;
  f->fieldCount = 0;
  if (f->locals.type == kUnmadeTable) SetTable(&f->locals, t);
  Variable& parent = gMachine.memoryParent;
  if (parent.type == kUnmadeTable && gMachine.memoryParentSource == &f->locals) {
    parent.type = TBL;
    parent.table = t;
  }
  // A growth that found no memory left the table valid, with fewer buckets.
  return !gOutOfMemory;
}

void DropFrameFields(CallFrame* f) {
  for (HashEntry*& e : f->fields) {
    if (!e) continue;
    DropTableEntry(e);
    HT_FreeEntry(e);
    e = nullptr;
  }
  f->fieldCount = 0;
}

}  // namespace renv::vm
