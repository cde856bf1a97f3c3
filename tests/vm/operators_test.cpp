// Expression operators: every case runs through both opcode forms -- register form (A := A op B,
// B only read) and stack form (register 0 := popped op register 0, popped consumed) -- and
// numbers are compared bit for bit, so -0 and +0 differ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "common/allocation.h"
#include "vm/operators.h"

namespace {

using namespace renv::vm;

// Checks the expression operators directly on Variables, without running bytecode. Test tables
// pair operand descriptions with expected results; Make builds fresh Variables from a description,
// RunBothForms drives a binary operator through its register and stack forms, and Matches and
// SameAs judge the result and the operands that must stay unchanged. Descriptions own nothing, so
// one case can be built several times, and the Variables made from them must be cleared or
// consumed. The tables they point to belong to the fixture.
constexpr double kInf = std::numeric_limits<double>::infinity();

// An operand description; Make() turns it into a Variable that owns a fresh string.
struct Operand {
  // Tells which of the following members counts; the helpers below fill the rest with zeros or
  // nulls.
  VariableType type;
  double n;
  const char* s;
  int32_t label;
  // Borrowed: Make copies the pointer, so several Variables can name one table and none of them
  // may free it.
  HashTable* table;
};
Operand N(double n) { return {NUM, n, nullptr, 0, nullptr}; }
Operand S(const char* s) { return {STR, 0, s, 0, nullptr}; }
Operand L(int32_t i) { return {LBL, 0, nullptr, i, nullptr}; }
Operand T(HashTable* t) { return {TBL, 0, nullptr, 0, t}; }
Operand U() { return {UNSET, 0, nullptr, 0, nullptr}; }

// Starts from a zeroed Variable so that the bytes an operand does not use are the same in two
// Variables made from one description.
Variable Make(const Operand& o) {
  Variable v{};
  v.type = o.type;
  switch (o.type) {
    case NUM: v.number = o.n; break;
    // At this point v already carries the tag STR but has no string yet. Setting it to UNSET first
    // gives SetStringCopy a place that holds nothing.
    case STR: v.type = UNSET; SetStringCopy(&v, o.s); break;
    case LBL: v.label = o.label; break;
    case TBL: v.table = o.table; break;
    default: break;
  }
  return v;
}

// Seventeen significant digits tell any two different doubles apart, so a failure message shows
// 0.30000000000000004 and not 0.3.
std::string Describe(const Variable& v) {
  char buf[64];
  switch (v.type) {
    case NUM: std::snprintf(buf, sizeof buf, "NUM %.17g", v.number); return buf;
    case STR: return std::string("STR '") + v.string + "'";
    case LBL: return "LBL " + std::to_string(v.label);
    case TBL: return "TBL";
    default: return "UNSET";
  }
}

// The expected result: a NUM (bit for bit; any NaN matches a NaN) or a STR.
struct Result {
  // Comes first in the comparison: '12' as text and 12 as a number are different results.
  VariableType type;
  double n;
  const char* s;
};
Result Num(double n) { return {NUM, n, nullptr}; }
Result Text(const char* s) { return {STR, 0, s}; }

::testing::AssertionResult Matches(const Variable& v, const Result& r) {
  // The tag is compared before any value is read, so what follows can rely on the member that
  // r.type names.
  if (v.type != r.type) return ::testing::AssertionFailure() << "got " << Describe(v);
  if (r.type == STR) {
    // The stored length is checked apart from the text, since a concatenation could write the
    // right characters and still record a wrong length.
    if (StringLength(&v) != std::strlen(v.string))
      return ::testing::AssertionFailure() << "stored length " << StringLength(&v) << " of " << Describe(v);
    if (std::strcmp(v.string, r.s) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(v);
  }
  // An expected NaN accepts any NaN, because its sign and payload are not fixed. All other numbers
  // must agree in each bit, so -0 does not pass for +0.
  bool same = std::isnan(r.n) ? std::isnan(v.number) : std::memcmp(&v.number, &r.n, sizeof(double)) == 0;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Describe(v);
}

// Tells whether an operand was left alone. Strings are compared by content, so a shared or a
// separate copy both pass; other values are compared by their bits, which lets an untouched NaN
// count as equal to itself.
bool SameAs(const Variable& v, const Operand& o) {
  Variable expected = Make(o);
  bool same = v.type == expected.type &&
              (v.type == STR ? std::strcmp(v.string, expected.string) == 0
                             : std::memcmp(&v.number, &expected.number, sizeof(double)) == 0);
  ClearVariable(&expected);
  return same;
}

using BinaryOp = void (*)(Variable*, const Variable*, const Variable*);

// The operator takes the destination first, then the left and right operands; the destination may
// be the same Variable as one of them.
struct BinaryCase {
  const char* name;
  BinaryOp op;
  Operand left, right;
  Result result;
};

void RunBothForms(const BinaryCase& c) {
  SCOPED_TRACE(c.name);
  // Register form: A := A op B; B is only read.
  Variable a = Make(c.left);
  Variable b = Make(c.right);
  // The destination is also the left operand here, so an operator has to finish reading A before
  // it frees or overwrites what A held.
  c.op(&a, &a, &b);
  EXPECT_TRUE(Matches(a, c.result)) << "register form";
  EXPECT_TRUE(SameAs(b, c.right)) << "register B changed: " << Describe(b);
  ClearVariable(&a);
  ClearVariable(&b);
  // Stack form: register 0 := popped op register 0; the popped value is consumed. Run both with
  // the popped value the only holder of its string and sharing it with another place, which must
  // keep it unchanged.
  for (bool shared : {false, true}) {
    // Built anew in each round, because the round before consumed the popped value and overwrote
    // register 0.
    Variable popped = Make(c.left);
    Variable reg0 = Make(c.right);
    Variable holder{};
    // The copy shares the string with popped. An operator that appended in place to that string
    // would change holder too, which the check further down would catch.
    if (shared) CopyVariable(&holder, &popped);
    if (c.op == OpAdd) {
      StackForm<OpAdd>(&popped, &reg0);  // concatenation's own stack path
    } else {
      // Now the destination is the right operand, the reverse of the register form. The operator
      // just reads the popped value, so the clearing after it does the consuming.
      c.op(&reg0, &popped, &reg0);
      ClearVariable(&popped);
    }
    // Whichever branch ran, nothing may be left in popped; for that reason it is not cleared again
    // at the end of the round.
    EXPECT_EQ(popped.type, UNSET) << "stack form";
    EXPECT_TRUE(Matches(reg0, c.result)) << (shared ? "stack form, shared" : "stack form");
    if (shared) {
      EXPECT_TRUE(SameAs(holder, c.left)) << "other holder changed: " << Describe(holder);
    }
    ClearVariable(&reg0);
    ClearVariable(&holder);
  }
}

// Gives each test two fresh tables of its own. Entries that one test adds are gone in the next, so
// a test that needs a non-empty table has to fill it itself.
class Operators : public ::testing::Test {
 protected:
  void SetUp() override {
    t1 = HT_Create(1);
    t2 = HT_Create(1);
  }
  void TearDown() override {
    HT_Free(t1, nullptr);
    HT_Free(t2, nullptr);
  }
  // No test adds entries here, so this table counts as false and has size 0 throughout.
  HashTable* t1;
  // A second identity for the comparisons; the tests on truth and size add entries to it first.
  HashTable* t2;
};

// Two strings are equal by their text. A string against a number is converted first, up to the
// first character that does not fit: ' 1e1x' gives 10 and 'abc' gives 0. UNSET equals nothing but
// UNSET, and a label does not equal its own number.
TEST_F(Operators, Equality) {
  const BinaryCase cases[] = {
      {"'abc' = 'abc'", OpEq, S("abc"), S("abc"), Num(1)},
      {"'abc' = 'abd'", OpEq, S("abc"), S("abd"), Num(0)},
      {"'10' = 10", OpEq, S("10"), N(10), Num(1)},
      {"10 = '10'", OpEq, N(10), S("10"), Num(1)},
      {"'abc' = 0 (atof)", OpEq, S("abc"), N(0), Num(1)},
      {"' 1e1x' = 10", OpEq, S(" 1e1x"), N(10), Num(1)},
      {"UNSET = UNSET", OpEq, U(), U(), Num(1)},
      {"UNSET = 0", OpEq, U(), N(0), Num(0)},
      {"UNSET = ''", OpEq, U(), S(""), Num(0)},
      {"label = same label", OpEq, L(4), L(4), Num(1)},
      {"label = its number", OpEq, L(4), N(4), Num(0)},
      {"table = same table", OpEq, T(t1), T(t1), Num(1)},
      {"table = other table", OpEq, T(t1), T(t2), Num(0)},
      {"NaN = NaN", OpEq, N(NAN), N(NAN), Num(0)},
      {"0 = -0", OpEq, N(0.0), N(-0.0), Num(1)},
      {"NaN = 'nan'", OpEq, N(NAN), S("nan"), Num(0)},
      {"NaN != NaN", OpNe, N(NAN), N(NAN), Num(1)},
      {"UNSET != UNSET", OpNe, U(), U(), Num(0)},
      {"1 != '1'", OpNe, N(1), S("1"), Num(0)},
      {"label != table", OpNe, L(0), T(t1), Num(1)},
      {"'a' != 'a'", OpNe, S("a"), S("a"), Num(0)},
      {"2 != 3", OpNe, N(2), N(3), Num(1)},
  };
  for (const BinaryCase& c : cases) RunBothForms(c);
}

// Two strings are ordered by bytes, so '10' comes before '9', but with a number on one side the
// order is numeric and '10' < 9 fails. UNSET, labels and tables have no order: even <= and >= of a
// value with itself give 0. A >= built as 'not <' would therefore be wrong here, and for NaN as
// well.
TEST_F(Operators, Order) {
  const BinaryCase cases[] = {
      {"'10' < '9' (bytes)", OpLt, S("10"), S("9"), Num(1)},
      {"'10' < 9 (numeric)", OpLt, S("10"), N(9), Num(0)},
      {"9 < '10'", OpLt, N(9), S("10"), Num(1)},
      {"1 < 2", OpLt, N(1), N(2), Num(1)},
      {"NaN < 1", OpLt, N(NAN), N(1), Num(0)},
      {"NaN >= 1", OpGe, N(NAN), N(1), Num(0)},
      {"1 >= NaN", OpGe, N(1), N(NAN), Num(0)},
      {"UNSET <= UNSET", OpLe, U(), U(), Num(0)},
      {"label <= same label", OpLe, L(5), L(5), Num(0)},
      {"label >= same label", OpGe, L(5), L(5), Num(0)},
      {"table >= table", OpGe, T(t1), T(t1), Num(0)},
      {"UNSET < 1", OpLt, U(), N(1), Num(0)},
      {"1 > UNSET", OpGt, N(1), U(), Num(0)},
      {"'a' <= 'a'", OpLe, S("a"), S("a"), Num(1)},
      {"'a' >= 'b'", OpGe, S("a"), S("b"), Num(0)},
      {"2 <= '2'", OpLe, N(2), S("2"), Num(1)},
      {"'9' >= '10'", OpGe, S("9"), S("10"), Num(1)},
      {"'\\xff' > 'a' (unsigned bytes)", OpGt, S("\xff"), S("a"), Num(1)},
      {"'b' > 'a'", OpGt, S("b"), S("a"), Num(1)},
      {"-inf < inf", OpLt, N(-kInf), N(kInf), Num(1)},
      {"3 > 3", OpGt, N(3), N(3), Num(0)},
      {"3 >= 3", OpGe, N(3), N(3), Num(1)},
      {"'abc' < 1 (atof 0)", OpLt, S("abc"), N(1), Num(1)},
  };
  for (const BinaryCase& c : cases) RunBothForms(c);
}

// One string operand is enough to turn addition into concatenation; otherwise UNSET, labels and
// tables count as 0. Numbers become text with at most eight decimals and no trailing zeros, so 1/3
// gives 0.33333333 and 1e-9 gives 0. The long case joins 72 and 72 characters into 144.
TEST_F(Operators, AdditionAndConcatenation) {
  char tableText[96];
  // The text of a table contains its address, which is known just at run time. The leading '<' is
  // the left operand of the case and not part of the table's text.
  std::snprintf(tableText, sizeof tableText, "<Table: %p, 0/1, 0, 0", static_cast<void*>(t1));
  const BinaryCase cases[] = {
      {"1 + '2'", OpAdd, N(1), S("2"), Text("12")},
      {"UNSET + 5", OpAdd, U(), N(5), Num(5)},
      {"UNSET + UNSET", OpAdd, U(), U(), Num(0)},
      {"UNSET + -0 is +0", OpAdd, U(), N(-0.0), Num(0.0)},
      {"-0 + -0", OpAdd, N(-0.0), N(-0.0), Num(-0.0)},
      {"label + 1", OpAdd, L(7), N(1), Num(1)},
      {"table + 2", OpAdd, T(t1), N(2), Num(2)},
      {"0.1 + ''", OpAdd, N(0.1), S(""), Text("0.1")},
      {"1/3 + ''", OpAdd, N(1.0 / 3), S(""), Text("0.33333333")},
      {"1e-9 + ''", OpAdd, N(1e-9), S(""), Text("0")},
      {"1.5 + 'x'", OpAdd, N(1.5), S("x"), Text("1.5x")},
      {"'x' + 3", OpAdd, S("x"), N(3), Text("x3")},
      {"'x' + UNSET", OpAdd, S("x"), U(), Text("xUnset")},
      {"label + 'y'", OpAdd, L(4), S("y"), Text("Address: 4y")},
      {"'<' + table", OpAdd, S("<"), T(t1), Text(tableText)},
      {"'ab' + 'cd'", OpAdd, S("ab"), S("cd"), Text("abcd")},
      {"'' + ''", OpAdd, S(""), S(""), Text("")},
      {"inf + ''", OpAdd, N(kInf), S(""), Text("inf")},
      {"0.1 + 0.2", OpAdd, N(0.1), N(0.2), Num(0.30000000000000004)},
      {"'' + 'x'", OpAdd, S(""), S("x"), Text("x")},
      {"'ab' + ''", OpAdd, S("ab"), S(""), Text("ab")},
      {"'a' + 1/3", OpAdd, S("a"), N(1.0 / 3), Text("a0.33333333")},
      {"long + long", OpAdd, S("0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"),
       S("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
       Text("0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")},
  };
  for (const BinaryCase& c : cases) RunBothForms(c);
}

// These operators never join text: '2' * '3' is 6. What is not a number or a numeric string counts
// as 0, so 'x' / UNSET is 0 / 0 and gives NaN. Dividing by zero is no error but an infinity whose
// sign follows both operands, the zero included.
TEST_F(Operators, SubtractionMultiplicationDivision) {
  const BinaryCase cases[] = {
      {"'2' - 1", OpSub, S("2"), N(1), Num(1)},
      {"10 - 3", OpSub, N(10), N(3), Num(7)},
      {"UNSET - 0 is +0", OpSub, U(), N(0), Num(0.0)},
      {"table - 1", OpSub, T(t1), N(1), Num(-1)},
      {"'2' * '3'", OpMul, S("2"), S("3"), Num(6)},
      {"label * 5", OpMul, L(3), N(5), Num(0)},
      {"-1 * 0", OpMul, N(-1), N(0), Num(-0.0)},
      {"1 / 0", OpDiv, N(1), N(0), Num(kInf)},
      {"-1 / 0", OpDiv, N(-1), N(0), Num(-kInf)},
      {"1 / -0", OpDiv, N(1), N(-0.0), Num(-kInf)},
      {"0 / 0", OpDiv, N(0), N(0), Num(NAN)},
      {"'x' / UNSET", OpDiv, S("x"), U(), Num(NAN)},
      {"'9' / '2'", OpDiv, S("9"), S("2"), Num(4.5)},
  };
  for (const BinaryCase& c : cases) RunBothForms(c);
}

// The result takes the sign of the divisor: for -7 mod 3 the quotient -2.33 is floored to -3, and
// -7 + 9 is 2. The case 1 mod 0.1 needs the wider type: the double 0.1 is slightly above a tenth,
// so the quotient stays below 10 and floors to 9, whereas in double it would round to 10 and leave
// 0.
TEST_F(Operators, FlooredModuloInExtendedPrecision) {
  const BinaryCase cases[] = {
      {"7 mod 3", OpMod, N(7), N(3), Num(1)},
      {"-7 mod 3", OpMod, N(-7), N(3), Num(2)},
      {"7 mod -3", OpMod, N(7), N(-3), Num(-2)},
      {"-7 mod -3", OpMod, N(-7), N(-3), Num(-1)},
      {"5.5 mod 2", OpMod, N(5.5), N(2), Num(1.5)},
      {"5 mod 0", OpMod, N(5), N(0), Num(NAN)},
      {"1 mod 0.1", OpMod, N(1), N(0.1), Num(0.09999999999999995)},
      {"'8' mod '5'", OpMod, S("8"), S("5"), Num(3)},
      {"UNSET mod 4", OpMod, U(), N(4), Num(0)},
      {"6 mod 3", OpMod, N(6), N(3), Num(0)},
  };
  for (const BinaryCase& c : cases) RunBothForms(c);
}

TEST_F(Operators, IntegerModuloAgreesWithTheExtendedFormula) {
  // Integer operands take a shortcut; it must give the extended-precision result bit for bit,
  // including the +0 of exact multiples and operands near 2^53.
  auto extended = [](double a, double b) {
    // Both operands are widened before the division, so the formula rounds to double once, at the
    // very end.
    long double x = a, y = b;
    return static_cast<double>(x - y * std::floor(x / y));
  };
  // Covers both signs of zero, values on either side of the 32-bit integer limits, odd values
  // close to 2^52 and 2^53, and halves, which are no integers and so cannot take the shortcut. All
  // pairs are tried, so each value also serves as the divisor.
  const double edges[] = {0, -0.0, 1, -1, 2, 3, -3, 7, -7, 1e15 + 1, -(1e15 + 3),
                          9007199254740991.0, -9007199254740991.0, 4503599627370497.0, 65536, -65535,
                          2147483647.0, -2147483648.0, 2147483648.0, -2147483649.0, 2147483646.5, 0.5, -0.5};
  for (double a : edges)
    for (double b : edges) {
      double want = extended(a, b);
      double got = FlooredMod(a, b);
      // A zero divisor gives NaN, whose bits may differ between two ways of computing it, so here
      // it is enough that both are NaN.
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << a << " mod " << b;
      } else {
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << " mod " << b << ": " << got << " vs " << want;
      }
    }
  uint64_t state = 88172645463325252ull;  // xorshift: a fixed, reproducible spread of operands
  for (int i = 0; i < 100000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    // The shift is 11 to 50 places. At least 11 leaves 53 bits with the sign, which a double holds
    // exactly; larger shifts bring in small operands, down to the range -8192 to 8191.
    double a = static_cast<double>(static_cast<int64_t>(state) >> (11 + state % 40));
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    // The divisor may be shifted by up to 62 places, which leaves values from -2 to 1, so small
    // divisors turn up often, zero among them.
    double b = static_cast<double>(static_cast<int64_t>(state) >> (11 + state % 52));
    // A NaN result could fail the bit comparison below; zero divisors are covered by the pairs
    // above.
    if (b == 0) continue;
    double want = extended(a, b);
    double got = FlooredMod(a, b);
    // Stops at the first mismatch, where an EXPECT could report up to a hundred thousand of them.
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << " mod " << b;
  }
}

// The result is 1 or 0 and not one of the operands: 'x' or UNSET gives 1. NaN counts as true,
// while the empty string, 0, UNSET, label -1 and an empty table count as false.
TEST_F(Operators, LogicalOperatorsByTruth) {
  HT_Add(t2, nullptr, 0, nullptr);  // t2 has an entry: true; t1 is empty: false
  const BinaryCase cases[] = {
      {"'x' or UNSET", OpOr, S("x"), U(), Num(1)},
      {"'' and 1", OpAnd, S(""), N(1), Num(0)},
      {"UNSET or 0", OpOr, U(), N(0), Num(0)},
      {"0 or 'a'", OpOr, N(0), S("a"), Num(1)},
      {"NaN and 1", OpAnd, N(NAN), N(1), Num(1)},
      {"1 and ''", OpAnd, N(1), S(""), Num(0)},
      {"label 0 and label -1", OpAnd, L(0), L(-1), Num(0)},
      {"empty table or full table", OpOr, T(t1), T(t2), Num(1)},
      {"full table and empty table", OpAnd, T(t2), T(t1), Num(0)},
  };
  for (const BinaryCase& c : cases) RunBothForms(c);
}

// Destination, left and right are one Variable, so an operator that released or retyped its
// destination too early would lose both operands. The text '7' must be converted for both sides to
// reach 49.
TEST_F(Operators, SameRegisterOnBothSides) {
  Variable a = Make(S("ab"));
  OpAdd(&a, &a, &a);
  EXPECT_TRUE(Matches(a, Text("abab")));
  OpEq(&a, &a, &a);
  EXPECT_TRUE(Matches(a, Num(1)));
  SetStringCopy(&a, "7");
  OpMul(&a, &a, &a);
  EXPECT_TRUE(Matches(a, Num(49)));
  SetStringCopy(&a, "b");
  OpLe(&a, &a, &a);
  EXPECT_TRUE(Matches(a, Num(1)));
  ClearVariable(&a);
}

// Uses operators for which the order shows: 10 - 3 is 7 and 1 < 2 is 1, while swapped operands
// would give -7 and 0.
TEST_F(Operators, StackFormTakesThePoppedValueAsLeftOperand) {
  Variable popped = Make(N(10));
  Variable reg0 = Make(N(3));
  StackForm<OpSub>(&popped, &reg0);
  EXPECT_TRUE(Matches(reg0, Num(7)));
  popped = Make(N(1));
  reg0 = Make(N(2));
  StackForm<OpLt>(&popped, &reg0);
  EXPECT_TRUE(Matches(reg0, Num(1)));
  // Both Variables can be overwritten without clearing them, since the comparison before left a
  // number in reg0 and had no strings to work on.
  popped = Make(S("left"));
  reg0 = Make(S("right"));
  StackForm<OpAdd>(&popped, &reg0);
  EXPECT_TRUE(Matches(reg0, Text("leftright")));
  EXPECT_EQ(popped.type, UNSET);  // consumed: its string freed
  ClearVariable(&reg0);
}

// A failed concatenation must still consume the popped value and must not leave half a result or
// the old right operand in register 0. With a second holder, the shared string has to survive the
// failure.
TEST_F(Operators, ConcatenationWithoutMemoryLeavesRegisterZeroUnset) {
  for (bool shared : {false, true}) {
    Variable popped = Make(S("left"));
    Variable reg0 = Make(S("right"));
    Variable holder{};
    if (shared) CopyVariable(&holder, &popped);
    // Set after the operands exist, so that making them cannot fail. The joined text 'leftright'
    // takes ten bytes with its terminator, more than the 8 given here.
    FailAllocationsAbove(8);
    StackForm<OpAdd>(&popped, &reg0);
    ClearAllocationFailures();
    // The flag has to be read before the next line clears it, and clearing it keeps the failure
    // from showing up in the second round or in later tests.
    EXPECT_TRUE(gOutOfMemory);
    DropMemoryReserve();  // clears the flag
    EXPECT_EQ(reg0.type, UNSET);
    EXPECT_EQ(popped.type, UNSET);
    if (shared) {
      EXPECT_STREQ(holder.string, "left");
    }
    ClearVariable(&holder);
  }
}

// --- Unary operators and conversions ----------------------------------------------------------

using UnaryOp = void (*)(Variable*);
using SourceOp = void (*)(Variable*, const Variable*);

// Describes an operator in up to two forms: one changes its operand, the other writes the
// converted operand into a separate destination. The loop runs the forms that are not null.
struct UnaryCase {
  const char* name;
  UnaryOp inPlace;   // may be null
  SourceOp fromB;    // may be null
  Operand value;
  Result result;
};

// Len measures the text form of a value: UNSET is 'Unset' with 5 characters, -1e-9 becomes '-0'
// with 2, and label 10 is 'Address: 10' with 11. Sizeof counts the entries of a table, while other
// values give 1, or 0 for UNSET and label -1. Int cuts toward zero, keeps the sign in -0.0 and
// leaves 1e300 as it is.
TEST_F(Operators, UnaryAndConversions) {
  // Three entries under the indexes 0 to 2 give sizeof a result that differs from the 1 of a plain
  // value.
  HT_Add(t2, nullptr, 0, nullptr);
  HT_Add(t2, nullptr, 1, nullptr);
  HT_Add(t2, nullptr, 2, nullptr);
  const UnaryCase cases[] = {
      {"-0", OpNeg, nullptr, N(0), Num(-0.0)},
      {"-'abc'", OpNeg, nullptr, S("abc"), Num(-0.0)},
      {"-UNSET", OpNeg, nullptr, U(), Num(-0.0)},
      {"-'5'", OpNeg, nullptr, S("5"), Num(-5)},
      {"-(-2)", OpNeg, nullptr, N(-2), Num(2)},
      {"not NaN", OpNot, nullptr, N(NAN), Num(0)},
      {"not UNSET", OpNot, nullptr, U(), Num(1)},
      {"not 'x'", OpNot, nullptr, S("x"), Num(0)},
      {"not ''", OpNot, nullptr, S(""), Num(1)},
      {"not label -1", OpNot, nullptr, L(-1), Num(1)},
      {"int -0.5", OpIntInPlace, OpInt, N(-0.5), Num(-0.0)},
      {"int 2.7", OpIntInPlace, OpInt, N(2.7), Num(2)},
      {"int -2.7", OpIntInPlace, OpInt, N(-2.7), Num(-2)},
      {"int inf", OpIntInPlace, OpInt, N(kInf), Num(kInf)},
      {"int NaN", OpIntInPlace, OpInt, N(NAN), Num(NAN)},
      {"int 1e300", OpIntInPlace, OpInt, N(1e300), Num(1e300)},
      {"int '3.9z'", OpIntInPlace, OpInt, S("3.9z"), Num(3)},
      {"num 'abc'", OpNumInPlace, OpNum, S("abc"), Num(0)},
      {"num ' 42'", OpNumInPlace, OpNum, S(" 42"), Num(42)},
      {"num label", OpNumInPlace, OpNum, L(12), Num(0)},
      {"str 1/3", OpStrInPlace, OpStr, N(1.0 / 3), Text("0.33333333")},
      {"str UNSET", OpStrInPlace, OpStr, U(), Text("Unset")},
      {"str label", OpStrInPlace, OpStr, L(3), Text("Address: 3")},
      {"str 'same'", OpStrInPlace, OpStr, S("same"), Text("same")},
      {"sizeof 'hello'", nullptr, OpSizeof, S("hello"), Num(1)},
      {"sizeof UNSET", nullptr, OpSizeof, U(), Num(0)},
      {"sizeof 5", nullptr, OpSizeof, N(5), Num(1)},
      {"sizeof label 0", nullptr, OpSizeof, L(0), Num(1)},
      {"sizeof label -1", nullptr, OpSizeof, L(-1), Num(0)},
      {"sizeof table of 3", nullptr, OpSizeof, T(t2), Num(3)},
      {"len 'hello'", nullptr, OpLen, S("hello"), Num(5)},
      {"len UNSET", nullptr, OpLen, U(), Num(5)},
      {"len 2.5", nullptr, OpLen, N(2.5), Num(3)},
      {"len -0.000000001", nullptr, OpLen, N(-1e-9), Num(2)},
      {"len label 10", nullptr, OpLen, L(10), Num(11)},
  };
  for (const UnaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.inPlace) {
      Variable a = Make(c.value);
      c.inPlace(&a);
      EXPECT_TRUE(Matches(a, c.result)) << "in place";
      ClearVariable(&a);
    }
    if (c.fromB) {
      // A := f(B) with A holding a string to be freed, B only read.
      Variable a = Make(S("old contents of A"));
      Variable b = Make(c.value);
      c.fromB(&a, &b);
      EXPECT_TRUE(Matches(a, c.result)) << "from register B";
      EXPECT_TRUE(SameAs(b, c.value)) << "register B changed";
      ClearVariable(&a);
      ClearVariable(&b);
      // A == B: the source is read before it is overwritten.
      Variable same = Make(c.value);
      // For a string operand this is the risky case: freeing the old contents of the destination
      // first would free the source as well.
      c.fromB(&same, &same);
      EXPECT_TRUE(Matches(same, c.result)) << "same register";
      ClearVariable(&same);
    }
  }
}

TEST_F(Operators, StrOfAStrInTheSameRegisterKeepsTheString) {
  Variable a = Make(S("keep"));
  // The pointer is kept to compare identity: equal text alone would not show whether the string
  // had been copied.
  const char* before = a.string;
  OpStr(&a, &a);
  EXPECT_EQ(a.string, before);
  Variable b{};
  OpStr(&b, &a);
  EXPECT_EQ(b.string, a.string);  // a separate place shares the string
  EXPECT_STREQ(b.string, "keep");
  // Two places now hold one string, so each is cleared in its own right; the first clear must
  // leave the string intact for b.
  ClearVariable(&a);
  ClearVariable(&b);
}

}  // namespace
