// Debug dumps: exact line formats, table order and indentation, cycles, and a million-level tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vm/collector.h"
#include "vm/dump.h"

namespace {

using namespace renv::vm;

// Everything a dump writes, as one string.
class Capture {
 public:
  Capture() : file_(open_memstream(&buffer_, &size_)) {}
  // Closing comes first because it flushes into the buffer, which may move it and update buffer_.
  // The stream never frees that memory, so the destructor does.
  ~Capture() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
  }
  FILE* file() { return file_; }
  // The flush brings buffer_ and size_ up to date; before it they may lag behind what was written.
  // The stream stays open, so more can be written afterwards.
  std::string Text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  // Members are initialised in declaration order, so buffer_ and size_ must stay above file_:
  // their null and 0 have to be in place before open_memstream receives their addresses.
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

// fmt must hold exactly one %p. Addresses differ from run to run, so expected lines are built from
// the live pointers.
std::string Format(const char* fmt, const void* p) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, p);
  return buf;
}

TEST(Dump, RegistersShowEveryTag) {
  HashTable* t = HT_Create(1);
  HT_Add(t, nullptr, 0, nullptr);
  // Zeroed variables read as UNSET, which is what registers 0 and 6 to 9 must show.
  Variable regs[10] = {};
  SetNumber(&regs[1], 1.5);
  SetStringCopy(&regs[2], "hi");
  SetLabel(&regs[3], -4);
  SetTable(&regs[4], t);
  SetNumber(&regs[5], -1.0 / 3);
  Capture out;
  DumpRegisters(regs, out.file());
  std::string expected = "renv: REGISTERS\n  0: UNSET\n  1: NUM, 1.50000000\n" +
                         Format("  2: STR, \"hi\" (%p)\n", regs[2].string) + "  3: LBL, -4\n" +
                         Format("  4: TBL, 1 entries (%p)\n", t) + "  5: NUM, -0.33333333\n" +
                         "  6: UNSET\n  7: UNSET\n  8: UNSET\n  9: UNSET\n";
  EXPECT_EQ(out.Text(), expected);
  // Frees the string copy in register 2. The table is not freed through register 4, so it gets its
  // own call.
  for (Variable& r : regs) ClearVariable(&r);
  HT_Free(t, nullptr);
}

TEST(Dump, StackFromTopToBottom) {
  Variable stack[3] = {};
  SetNumber(&stack[0], 1);
  SetNumber(&stack[1], 2);
  SetNumber(&stack[2], 999);  // above the count: not printed
  Capture out;
  DumpStack(stack, 2, out.file());
  EXPECT_EQ(out.Text(), "renv: STACK (2)\n  1: NUM, 2.00000000\n  0: NUM, 1.00000000\n");
  // With a count of 0 only the heading appears, although the array still holds values.
  Capture empty;
  DumpStack(stack, 0, empty.file());
  EXPECT_EQ(empty.Text(), "renv: STACK (0)\n");
}

TEST(Dump, MemoryOfANonTablePrintsNothing) {
  Variable num{};
  SetNumber(&num, 3);
  Capture out;
  // Neither a number nor a null cursor produces even the heading.
  DumpMemory(&num, out.file());
  DumpMemory(nullptr, out.file());
  EXPECT_EQ(out.Text(), "");
}

TEST(Dump, MemoryTreeInTableOrderWithNestedIndentAndCycles) {
  // 16 buckets: integer key k lies in bucket k; "s" hashes to bucket 8, after keys 1 to 3.
  static_assert(HT_StringHash("s") % 16 == 8);
  HashTable* root = HT_Create(16);
  HashTable* sub = HT_Create(16);
  HT_Add(root, nullptr, 3, nullptr);  // added first, printed third: table order, not insertion
  SetNumber(AddTableValue(root, nullptr, 1), 1.5);
  SetTable(AddTableValue(root, nullptr, 2), sub);
  // This pointer is used again for the expected text after another add to root, so adding must
  // leave existing values in place.
  Variable* str = TableValue(HT_GetEntry(root, nullptr, 3));
  SetStringCopy(str, "hi");
  SetTable(AddTableValue(root, "s", 0), root);  // the root holds itself
  HT_Add(sub, nullptr, 0, nullptr);       // a new entry holds UNSET
  SetLabel(AddTableValue(sub, nullptr, 1), 7);
  SetTable(AddTableValue(sub, nullptr, 2), root);  // a cycle through the sub-table

  Variable cursor{};
  SetTable(&cursor, root);
  Capture out;
  DumpMemory(&cursor, out.file());
  // Keys start two spaces in and one more per level. A table already open on the current path gets
  // its line but is not entered again, which ends both cycles.
  std::string expected = "renv: MEMORY\n"
                         "  1: NUM, 1.50000000\n" +
                         Format("  2: TBL, 3 entries (%p)\n", sub) +
                         "   0: UNSET\n"
                         "   1: LBL, 7\n" +
                         Format("   2: TBL, 4 entries (%p)\n", root) +
                         Format("  3: STR, \"hi\" (%p)\n", str->string) +
                         Format("  s: TBL, 4 entries (%p)\n", root);
  EXPECT_EQ(out.Text(), expected);
  HT_FreeReleasing(root, DropTableEntry);
  HT_FreeReleasing(sub, DropTableEntry);
}

TEST(Dump, SharedSubTablePrintsUnderEachBranch) {
  HashTable* root = HT_Create(16);
  HashTable* shared = HT_Create(1);
  SetNumber(AddTableValue(shared, "x", 0), 0);
  SetTable(AddTableValue(root, nullptr, 0), shared);
  SetTable(AddTableValue(root, nullptr, 1), shared);
  Variable cursor{};
  SetTable(&cursor, root);
  Capture out;
  DumpMemory(&cursor, out.file());
  // The shared table is no ancestor of itself, so its contents must be printed both times.
  std::string line = Format("TBL, 1 entries (%p)\n", shared);
  EXPECT_EQ(out.Text(), "renv: MEMORY\n  0: " + line + "   x: NUM, 0.00000000\n  1: " + line +
                            "   x: NUM, 0.00000000\n");
  HT_FreeReleasing(root, DropTableEntry);
  HT_FreeReleasing(shared, DropTableEntry);
}

// A stream that keeps only line statistics, so a dump of a million lines costs no memory.
struct LineStats {
  size_t lines = 0;
  size_t widestIndent = 0;
  size_t currentIndent = 0;
  bool atLineStart = true;
  std::string lastLine, line;
};

// The stream may hand over a line in several pieces, so all state lives in the cookie. Returning
// less than size would signal a write error.
ssize_t CountLines(void* cookie, const char* data, size_t size) {
  auto* s = static_cast<LineStats*>(cookie);
  for (size_t i = 0; i < size; ++i) {
    char c = data[i];
    if (c == '\n') {
      ++s->lines;
      s->lastLine = s->line;
      s->line.clear();
      s->atLineStart = true;
      s->currentIndent = 0;
      continue;
    }
    // Only the first 200 characters are kept. The final lastLine check needs the capped indent
    // plus the 22 characters of the leaf text to fit in that.
    if (s->line.size() < 200) s->line.push_back(c);
    if (s->atLineStart && c == ' ') {
      if (++s->currentIndent > s->widestIndent) s->widestIndent = s->currentIndent;
    } else {
      s->atLineStart = false;
    }
  }
  return static_cast<ssize_t>(size);
}

TEST(Dump, MillionLevelsDeepFinishesWithCappedIndent) {
  constexpr int kDepth = 1000000;
  std::vector<HashTable*> tables(kDepth);
  for (int i = 0; i < kDepth; ++i) tables[i] = HT_Create(1);
  // Each table holds just the next one, so a dump using one native call frame per level could
  // exhaust the call stack.
  for (int i = 0; i + 1 < kDepth; ++i) SetTable(AddTableValue(tables[i], nullptr, 0), tables[i + 1]);
  SetNumber(AddTableValue(tables[kDepth - 1], "leaf", 0), 42);

  LineStats stats;
  cookie_io_functions_t io{};
  io.write = CountLines;
  FILE* sink = fopencookie(&stats, "w", io);
  ASSERT_NE(sink, nullptr);
  Variable cursor{};
  SetTable(&cursor, tables[0]);
  DumpMemory(&cursor, sink);
  // Closing flushes the last buffered block into CountLines, so the statistics are complete only
  // after this.
  std::fclose(sink);

  EXPECT_EQ(stats.lines, static_cast<size_t>(kDepth) + 1);  // heading + one line per level
  // Uncapped, the indents would add up to about 5 x 10^11 spaces over the million levels.
  EXPECT_EQ(stats.widestIndent, static_cast<size_t>(kMaxDumpIndent));
  EXPECT_EQ(stats.lastLine, std::string(kMaxDumpIndent, ' ') + "leaf: NUM, 42.00000000");
  for (HashTable* t : tables) HT_FreeReleasing(t, DropTableEntry);
}

}  // namespace
