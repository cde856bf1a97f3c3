// Debug dumps of memory, registers and stack.
//
// The memory dump walks the table tree with an explicit stack of frames instead of recursion, so a
// table nested a million levels deep cannot overflow the C stack. Two choices of this
// implementation: the indentation stops growing at kMaxDumpIndent blanks, and a table that is
// already open further up the current branch (a cycle) is printed as its line but not entered
// again -- otherwise a table holding itself would never finish. A table shared by two branches
// is printed in full under each, as a plain recursive walk would. Without memory for its own
// bookkeeping the dump ends where it is and raises the out-of-memory flag, which ends the run.
#include "vm/dump.h"

#include <new>
#include <unordered_set>
#include <vector>

#include "common/allocation.h"
#include "vm/collector.h"

namespace renv::vm {

namespace {

constexpr char kBlanks[kMaxDumpIndent + 1] =
    "                                                               ";
static_assert(sizeof(kBlanks) == kMaxDumpIndent + 1);

// The value part of a line, shared by all three dumps, with its line break.
void PrintValue(FILE* out, const Variable* v) {
  switch (v->type) {
    case NUM: std::fprintf(out, "NUM, %.8f\n", v->number); break;
    case STR: std::fprintf(out, "STR, \"%s\" (%p)\n", v->string, static_cast<const void*>(v->string)); break;
    case LBL: std::fprintf(out, "LBL, %d\n", v->label); break;
    case TBL:
      std::fprintf(out, "TBL, %d entries (%p)\n", HT_EntryCount(v->table), static_cast<void*>(v->table));
      break;
    default: std::fprintf(out, "UNSET\n"); break;
  }
}

// A table being walked: where the walk stands in it.
struct Frame {
  const HashTable* table;
  uint32_t bucket;         // bucket of `entry`
  const HashEntry* entry;  // next entry to print, or null when the table is done
};

// The first entry at or after (bucket, entry) in table order.
void Settle(Frame* f) {
  while (!f->entry && f->bucket + 1 < f->table->size) f->entry = HT_BucketHead(f->table, ++f->bucket);
}

Frame Open(const HashTable* table) {
  Frame f{table, 0, HT_BucketHead(table, 0)};
  Settle(&f);
  return f;
}

}  // namespace

namespace {

void WalkMemory(const Variable* cursor, FILE* out) {
  std::vector<Frame> frames;
  std::unordered_set<const HashTable*> open;
  frames.push_back(Open(cursor->table));
  open.insert(cursor->table);
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (!top.entry) {
      open.erase(top.table);
      frames.pop_back();
      continue;
    }
    const HashEntry* e = top.entry;
    top.entry = HT_NextEntry(e);
    Settle(&top);

    size_t depth = frames.size() - 1;
    int indent = static_cast<int>(depth + 2 < kMaxDumpIndent ? depth + 2 : kMaxDumpIndent);
    if (const char* key = HT_KeyOf(e))
      std::fprintf(out, "%.*s%s: ", indent, kBlanks, key);
    else
      std::fprintf(out, "%.*s%d: ", indent, kBlanks, e->intKey);
    const Variable* v = TableValue(e);
    PrintValue(out, v);
    if (v->type == TBL && open.insert(v->table).second) frames.push_back(Open(v->table));
  }
}

}  // namespace

void DumpMemory(const Variable* cursor, FILE* out) {
  if (!cursor || cursor->type != TBL) return;
  std::fprintf(out, "renv: MEMORY\n");
  try {
    WalkMemory(cursor, out);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

void DumpRegisters(std::span<const Variable, 10> registers, FILE* out) {
  std::fprintf(out, "renv: REGISTERS\n");
  for (int i = 0; i < 10; ++i) {
    std::fprintf(out, "  %d: ", i);
    PrintValue(out, &registers[i]);
  }
}

void DumpStack(const Variable* stack, int32_t count, FILE* out) {
  std::fprintf(out, "renv: STACK (%d)\n", count);
  for (int32_t i = count - 1; i >= 0; --i) {
    std::fprintf(out, "  %d: ", i);
    PrintValue(out, &stack[i]);
  }
}

}  // namespace renv::vm
