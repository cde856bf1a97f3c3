// Values: text form, number form, equality, truth, and the copy/move/clear place operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "vm/value.h"

namespace {

// Checks Variable conversions, comparison and string ownership by building small values and
// looking at both the result and what happened to the source. Num, Str, Lbl and Tbl make the
// values, and TextOf reads the text form without changing its argument. Strings are reference
// counted, so a test clears each variable that may still hold one. Tables are not owned by the
// variables pointing at them: tests release them with HT_Free once the last use is over.
Variable Num(double n) {
  Variable v{};
  v.type = NUM;
  v.number = n;
  return v;
}
// The variable starts out UNSET because SetStringCopy replaces whatever the place already holds.
// The caller owns one reference and gives it back with ClearVariable.
Variable Str(const char* s) {
  Variable v{};
  SetStringCopy(&v, s);
  return v;
}
Variable Lbl(int32_t i) {
  Variable v{};
  v.type = LBL;
  v.label = i;
  return v;
}
// Borrows the table. Clearing the variable leaves the table alive, so several variables may point
// at the same one.
Variable Tbl(HashTable* t) {
  Variable v{};
  v.type = TBL;
  v.table = t;
  return v;
}

// The text ToString gives, taken from a private copy so that v keeps its own string.
std::string TextOf(const Variable& v, int32_t precision = kTextPrecision) {
  Variable copy{};
  CopyVariable(&copy, &v);
  // ToString converts the copy in place and returns the copy's own string, so the bytes must reach
  // the std::string before ClearVariable drops them.
  std::string s = ToString(&copy, precision);
  ClearVariable(&copy);
  return s;
}

TEST(Value, NumberTextAtPrecisionEight) {
  struct Case {
    double n;
    const char* text;
  };
  // Eight fraction digits are produced, then trailing zeros and a bare point are removed. For
  // -0.000000001 that is "-0.00000000", then "-0": the sign survives although the digits round to
  // zero.
  const Case cases[] = {
      {3, "3"},
      {0.5, "0.5"},
      {1.0 / 3, "0.33333333"},
      {2.0 / 3, "0.66666667"},
      {-2.25, "-2.25"},
      {0.000000001, "0"},
      {-0.000000001, "-0"},
      {-0.0, "-0"},
      {1e20, "100000000000000000000"},
      {100, "100"},
      {10.5, "10.5"},
      {0.1, "0.1"},
      {-1234567.125, "-1234567.125"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(Num(c.n)), c.text) << c.n;
  // The longest double fits the buffer at the largest precision.
  std::string biggest = TextOf(Num(-std::numeric_limits<double>::max()), 127);
  // Before trimming the text is 1 + 309 + 1 + 127 = 438 characters long.
  EXPECT_EQ(biggest.size(), 310u);  // '-', 309 digits, no fraction left after trimming
}

// The formatter's own text, trimmed as the text form trims it: the oracle for the shortcuts.
std::string PrintfText(double n, int precision) {
  // Large enough for the longest text asked for here: 1e300 at precision 127 takes 301 + 1 + 127 =
  // 429 characters.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", precision, n);
  std::string s = buf;
  // Without a point the zeros belong to the number: "100" at precision 0 must not become "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

TEST(Value, WholeNumbersMatchTheFormatterAtEveryPrecision) {
  // The values sit around likely limits of an integer shortcut: digit count changes (9, 10, 99,
  // 100), powers of two, and 999999999999999872, the largest double below 1e18. 9007199254740993
  // has no exact double and is stored as ...992, for both formatters alike.
  const double cases[] = {0.0, -0.0, 1, -1, 9, 10, 99, 100, 12345678, -2147483648.0, 4294967296.0,
                          9007199254740993.0, 999999999999999872.0, -999999999999999872.0,
                          1e18, 123456789012345678901.0, 1e300, 0.5, -0.5, 1.0 / 3};
  for (double n : cases)
    for (int precision : {0, 1, 8, 20, 127}) {
      const char* text = FormatNumber(n, precision);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text, PrintfText(n, precision)) << n << " at " << precision;
    }
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced. It must
  // not be zero, since xorshift would then yield zero for ever.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    // The shift varies the magnitude: a shift of 0 keeps all 64 bits, a shift of 63 leaves just 0
    // or -1. Values above 2^53 are rounded by the cast before either formatter sees them.
    double n = static_cast<double>(static_cast<int64_t>(state) >> (state % 64));
    ASSERT_EQ(FormatNumber(n, 8), PrintfText(n, 8)) << n;
  }
}

TEST(Value, PrecisionIsClampedAndOnlyAFractionIsTrimmed) {
  EXPECT_EQ(TextOf(Num(3.7), -5), "4");  // clamped to 0
  EXPECT_EQ(TextOf(Num(100), 0), "100"); // no point: the zeros are digits, not a fraction
  // 0.1 has 55 exact fraction digits, so the 72 zeros that fill up precision 127 are trimmed.
  EXPECT_EQ(TextOf(Num(0.1), 1000),      // clamped to 127: the exact binary value
            "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(TextOf(Num(2.5), 2), "2.5");
}

TEST(Value, TextOfEveryTag) {
  EXPECT_EQ(TextOf(Variable{}), "Unset");
  EXPECT_EQ(TextOf(Lbl(42)), "Address: 42");
  EXPECT_EQ(TextOf(Lbl(-1)), "Address: -1");
  HashTable* t = HT_Create(64);
  for (int32_t k : {0, 64, 128, 1}) HT_Add(t, nullptr, k, nullptr);  // bucket 0 holds three
  char expected[128];
  // The text contains the table's address, so the expected string is built at run time with the
  // same %p. The 4/64 part is four entries in 64 buckets.
  std::snprintf(expected, sizeof expected, "Table: %p, 4/64, 2, 2", static_cast<void*>(t));
  EXPECT_EQ(TextOf(Tbl(t)), expected);
  HT_Free(t, nullptr);
}

TEST(Value, ToStringConvertsInPlaceAndKeepsAString) {
  Variable unset{};
  const char* s = ToString(&unset, 8);
  EXPECT_EQ(unset.type, STR);
  EXPECT_EQ(unset.string, s);
  EXPECT_STREQ(s, "Unset");
  EXPECT_EQ(ToString(&unset, 8), s);  // a STR comes back unchanged
  ClearVariable(&unset);
}

TEST(Value, ToNewStringLeavesTheSourceAlone) {
  Variable src = Str("text");
  Variable out{};
  EXPECT_EQ(ToNewString(&out, &src, 8), &out);
  EXPECT_STREQ(out.string, "text");
  EXPECT_EQ(out.string, src.string);  // shared
  Variable num = Num(1.5);
  Variable out2{};
  // A source that is not a STR gets a new string held by out2 alone, while src and out above share
  // one and each drop a reference.
  ToNewString(&out2, &num, 8);
  EXPECT_EQ(num.type, NUM);
  EXPECT_STREQ(out2.string, "1.5");
  // NewTextOf returns a bare string without a Variable around it, so the caller drops its
  // reference directly.
  const char* fresh = NewTextOf(&num, 8);
  EXPECT_STREQ(fresh, "1.5");
  DropString(fresh);
  ClearVariable(&src);
  ClearVariable(&out);
  ClearVariable(&out2);
}

TEST(Value, NumberForm) {
  struct Case {
    const char* text;
    double n;
  };
  // The longest numeric prefix counts, after leading white space, and no prefix gives 0. "1.5.5"
  // stops at the second point, "1e3x" keeps its exponent, and "0x" without hex digits is just the
  // 0.
  const Case cases[] = {
      {"  12.5abc", 12.5}, {"abc", 0}, {"", 0},   {"-.5", -0.5}, {"1e3x", 1000},
      {"+7", 7},           {"\t\n 3", 3}, {"1.5.5", 1.5}, {"0x", 0},
  };
  for (const Case& c : cases) {
    Variable v = Str(c.text);
    EXPECT_EQ(ToNumber(&v), c.n) << c.text;
    EXPECT_EQ(v.type, NUM);  // converted in place, string freed
    EXPECT_EQ(v.number, c.n);
  }
  HashTable* t = HT_Create(1);
  HT_Add(t, "k", 0, nullptr);
  Variable others[] = {Variable{}, Lbl(9), Tbl(t), Num(-4.25)};
  // Labels and tables have number form 0 whatever they hold: Lbl(9) does not give 9, and the table
  // gives 0 despite its one entry.
  const double expected[] = {0, 0, 0, -4.25};
  for (int i = 0; i < 4; ++i) {
    Variable out{};
    // ToNewNumber has to come first, because ToNumber below overwrites the source with its result.
    ToNewNumber(&out, &others[i]);
    EXPECT_EQ(out.type, NUM);
    EXPECT_EQ(out.number, expected[i]);
    EXPECT_EQ(ToNumber(&others[i]), expected[i]);
  }
  Variable s = Str("2.5");
  Variable out{};
  ToNewNumber(&out, &s);
  EXPECT_EQ(out.number, 2.5);
  EXPECT_EQ(s.type, STR);  // the source keeps its string
  ClearVariable(&s);
  HT_Free(t, nullptr);
}

TEST(Value, EqualityNeverConverts) {
  HashTable* t1 = HT_Create(1);
  HashTable* t2 = HT_Create(1);
  struct Case {
    Variable a, b;
    int equal;
  };
  // Different tags are unequal even where a conversion would match them, as with 1 and "1" or an
  // unset value and 0. Numbers follow IEEE comparison, so NaN differs from itself and 0.0 equals
  // -0.0. The two "ab" strings are separate copies, so their bytes are compared, not their
  // addresses.
  Case cases[] = {
      {Variable{}, Variable{}, 1},
      {Num(1), Str("1"), 0},
      {Num(1), Num(1), 1},
      {Num(NAN), Num(NAN), 0},
      {Num(0.0), Num(-0.0), 1},
      {Str("ab"), Str("ab"), 1},
      {Str("ab"), Str("abc"), 0},
      {Lbl(3), Lbl(3), 1},
      {Lbl(3), Num(3), 0},
      {Tbl(t1), Tbl(t1), 1},
      {Tbl(t1), Tbl(t2), 0},  // equal contents, different tables
      {Variable{}, Num(0), 0},
  };
  for (Case& c : cases) {
    EXPECT_EQ(EqualVariables(&c.a, &c.b), c.equal) << int(c.a.type) << " vs " << int(c.b.type);
    ClearVariable(&c.a);
    ClearVariable(&c.b);
  }
  HT_Free(t1, nullptr);
  HT_Free(t2, nullptr);
}

TEST(Value, TruthOfEveryTag) {
  HashTable* empty = HT_Create(1);
  HashTable* full = HT_Create(1);
  HT_Add(full, nullptr, 0, nullptr);
  struct Case {
    Variable v;
    bool truth;
  };
  // Truth does not follow the text or number form: "0" is true because it is not empty, and
  // -1e-300 is true although its text is "-0". A label is false at -1 but true at 0, and a table
  // is true once it has an entry.
  Case cases[] = {
      {Variable{}, false}, {Num(0), false},   {Num(-0.0), false}, {Num(NAN), true},
      {Num(-1e-300), true}, {Str(""), false}, {Str("0"), true},   {Lbl(0), true},
      {Lbl(-1), false},    {Tbl(empty), false}, {Tbl(full), true},
  };
  for (Case& c : cases) {
    EXPECT_EQ(IsTrue(&c.v), c.truth) << TextOf(c.v);
    ClearVariable(&c.v);
  }
  HT_Free(empty, nullptr);
  HT_Free(full, nullptr);
}

// How many holders share v's string.
size_t References(const Variable& v) { return HeaderOf(v.string)->references; }

TEST(Value, PlacesShareAStringAndDropItOnce) {
  // Each step starts from a = "text" (one reference) and b = 7, and ends with the string's count
  // equal to the places that still point at it. Under AddressSanitizer a double free, a use after
  // the last release or a leak of any step fails the run.
  struct Case {
    const char* step;
    void (*run)(Variable* a, Variable* b);
    bool aHolds;
    bool bHolds;
  };
  // The flags tell whether a and b still point at the original string, not whether they hold text.
  // In "written after sharing" the count goes from 1 to 2 and back to 1, and b ends with an equal
  // string of its own, so bHolds is false. Steps whose source and target share a string check that
  // it is not released before it has been shared or copied again.
  const Case cases[] = {
      {"copy shares", [](Variable* a, Variable* b) { CopyVariable(b, a); }, true, true},
      {"copy onto itself", [](Variable* a, Variable*) { CopyVariable(a, a); }, true, false},
      {"copy over a holder of the same string",
       [](Variable* a, Variable* b) {
         CopyVariable(b, a);
         CopyVariable(b, a);
       },
       true, true},
      {"copy back and forth",
       [](Variable* a, Variable* b) {
         CopyVariable(b, a);
         CopyVariable(a, b);
       },
       true, true},
      {"move hands over", [](Variable* a, Variable* b) { MoveVariable(b, a); }, false, true},
      {"move over a holder of the same string",
       [](Variable* a, Variable* b) {
         CopyVariable(b, a);
         MoveVariable(b, a);
       },
       false, true},
      {"overwrite drops",
       [](Variable* a, Variable* b) {
         CopyVariable(b, a);
         SetNumber(b, 1);
       },
       true, false},
      {"clear drops",
       [](Variable* a, Variable* b) {
         CopyVariable(b, a);
         ClearVariable(b);
       },
       true, false},
      {"a new string replaces",
       [](Variable* a, Variable* b) {
         CopyVariable(b, a);
         SetStringCopy(b, "text");
       },
       true, false},
      {"shared again by its own holder", [](Variable* a, Variable*) { SetSharedString(a, a->string); }, true, false},
      {"copied from its own bytes", [](Variable* a, Variable*) { SetStringCopy(a, a->string); }, false, false},
      {"written after sharing",
       [](Variable* a, Variable* b) {
         CopyVariable(b, a);
         UniqueString(b);
       },
       true, false},
      {"text form of a STR", [](Variable* a, Variable* b) { ToNewString(b, a, 8); }, true, true},
      {"number form drops", [](Variable* a, Variable*) { ToNumber(a); }, false, false},
  };
  for (const Case& c : cases) {
    Variable a = Str("text");
    Variable b = Num(7);
    // Kept for address comparison only: after a step that leaves no holder, the string behind it
    // may be gone.
    const char* original = a.string;
    c.run(&a, &b);
    size_t holders = 0;
    if (c.aHolds) {
      EXPECT_EQ(a.type, STR) << c.step;
      EXPECT_EQ(a.string, original) << c.step;
      ++holders;
    }
    if (c.bHolds) {
      EXPECT_EQ(b.type, STR) << c.step;
      EXPECT_EQ(b.string, original) << c.step;
      ++holders;
    }
    // With no holder left there is no live header to read, so the count is checked only when a or
    // b still points at the original.
    if (holders) {
      EXPECT_EQ(References(c.aHolds ? a : b), holders) << c.step;
    }
    for (const Variable* v : {&a, &b}) {
      if (v->type == STR) {
        EXPECT_STREQ(v->string, "text") << c.step;  // the original or a copy
      }
    }
    ClearVariable(&a);
    ClearVariable(&b);
  }
}

TEST(Value, AWriterCopiesASharedStringFirst) {
  Variable a = Str("MiXeD");
  Variable b{};
  CopyVariable(&b, &a);
  char* bytes = UniqueString(&b);
  EXPECT_NE(bytes, a.string);  // b got a copy of its own ...
  EXPECT_EQ(b.string, bytes);
  bytes[0] = 'm';
  EXPECT_STREQ(a.string, "MiXeD");  // ... so the other holder is unchanged
  EXPECT_STREQ(b.string, "miXeD");
  // Sharing had raised the count to 2. The copy took b's reference away from the old string,
  // leaving one on each.
  EXPECT_EQ(References(a), 1u);
  EXPECT_EQ(References(b), 1u);
  EXPECT_EQ(StringLength(&b), 5u);
  EXPECT_EQ(UniqueString(&b), bytes);  // the only holder writes in place
  ClearVariable(&a);
  ClearVariable(&b);
}

TEST(Value, StoredLengthIsTheCLength) {
  HashTable* t = HT_Create(4);
  Variable texts[] = {Num(0.5), Num(-3), Num(std::nan("")), Lbl(12), Tbl(t), Variable{}, Str(""), Str("abc")};
  // Each value goes through both routes, a new string at precision 8 and conversion in place at
  // precision 3. Comparing with strlen avoids fixing the text itself, which for a table contains
  // an address.
  for (Variable& v : texts) {
    Variable fresh{};
    ToNewString(&fresh, &v, 8);
    EXPECT_EQ(StringLength(&fresh), std::strlen(fresh.string)) << fresh.string;
    ToString(&v, 3);
    EXPECT_EQ(StringLength(&v), std::strlen(v.string)) << v.string;
    ClearVariable(&fresh);
    ClearVariable(&v);
  }
  HT_Free(t, nullptr);

  // Text read from outside may hold a 0 byte: the string ends there, as its C form does.
  char* buffer = ResizeStringBuffer(nullptr, 8);
  std::memcpy(buffer, "ab\0cd", 5);
  // Five bytes go in without a terminator, and the stored length becomes 2, not 5. The buffer now
  // belongs to s, so DropString is its one release.
  const char* s = FinishString(buffer, 5);
  EXPECT_EQ(StringLength(s), 2u);
  EXPECT_STREQ(s, "ab");
  DropString(s);
}

TEST(Value, HeapVariablesDropTheirStrings) {
  Variable* heap = NewVariable();
  EXPECT_EQ(heap->type, UNSET);
  SetStringCopy(heap, "owned by the heap variable");
  // Nothing clears the variable beforehand, so DeleteVariable must drop the string as well as the
  // variable. A null pointer is accepted and does nothing.
  DeleteVariable(heap);
  DeleteVariable(nullptr);
}

}  // namespace
