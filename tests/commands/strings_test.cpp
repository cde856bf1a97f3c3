// String commands: every clamp, the empty-pattern rules, byte semantics, and argument forms.
#include "commands/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "command_call.h"
#include "vm/collector.h"

namespace {

using cmdtest::Arg;
using cmdtest::Call;
using cmdtest::Result;
using cmdtest::TextOf;

// Runs the string commands over tables of arguments and compares the returned text, position or
// byte value. Most checks go through Call, but the ownership tests build the argument slots
// themselves, because they must see what a command leaves in a slot and whether the result uses
// the same memory. SplitStr returns a table instead of text, so its tests have a fixture that
// starts the collector first and disposes of the tables afterwards.
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TextCase {
  const char* name;
  SystemCommand command;
  std::vector<Arg> args;
  std::string expected;
};

// Positions count from 0, and counts and positions below 0 act as 0, so MidStr("abc", -3, 2) still
// takes two bytes, "ab". The number given to RightStr is how many leading bytes to drop, not how
// many to keep: "hello" with 2 gives "llo".
TEST(StringCommandsTest, TextResults) {
  // With a fourth argument ReplaceStr changes only the first match at or after that position:
  // "aaa" from 1 becomes "aba", while without it all three are replaced. Chr keeps the low byte of
  // the truncated number, so 321 (256 + 65) and -191 (65 - 256) both give "A", and 256 gives byte
  // 0, which is the empty text.
  const TextCase cases[] = {
      {"left negative", LeftStr, {"abc", -1}, ""},
      {"left beyond", LeftStr, {"abc", 10}, "abc"},
      {"left two", LeftStr, {"abc", 2}, "ab"},
      {"left number text", LeftStr, {1.5, 10}, "1.5"},
      {"left huge", LeftStr, {"abc", 1e300}, "abc"},
      {"left nan", LeftStr, {"abc", std::nan("")}, ""},
      {"left string count", LeftStr, {"abcdef", "2xyz"}, "ab"},
      {"right zero", RightStr, {"abc", 0}, "abc"},
      {"right beyond", RightStr, {"abc", 5}, ""},
      {"right drops prefix", RightStr, {"hello", 2}, "llo"},
      {"right negative", RightStr, {"hello", -kInf}, "hello"},
      {"mid default one", MidStr, {"abcdef", 2}, "c"},
      {"mid clamps count", MidStr, {"abcdef", 4, 10}, "ef"},
      {"mid negative pos", MidStr, {"abc", -3, 2}, "ab"},
      {"mid pos at end", MidStr, {"abc", 3}, ""},
      {"mid pos beyond", MidStr, {"abc", 9, 2}, ""},
      {"mid negative count", MidStr, {"abc", 1, -4}, ""},
      {"mid huge count", MidStr, {"abc", 1, kInf}, "bc"},
      {"replace all", ReplaceStr, {"aaa", "a", "b"}, "bbb"},
      {"replace from start", ReplaceStr, {"aaa", "a", "b", 1}, "aba"},
      {"replace empty pattern", ReplaceStr, {"abc", "", "x"}, "abc"},
      {"replace not rescanned", ReplaceStr, {"aa", "a", "aa"}, "aaaa"},
      {"replace shrinks", ReplaceStr, {"xabcxabcx", "abc", ""}, "xxx"},
      {"replace overlapping", ReplaceStr, {"aaaa", "aa", "b"}, "bb"},
      {"replace none", ReplaceStr, {"abc", "z", "y"}, "abc"},
      {"replace start beyond", ReplaceStr, {"abab", "ab", "X", 99}, "abab"},
      {"replace start negative", ReplaceStr, {"abab", "ab", "X", -4}, "Xab"},
      {"replace start mid", ReplaceStr, {"abab", "ab", "X", 1}, "abX"},
      {"replace numbers", ReplaceStr, {1234, 23, 0.5}, "10.54"},
      {"lower", LowerStr, {"AbC-Z@[\xC4"}, "abc-z@[\xC4"},
      {"upper", UpperStr, {"aBz{`\xe4"}, "ABZ{`\xe4"},
      {"upper number", UpperStr, {2.5}, "2.5"},
      {"chr A", Chr, {65}, "A"},
      {"chr low byte", Chr, {321}, "A"},
      {"chr zero", Chr, {0}, ""},
      {"chr 256", Chr, {256}, ""},
      {"chr negative", Chr, {-191}, "A"},
      {"chr high byte", Chr, {200}, "\xC8"},
      {"chr beyond 16 bits", Chr, {65536 + 66}, "B"},
      {"chr truncates", Chr, {65.9}, "A"},
      {"chr nan", Chr, {std::nan("")}, ""},
      {"chr infinite", Chr, {kInf}, "\xFF"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(TextOf(c.command, c.args), c.expected) << c.name;
}

TEST(StringCommandsTest, InStrPositions) {
  struct Case {
    std::vector<Arg> args;
    double expected;
  };
  // A match is reported from the start of the text even when the search begins later: "c" sought
  // from 3 in "abcabc" is at 5. An empty pattern is not found, even in an empty text. The literal
  // "a\xFF" "b" is split because the hex escape would otherwise take the b as another digit.
  const Case cases[] = {
      {{"abcabc", "c", 3}, 5},  {{"abcabc", "c"}, 2},   {{"abc", ""}, -1},
      {{"abc", "c", 99}, -1},   {{"abc", "a", -5}, 0},  {{"abc", "abcd"}, -1},
      {{"", ""}, -1},           {{"abc", "c", 2}, 2},   {{"a\xFF" "b", "\xFF"}, 1},
      {{12345, 34}, 2},
  };
  for (const Case& c : cases) {
    Result r(Call(InStr, c.args));
    EXPECT_TRUE(r.IsNumber(c.expected)) << r.Number() << " expected " << c.expected;
  }
}

// Bytes from 128 up come out negative: 0xC8 is 200, and 200 - 256 is -56. An empty text gives 0,
// and the number 7 is read as the text "7".
TEST(StringCommandsTest, AscReadsTheFirstByteSigned) {
  EXPECT_TRUE(Result(Call(Asc, {"A"})).IsNumber(65));
  EXPECT_TRUE(Result(Call(Asc, {"\xC8"})).IsNumber(-56));
  EXPECT_TRUE(Result(Call(Asc, {"\x80z"})).IsNumber(-128));
  EXPECT_TRUE(Result(Call(Asc, {""})).IsNumber(0));
  EXPECT_TRUE(Result(Call(Asc, {7})).IsNumber('7'));
}

TEST(StringCommandsTest, CaseCommandsHandTheArgumentsTextOver) {
  Variable slots[kMinimumArgumentSlots] = {};
  SetStringCopy(&slots[0], "MiXeD");
  const char* original = slots[0].string;
  Result r(LowerStr(1, slots));
  EXPECT_EQ(slots[0].type, UNSET);  // the pop will not free the handed-over text
  // The same address shows that the letters were changed in place, without a new allocation.
  EXPECT_EQ(r.v.string, original);
  EXPECT_EQ(r.Text(), "mixed");
}

TEST(StringCommandsTest, CaseCommandsLeaveAnotherHolderOfTheTextAlone) {
  for (auto command : {LowerStr, UpperStr}) {
    Variable kept{};
    SetStringCopy(&kept, "MiXeD");
    Variable slots[kMinimumArgumentSlots] = {};
    CopyVariable(&slots[0], &kept);  // as a push of a register shares its string
    Result r(command(1, slots));
    // Changing the letters in place would show here, since the slot and kept share one string; the
    // command has to work on a copy.
    EXPECT_STREQ(kept.string, "MiXeD");
    EXPECT_NE(r.v.string, kept.string);
    EXPECT_EQ(r.Text(), command == LowerStr ? "mixed" : "MIXED");
    ClearVariable(&kept);
  }
}

TEST(StringCommandsTest, ReplaceWithEmptyPatternHandsTheTextOver) {
  Variable slots[kMinimumArgumentSlots] = {};
  const char* texts[] = {"keep me", "", "x"};
  for (int i = 0; i < 3; ++i) SetStringCopy(&slots[i], texts[i]);
  const char* original = slots[0].string;
  Result r(ReplaceStr(3, slots));
  EXPECT_EQ(slots[0].type, UNSET);
  EXPECT_EQ(r.v.string, original);
  // The pattern and replacement still belong to the slots, so the test releases them; slot 0 is
  // already UNSET.
  for (Variable& s : slots) ClearVariable(&s);
}

// A missing argument reads as "Unset" where text is wanted and as 0 where a number is, so MidStr
// takes one byte at position 0, "U", and LeftStr takes none.
TEST(StringCommandsTest, MissingArgumentsReadAsUnset) {
  EXPECT_EQ(TextOf(LeftStr, {}), "");
  EXPECT_EQ(TextOf(RightStr, {}), "Unset");  // the text "Unset" without its first 0 bytes
  EXPECT_EQ(TextOf(MidStr, {}), "U");
  EXPECT_EQ(TextOf(LowerStr, {}), "unset");
  EXPECT_EQ(TextOf(UpperStr, {}), "UNSET");
  EXPECT_EQ(TextOf(Chr, {}), "");
  EXPECT_EQ(TextOf(ReplaceStr, {"xUnsetx", "Unset"}), "xUnsetx");  // replaced by "Unset"
  EXPECT_TRUE(Result(Call(InStr, {})).IsNumber(0));  // "Unset" found in "Unset" at 0
  EXPECT_TRUE(Result(Call(Asc, {})).IsNumber('U'));
}

// SplitStr builds a program table, so it runs inside the collector's life.
class SplitStrTest : public ::testing::Test {
 protected:
  void SetUp() override { InitCollector(); }
  void TearDown() override { DisposeAllTables(); }

  // The pieces under keys 0, 1, ...; fails on any other key or a non-string value.
  static std::vector<std::string> Pieces(std::initializer_list<Arg> args) {
    Result r(Call(SplitStr, args));
    std::vector<std::string> pieces;
    EXPECT_EQ(r.v.type, TBL);
    // EXPECT_EQ only records a failure and goes on, so this return keeps the code below from
    // reading a table pointer that the value does not hold.
    if (r.v.type != TBL) return pieces;
    HashTable* t = r.v.table;
    // With as many lookups as entries, a piece stored under any other key leaves one of the keys 0
    // to count - 1 missing, and the check below fails.
    for (int32_t k = 0; k < HT_EntryCount(t); ++k) {
      HashEntry* e = HT_Find(t, nullptr, k);
      const Variable* v = e ? TableValue(e) : nullptr;
      EXPECT_TRUE(v && v->type == STR) << k;
      if (v && v->type == STR) pieces.push_back(v->string);
    }
    return pieces;
  }
};

TEST_F(SplitStrTest, PiecesSkipEmptiesAndTakeConsecutiveKeys) {
  using P = std::vector<std::string>;
  // The extra parentheses are needed because the macro would split its arguments at the comma
  // inside the braces.
  EXPECT_EQ(Pieces({",a,,b,", ","}), (P{"a", "b"}));
  EXPECT_EQ(Pieces({"", ","}), P{});
  EXPECT_EQ(Pieces({"abc", ","}), P{"abc"});
  EXPECT_EQ(Pieces({"a--b----c", "--"}), (P{"a", "b", "c"}));
  // Matching goes from the left: the first two dashes separate and the third stays with "b".
  EXPECT_EQ(Pieces({"a---b", "--"}), (P{"a", "-b"}));
  EXPECT_EQ(Pieces({",,,", ","}), P{});
  EXPECT_EQ(Pieces({1.25, "."}), (P{"1", "25"}));
  EXPECT_EQ(Pieces({"a b", ""}), P{"a b"});  // empty separator: the whole text
  EXPECT_EQ(Pieces({"", ""}), P{});
}

TEST_F(SplitStrTest, ManyPiecesAllArrive) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += std::to_string(i) + ";";
  std::vector<std::string> pieces = Pieces({text.c_str(), ";"});
  // The text ends in a separator, yet no empty 501st piece may appear. ASSERT stops the test
  // before pieces[499] is read from a shorter list.
  ASSERT_EQ(pieces.size(), 500u);
  EXPECT_EQ(pieces[0], "0");
  EXPECT_EQ(pieces[499], "499");
}

}  // namespace
