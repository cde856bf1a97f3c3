// Table commands: membership, the array-preserving deletes and insert, locking, odd arguments.
#include "commands/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "command_call.h"
#include "vm/collector.h"
#include "vm/renv.h"

namespace {

using cmdtest::Arg;
using cmdtest::Call;
using cmdtest::Result;

// A key as a test writes it: an integer or a text.
using Key = std::variant<int32_t, std::string>;

// Builds small tables from literal entries, runs one table command on each and compares the
// result, often as a text dump of the whole table, so that an unwanted change to another entry
// shows as well. Table() makes the tables and records them in the fixture, which frees them after
// the test body. Commands change their table in place, so tests that go through a list of cases
// build a new table for each case. Integer and string keys are separate: 2 and "2" can stand side
// by side.
struct Entry {
  Key key;
  Arg value;
};

class TableCommandsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Runs after the test body, so the results and nested tables used there are finished with
    // before their tables go.
    for (HashTable* t : tables_) HT_FreeReleasing(t, DropTableEntry);
  }

  HashTable* Table(std::initializer_list<Entry> entries) {
    HashTable* t = HT_Create(1);
    tables_.push_back(t);
    for (const Entry& e : entries) {
      // Null when the key is a text; AddTableValue in turn takes a null text to mean the integer
      // key.
      const int32_t* k = std::get_if<int32_t>(&e.key);
      Variable* v = k ? AddTableValue(t, nullptr, *k) : AddTableValue(t, std::get<std::string>(e.key).c_str(), 0);
      *v = e.value.v;
      // The table entry needs a string of its own, as the assignment above copies only the plain
      // Variable.
      if (e.value.text) SetStringCopy(v, e.value.text);
    }
    return t;
  }

  // The table's contents in key order: integer keys first, then string keys.
  static std::string Dump(HashTable* t) {
    // The maps sort the entries, so the dump does not depend on the order in which the hash table
    // lists them; integer keys sort as numbers, with -1 before 0.
    std::map<int64_t, std::string> ints;
    std::map<std::string, std::string> strs;
    HashEntry** all = HT_GetEntriesArray(t);
    for (HashEntry** e = all; *e; ++e) {
      Variable copy{};
      // The conversion goes into a separate Variable, so dumping leaves the table's own value and
      // its type unchanged.
      std::string text = ToString(ToNewString(&copy, TableValue(*e), 8), 8);
      ClearVariable(&copy);
      if (HT_KeyOf(*e)) {
        strs[HT_KeyOf(*e)] = text;
      } else {
        ints[(*e)->intKey] = text;
      }
    }
    std::free(all);
    std::string out;
    for (auto& [k, v] : ints) out += std::to_string(k) + ":" + v + " ";
    for (auto& [k, v] : strs) out += "'" + k + "':" + v + " ";
    // Drops the final space; an empty table gives "", on which pop_back would be undefined.
    if (!out.empty()) out.pop_back();
    return out;
  }

 private:
  std::vector<HashTable*> tables_;
};

TEST_F(TableCommandsTest, HasKeyTellsIntegerFromStringKeys) {
  HashTable* t = Table({{2, "x"}, {"2", "y"}, {"name", 1}});
  struct Case {
    Arg key;
    double expected;
  };
  // A number is cut to an integer, so 2.9 finds key 2, but a text is looked up only as a string
  // key: "2" is found and "3" is not.
  const Case cases[] = {{2, 1},        {2.9, 1},        {"2", 1},    {"name", 1}, {3, 0},
                        {"3", 0},      {-2.5, 0},       {Arg(), 0},  {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_TRUE(Result(Call(TblHasKey, {t, c.key})).IsNumber(c.expected));
  // A key of another type, and a first argument that is not a table.
  Variable label{};
  label.type = LBL;
  // The label holds 2, which is also an integer key of the table, so the answer 0 shows that the
  // key's type counts and not just its number.
  label.label = 2;
  Arg labelArg;
  labelArg.v = label;
  EXPECT_TRUE(Result(Call(TblHasKey, {t, labelArg})).IsNumber(0));
  EXPECT_TRUE(Result(Call(TblHasKey, {"abc", 0})).IsNumber(0));
  EXPECT_TRUE(Result(Call(TblHasKey, {})).IsNumber(0));
}

TEST_F(TableCommandsTest, HasValueComparesWithoutConverting) {
  HashTable* inner = Table({});
  HashTable* t = Table({{0, 7}, {"s", "text"}, {1, Arg()}, {2, inner}});
  EXPECT_TRUE(Result(Call(TblHasValue, {t, 7})).IsNumber(1));
  EXPECT_TRUE(Result(Call(TblHasValue, {t, "7"})).IsNumber(0));
  EXPECT_TRUE(Result(Call(TblHasValue, {t, "text"})).IsNumber(1));
  EXPECT_TRUE(Result(Call(TblHasValue, {t, Arg()})).IsNumber(1));  // the UNSET value is found
  EXPECT_TRUE(Result(Call(TblHasValue, {t, inner})).IsNumber(1));
  EXPECT_TRUE(Result(Call(TblHasValue, {t, Table({})})).IsNumber(0));  // identity, not contents
  // Not a table: the equality of the two arguments.
  EXPECT_TRUE(Result(Call(TblHasValue, {5, 5})).IsNumber(1));
  EXPECT_TRUE(Result(Call(TblHasValue, {"5", 5})).IsNumber(0));
  EXPECT_TRUE(Result(Call(TblHasValue, {})).IsNumber(1));  // UNSET equals UNSET
}

TEST_F(TableCommandsTest, FreeKeyClosesTheGapUpToTheFirstMissingKey) {
  struct Case {
    Arg key;
    std::string expected;
  };
  // Deleting 1 moves "c" from 2 to 1, but "x" stays at 5 because key 3 is missing and ends the
  // run. An UNSET key deletes nothing, although key 0 exists.
  const Case cases[] = {
      {1, "0:a 1:c 5:x 'k':s"},
      {2.9, "0:a 1:b 5:x 'k':s"},
      {0, "0:b 1:c 5:x 'k':s"},
      {5, "0:a 1:b 2:c 'k':s"},
      {3, "0:a 1:b 2:c 5:x 'k':s"},  // absent: nothing
      {"k", "0:a 1:b 2:c 5:x"},
      {"1", "0:a 1:b 2:c 5:x 'k':s"},  // the string key '1', which does not exist
      {Arg(), "0:a 1:b 2:c 5:x 'k':s"},
  };
  for (const Case& c : cases) {
    HashTable* t = Table({{0, "a"}, {1, "b"}, {2, "c"}, {5, "x"}, {"k", "s"}});
    Result r(Call(TblFreeKey, {t, c.key}));
    EXPECT_TRUE(r.IsUnset());
    EXPECT_EQ(Dump(t), c.expected);
  }
}

TEST_F(TableCommandsTest, FreeKeyAtTheTopOfTheKeyRange) {
  // The entry moved down has the largest int32_t key, so the search for the end of the run must
  // stop there and not compute the key after it.
  HashTable* t = Table({{2147483646, "a"}, {2147483647, "b"}});
  Result r(Call(TblFreeKey, {t, 2147483646}));
  EXPECT_EQ(Dump(t), "2147483646:b");
  Result r2(Call(TblFreeKey, {t, 1e300}));  // saturates to 2147483647: absent now
  EXPECT_EQ(Dump(t), "2147483646:b");
}

TEST_F(TableCommandsTest, FreeValueRenumbersOnlyUnbrokenRuns) {
  struct Case {
    std::initializer_list<Entry> entries;
    Arg value;
    std::string expected;
  };
  // The survivors keep their order and are numbered from the smallest integer key the table had
  // before the deletion: with keys 5 to 8, deleting the value 1 at 5 and 7 leaves 2 at 5 and 3 at
  // 6. String keys neither break a run nor get renumbered.
  const Case cases[] = {
      {{{0, 7}, {1, 8}, {2, 7}, {3, 9}}, 7, "0:8 1:9"},
      {{{0, 7}, {2, 8}}, 7, "2:8"},                               // keys had a gap
      {{{5, 1}, {6, 2}, {7, 1}, {8, 3}}, 1, "5:2 6:3"},          // renumbered from the smallest
      {{{0, 1}, {1, 2}, {"s", 1}}, 1, "0:2"},                     // string keys go too
      {{{0, 1}, {2, 2}, {"s", 9}}, 9, "0:1 2:2"},                 // only a string key: no renumbering
      {{{-1, "x"}, {0, "y"}, {1, "x"}}, "x", "-1:y"},
      {{{0, 1}, {1, 2}}, "1", "0:1 1:2"},                         // '1' is not 1
      {{{0, 1}}, 1, ""},
  };
  for (const Case& c : cases) {
    HashTable* t = Table(c.entries);
    Result r(Call(TblFreeValue, {t, c.value}));
    EXPECT_EQ(Dump(t), c.expected);
  }
}

TEST_F(TableCommandsTest, FreeValueOnALargeArrayKeepsOrder) {
  HashTable* t = Table({});
  for (int32_t k = 0; k < 300; ++k) {
    // Every third value is -1, so 100 of the 300 go; the others equal their old key, which shows
    // where each survivor came from.
    SetNumber(AddTableValue(t, nullptr, k), k % 3 == 0 ? -1 : k);
  }
  Result r(Call(TblFreeValue, {t, -1}));
  ASSERT_EQ(HT_EntryCount(t), 200);
  int32_t expected = 1;
  for (int32_t k = 0; k < 200; ++k) {
    HashEntry* e = HT_Find(t, nullptr, k);
    ASSERT_NE(e, nullptr) << k;
    EXPECT_EQ(TableValue(e)->number, expected) << k;
    // Steps over the multiples of 3 that were deleted: 1, 2, 4, 5, 7.
    expected += expected % 3 == 2 ? 2 : 1;
  }
}

TEST_F(TableCommandsTest, ClearEmptiesTheTable) {
  HashTable* t = Table({{0, "a"}, {"b", 2}});
  Result r(Call(TblClear, {t}));
  EXPECT_EQ(HT_EntryCount(t), 0);
  Result notTable(Call(TblClear, {"x"}));
  Result none(Call(TblClear, {}));
  EXPECT_TRUE(none.IsUnset());
}

TEST_F(TableCommandsTest, InsertShiftsTheRunUp) {
  struct Case {
    Arg index;
    std::string expected;
  };
  // Entries move up only as far as the first free key: inserting at 1 moves "b" to 2, and "d"
  // stays at 3. At a free index such as 10 or -1 nothing moves. Unlike in the deleting commands,
  // the text "1" here means the integer 1.
  const Case cases[] = {
      {1, "0:a 1:z 2:b 3:d"},
      {0, "0:z 1:a 2:b 3:d"},
      {10, "0:a 1:b 3:d 10:z"},
      {3, "0:a 1:b 3:z 4:d"},
      {2.7, "0:a 1:b 2:z 3:d"},
      {"1", "0:a 1:z 2:b 3:d"},  // the index is converted
      {-1, "-1:z 0:a 1:b 3:d"},
  };
  for (const Case& c : cases) {
    HashTable* t = Table({{0, "a"}, {1, "b"}, {3, "d"}});
    Result r(Call(TblInsert, {t, c.index, "z"}));
    EXPECT_EQ(Dump(t), c.expected);
  }
}

TEST_F(TableCommandsTest, InsertNeedsExactlyThreeArgumentsAndATable) {
  HashTable* t = Table({{0, "a"}});
  Result two(Call(TblInsert, {t, 0}));
  Result four(Call(TblInsert, {t, 0, "z", 1}));
  Result notTable(Call(TblInsert, {"t", 0, "z"}));
  EXPECT_EQ(Dump(t), "0:a");
}

TEST_F(TableCommandsTest, InsertStoresAReferenceToATableValue) {
  HashTable* inner = Table({});
  HashTable* t = Table({});
  Result r(Call(TblInsert, {t, 0, inner}));
  HashEntry* e = HT_Find(t, nullptr, 0);
  ASSERT_NE(e, nullptr);
  const Variable* v = TableValue(e);
  // Stops the test unless the value is a table, since only then may its table pointer be read.
  ASSERT_EQ(v->type, TBL);
  EXPECT_EQ(v->table, inner);
}

TEST_F(TableCommandsTest, InsertIntoARunThatReachesTheLargestKeyChangesNothing) {
  HashTable* t = Table({{2147483646, "a"}, {2147483647, "b"}});
  // Shifting would need a key above 2147483647, so the whole insert is dropped and no entry is
  // overwritten. One key lower the index is free, nothing has to move, and the insert works.
  Result r(Call(TblInsert, {t, 2147483646, "z"}));
  EXPECT_EQ(Dump(t), "2147483646:a 2147483647:b");
  Result r2(Call(TblInsert, {t, 2147483645, "z"}));
  EXPECT_EQ(Dump(t), "2147483645:z 2147483646:a 2147483647:b");
}

TEST_F(TableCommandsTest, DeletingCommandsRefuseALockedTable) {
  struct Case {
    SystemCommand command;
    std::vector<Arg> extra;
    const char* message;
  };
  // Key 0, the value "a" and a non-empty table are all present, so each command would change the
  // table if it were not locked.
  const Case cases[] = {
      {TblFreeKey, {0}, ":0: runtime error: Table is locked (SYS_FREE_KEY)"},
      {TblFreeValue, {"a"}, ":0: runtime error: Table is locked (SYS_FREE_VALUE)"},
      {TblClear, {}, ":0: runtime error: Table is locked (SYS_CLEAR)"},
  };
  for (const Case& c : cases) {
    HashTable* t = Table({{0, "a"}, {1, "b"}});
    t->lockCount = 1;
    std::vector<Arg> args{t};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Result r(Call(c.command, args));
    EXPECT_TRUE(r.IsUnset());
    EXPECT_STREQ(RENV_Error(), c.message);
    EXPECT_EQ(Dump(t), "0:a 1:b");
    // Unlocks the table before TearDown releases it.
    t->lockCount = 0;
  }
  // Insert frees nothing, so it works on a locked table.
  HashTable* t = Table({{0, "a"}});
  t->lockCount = 1;
  Result r(Call(TblInsert, {t, 0, "z"}));
  EXPECT_EQ(Dump(t), "0:z 1:a");
  t->lockCount = 0;
}

}  // namespace
