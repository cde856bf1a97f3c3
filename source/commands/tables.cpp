// Table commands. Values live in their entries. Entries go through ReleaseTableEntry and values that
// stay in their entry through DiscardTableValue: the memory cursor may point at the value being
// deleted, and the runner keeps such a value alive until no cursor does. A value moved to another
// key takes the cursors with it (MoveTableValue; TableValueMover for a run of them). A table held
// as a value is left to the collector.
#include "commands/tables.h"

#include <cstdlib>

#include "commands/command_args.h"
#include "vm/collector.h"
#include "vm/errors.h"

namespace {

struct Key {
  bool valid;
  const char* str;  // null for an integer key
  int32_t integer;
};

// The key an argument names, by its own type and without converting it.
Key KeyOf(const Variable* arg) {
  if (arg->type == NUM) return {true, nullptr, renv::ToInt32(arg->number)};
  if (arg->type == STR) return {true, arg->string, 0};
  return {false, nullptr, 0};
}

// The table of an editing command, or null when it has none or refuses (locked: reported).
HashTable* EditableTable(const Variable* arg, const char* commandName) {
  if (arg->type != TBL) return nullptr;
  if (arg->table->lockCount != 0) {
    RuntimeError("Table is locked (%s)", commandName);
    return nullptr;
  }
  return arg->table;
}

HashEntry* IntegerEntry(HashTable* table, int64_t key) {
  if (key > INT32_MAX) return nullptr;
  return HT_GetEntry(table, nullptr, static_cast<int32_t>(key));
}

}  // namespace

Variable TblHasKey(int32_t, Variable* args) {
  if (args[0].type != TBL) return NumberResult(0);
  Key key = KeyOf(&args[1]);
  if (!key.valid) return NumberResult(0);
  return NumberResult(HT_Exists(args[0].table, key.str, key.integer));
}

Variable TblHasValue(int32_t, Variable* args) {
  if (args[0].type != TBL) return NumberResult(EqualVariables(&args[0], &args[1]));
  const Variable* wanted = &args[1];
  const HashEntry* found =
      HT_WalkEntries(args[0].table, [wanted](const HashEntry* e) { return !EqualVariables(TableValue(e), wanted); });
  return NumberResult(found ? 1 : 0);
}

Variable TblFreeKey(int32_t, Variable* args) {
  HashTable* table = EditableTable(&args[0], "SYS_FREE_KEY");
  if (!table) return UnsetResult();
  Key key = KeyOf(&args[1]);
  if (!key.valid) return UnsetResult();
  if (key.str) {
    HT_DeleteReleasing(table, key.str, 0, ReleaseTableEntry);
    return UnsetResult();
  }
  HashEntry* gap = HT_GetEntry(table, nullptr, key.integer);
  if (!gap) return UnsetResult();
  DiscardTableValue(TableValue(gap));
  // Close the gap: each value of the run above k moves down one key; the run's last entry, whose
  // value has moved, goes.
  {
    TableValueMover mover;
    for (HashEntry* next; (next = IntegerEntry(table, int64_t{gap->intKey} + 1)) != nullptr; gap = next)
      mover.Move(TableValue(gap), TableValue(next));
  }
  HT_DeleteReleasing(table, nullptr, gap->intKey, DropTableEntry);
  return UnsetResult();
}

Variable TblFreeValue(int32_t, Variable* args) {
  HashTable* table = EditableTable(&args[0], "SYS_FREE_VALUE");
  if (!table) return UnsetResult();
  // Counts and bounds cover every integer key as it was before any deletion.
  int64_t integerCount = 0;
  int64_t deletedIntegers = 0;
  int32_t smallest = 0;
  int32_t largest = 0;
  HashEntry** snapshot = HT_GetEntriesArray(table);
  if (!snapshot) return UnsetResult();  // out of memory: the run stops after the command
  for (HashEntry** e = snapshot; *e; ++e) {
    HashEntry* entry = *e;
    const char* strKey = HT_KeyOf(entry);
    bool integerKey = strKey == nullptr;
    if (integerKey) {
      if (integerCount == 0 || entry->intKey < smallest) smallest = entry->intKey;
      if (integerCount == 0 || entry->intKey > largest) largest = entry->intKey;
      ++integerCount;
    }
    if (EqualVariables(TableValue(entry), &args[1])) {
      if (integerKey) ++deletedIntegers;
      // Deleting may shrink and rehash the table; the snapshot's other entries stay valid.
      HT_DeleteReleasing(table, strKey, entry->intKey, ReleaseTableEntry);
    }
  }
  std::free(snapshot);
  if (deletedIntegers > 0 && integerCount == int64_t{largest} - smallest + 1)
    HT_ReIndex(table, smallest, largest);
  return UnsetResult();
}

Variable TblClear(int32_t, Variable* args) {
  HashTable* table = EditableTable(&args[0], "SYS_CLEAR");
  if (table) HT_ClearReleasing(table, ReleaseTableEntry);
  return UnsetResult();
}

Variable TblInsert(int32_t argc, Variable* args) {
  if (argc != 3 || args[0].type != TBL) return UnsetResult();
  HashTable* table = args[0].table;
  int32_t k = IntArg(&args[1]);
  // Find the end of the run first, so that a run reaching the largest key changes nothing.
  int64_t end = k;
  while (IntegerEntry(table, end)) ++end;
  if (end > INT32_MAX) return UnsetResult();

  // Open the gap from the top: each value of the run moves up one key into a new last entry.
  Variable* above = AddTableValue(table, nullptr, static_cast<int32_t>(end));
  {
    TableValueMover mover(end - k);
    for (int64_t j = end - 1; j >= k; --j) {
      Variable* below = TableValue(HT_GetEntry(table, nullptr, static_cast<int32_t>(j)));
      mover.Move(above, below);
      above = below;
    }
  }
  CopyVariable(above, &args[2]);
  return UnsetResult();
}
