// Math function operators: conversion in place, library semantics, the twelve-decimal pi, and
// the exact tie rules of min and max.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "vm/math_ops.h"

namespace {

using namespace renv::vm;

// Feeds Variables straight to the math operators, with no machine or program in between, and
// checks what is left in them. Num and Str build the operands; an operator converts its operands
// to NUM inside the Variables and writes the result over the first one, so the tests read type and
// number from the place they passed in. SameBits does the comparing where the sign of a zero or a
// NaN matters.
constexpr double kInf = std::numeric_limits<double>::infinity();

Variable Num(double n) {
  Variable v{};
  v.type = NUM;
  v.number = n;
  return v;
}
Variable Str(const char* s) {
  Variable v{};
  SetStringCopy(&v, s);
  return v;
}

// Plain == would call 0.0 and -0.0 equal and a NaN unequal to itself. Here SameBits(-0.0, 0.0) is
// false, and as soon as one side is NaN the other must be NaN too, whatever its bits.
bool SameBits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

using UnaryOp = void (*)(Variable*);

struct UnaryCase {
  const char* name;
  UnaryOp op;
  double in;
  double out;  // bit for bit; NaN matches any NaN
};

// Halves round away from zero: 0.5 to 1, -2.5 to -3. The degree cases pin the shortened pi: 180 /
// 3.141592653589 is 57.29577951309679, while full pi would give 57.29577951308232.
TEST(MathOps, UnaryFunctions) {
  const UnaryCase cases[] = {
      {"rad 180", OpRad, 180, 3.141592653589},
      {"rad 90", OpRad, 90, 1.5707963267945},
      {"deg 1", OpDeg, 1, 57.29577951309679},
      {"deg 3.141592653589", OpDeg, 3.141592653589, 180},
      {"round 0.5", OpRound, 0.5, 1},
      {"round -0.5", OpRound, -0.5, -1},
      {"round 2.4999", OpRound, 2.4999, 2},
      {"round 2.5", OpRound, 2.5, 3},
      {"round -2.5", OpRound, -2.5, -3},
      {"floor -2.5", OpFloor, -2.5, -3},
      {"ceil -2.5", OpCeil, -2.5, -2},
      {"ceil -0.5", OpCeil, -0.5, -0.0},
      {"floor 2^53 + 2", OpFloor, 9007199254740994.0, 9007199254740994.0},
      {"floor -inf", OpFloor, -kInf, -kInf},
      {"ceil NaN", OpCeil, NAN, NAN},
      {"sqrt -1", OpSqrt, -1, NAN},
      {"sqrt 2", OpSqrt, 2, std::sqrt(2.0)},
      {"acos 2", OpAcos, 2, NAN},
      {"asin -1", OpAsin, -1, std::asin(-1.0)},
      {"atan inf", OpAtan, kInf, std::atan(kInf)},
      {"tan 1", OpTan, 1, std::tan(1.0)},
      {"abs -0", OpAbs, -0.0, 0.0},
      {"abs -inf", OpAbs, -kInf, kInf},
      {"abs -3.5", OpAbs, -3.5, 3.5},
  };
  for (const UnaryCase& c : cases) {
    Variable a = Num(c.in);
    c.op(&a);
    EXPECT_EQ(a.type, NUM) << c.name;
    EXPECT_TRUE(SameBits(a.number, c.out)) << c.name << ": got " << a.number;
  }
}

// The shortened pi lies about 7.93e-13 below the true one, and near pi the sine is as large as
// that distance, so a more exact pi in OpRad would break both checks.
TEST(MathOps, SineOfRadiansOf180IsNotZero) {
  Variable a = Num(180);
  OpRad(&a);
  OpSin(&a);
  EXPECT_EQ(a.number, std::sin(3.141592653589));
  EXPECT_NEAR(a.number, 7.93e-13, 0.01e-13);
}

TEST(MathOps, OperandsOfAnyTypeAreConvertedInPlace) {
  Variable s = Str("0");
  OpSin(&s);
  EXPECT_EQ(s.type, NUM);  // the string is freed, a NUM stays
  EXPECT_TRUE(SameBits(s.number, 0.0));

  Variable unset{};
  OpCos(&unset);
  EXPECT_EQ(unset.number, 1.0);

  // With one entry in it, a table counted by its size would give 1. The test still owns t after
  // the conversion and frees it itself.
  HashTable* t = HT_Create(1);
  HT_Add(t, nullptr, 0, nullptr);
  Variable table{};
  table.type = TBL;
  table.table = t;
  OpAbs(&table);
  EXPECT_EQ(table.type, NUM);
  EXPECT_EQ(table.number, 0.0);  // a table counts as 0, not as its size
  HT_Free(t, nullptr);

  // A label counts as 0 as well; its value 100 would have given 10.
  Variable label{};
  label.type = LBL;
  label.label = 100;
  OpSqrt(&label);
  EXPECT_EQ(label.number, 0.0);

  Variable minus = Str("-3");
  OpAbs(&minus);
  EXPECT_EQ(minus.number, 3.0);
}

using BinaryOp = void (*)(Variable*, Variable*);

struct BinaryCase {
  const char* name;
  BinaryOp op;
  double a, b;
  double out;
};

// Min and max keep the first operand unless the second is strictly smaller, or strictly larger for
// max. So min(NaN, 1) stays NaN, min(1, NaN) stays 1 and min(0, -0) stays +0.
TEST(MathOps, TwoOperandFunctions) {
  const BinaryCase cases[] = {
      {"atan2(1, 0)", OpAtan2, 1, 0, std::atan2(1.0, 0.0)},
      {"atan2(0, -1)", OpAtan2, 0, -1, std::atan2(0.0, -1.0)},
      {"pow(0, -1)", OpPow, 0, -1, kInf},
      {"pow(2, 10)", OpPow, 2, 10, 1024},
      {"pow(-8, 1/3)", OpPow, -8, 1.0 / 3, NAN},
      {"min(2, 3)", OpMin, 2, 3, 2},
      {"min(3, 2)", OpMin, 3, 2, 2},
      {"min(NaN, 1)", OpMin, NAN, 1, NAN},
      {"min(1, NaN)", OpMin, 1, NAN, 1},
      {"min(0, -0)", OpMin, 0.0, -0.0, 0.0},
      {"min(-0, 0)", OpMin, -0.0, 0.0, -0.0},
      {"max(2, 3)", OpMax, 2, 3, 3},
      {"max(NaN, 1)", OpMax, NAN, 1, NAN},
      {"max(1, NaN)", OpMax, 1, NAN, 1},
      {"max(0, -0)", OpMax, 0.0, -0.0, 0.0},
      {"max(-0, 0)", OpMax, -0.0, 0.0, -0.0},
  };
  for (const BinaryCase& c : cases) {
    Variable a = Num(c.a);
    Variable b = Num(c.b);
    c.op(&a, &b);
    EXPECT_TRUE(SameBits(a.number, c.out)) << c.name << ": got " << a.number;
    EXPECT_TRUE(SameBits(b.number, c.b)) << c.name << ": register B changed";
  }
  // The expected atan2 values above come from the library itself; these lines tie them to known
  // angles.
  EXPECT_NEAR(std::atan2(1.0, 0.0), M_PI / 2, 1e-15);
  EXPECT_NEAR(std::atan2(0.0, -1.0), M_PI, 1e-15);
}

TEST(MathOps, SecondRegisterIsConvertedTooAndComparedNumerically) {
  Variable a = Num(2);
  Variable b = Str("3");
  OpPow(&a, &b);
  EXPECT_EQ(a.number, 8.0);
  EXPECT_EQ(b.type, NUM);
  EXPECT_EQ(b.number, 3.0);

  // b can be overwritten without clearing it first, because the operator before has turned its
  // string into a NUM.
  a = Num(2);
  b = Str("10");
  OpMin(&a, &b);
  EXPECT_EQ(a.number, 2.0);  // numeric: 2 < 10, though '10' < '2' as text
  a = Num(2);
  b = Str("10");
  OpMax(&a, &b);
  EXPECT_EQ(a.number, 10.0);
  EXPECT_EQ(b.type, NUM);

  // One Variable serves as both operands, so its conversion must hold for both: 9 to the 9th power
  // is 387420489.
  Variable same = Str("9");
  OpPow(&same, &same);  // A == B
  EXPECT_EQ(same.number, 387420489.0);
}

}  // namespace
