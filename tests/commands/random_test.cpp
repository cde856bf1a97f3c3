// Rnd and Randomize: the exact generator sequence and the ranges of each call form.
#include "commands/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "command_call.h"

namespace {

using cmdtest::Arg;
using cmdtest::Call;
using cmdtest::Result;

// Checks Rnd and Randomize against Lcg, a second copy of the generator, so that draws must agree
// one for one and not just fall in a range. Each side holds its own state, so a comparison must
// draw from the reference exactly as often as Rnd was called. Resetting the state before each test
// keeps the expected sequence independent of test order. The range tests instead repeat a call
// many times and check its bounds.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The reference generator, for comparing whole sequences.
struct Lcg {
  uint32_t state;
  int32_t Next() {
    state = state * 1103515245u + 12345u;
    // Bits 16 to 30 of the new state form the draw, so it lies in 0 to 32767: state 1 becomes
    // 1103527590, whose upper half is 16838.
    return static_cast<int32_t>((state >> 16) & 32767u);
  }
};

double Rnd0() { return Result(Call(Rnd, {})).Number(); }

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { SYS_ResetRandom(); }
};

TEST_F(RandomTest, FreshRunStartsFromStateOne) {
  EXPECT_EQ(Rnd0(), 0.51385498046875);  // 16838 / 32768
  Lcg reference{1};
  // Skips the draw that the first check already took; without it the two sequences would be one
  // apart.
  reference.Next();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(Rnd0(), reference.Next() / 32768.0) << i;
}

TEST_F(RandomTest, RandomizeSetsTheStateFromTheFlooredSeed) {
  struct Case {
    Arg seed;
    uint32_t state;
  };
  const Case cases[] = {
      {1, 1u},
      {-1, 4294967295u},
      {2.7, 2u},
      {-2.5, static_cast<uint32_t>(-3)},
      {4294967296.0 + 5, 5u},      // reduced to the low 32 bits
      {1e300, 0xFFFFFFFFu},        // saturates to INT64_MAX first
      {-kInf, 0u},                 // INT64_MIN
      {std::nan(""), 0u},
      {"12", 12u},
      {Arg(), 0u},                 // missing seed reads as UNSET, i.e. 0
  };
  for (const Case& c : cases) {
    Result r(Call(Randomize, {c.seed}));
    EXPECT_TRUE(r.IsUnset());
    Lcg reference{c.state};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Rnd0(), reference.Next() / 32768.0) << c.state;
  }
}

TEST_F(RandomTest, OneBoundGivesZeroToBoundMinusOneOrItsNegative) {
  struct Case {
    double n;
    double lo;
    double hi;
  };
  const Case cases[] = {
      {0, 0, 0}, {1, 0, 0}, {6, 0, 5}, {5.9, 0, 4}, {-10, -9, 0}, {-0.5, 0, 0},
      {1e300, 0, 32767}, {-1e300, -32767, 0}, {-kInf, -32767, 0}, {std::nan(""), 0, 0},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 200; ++i) {
      double v = Result(Call(Rnd, {c.n})).Number();
      EXPECT_GE(v, c.lo) << c.n;
      EXPECT_LE(v, c.hi) << c.n;
      EXPECT_EQ(v, std::floor(v));
      // Negating a remainder of 0 as a double would give -0, which compares equal to 0, so only
      // the sign bit can reveal it.
      EXPECT_FALSE(std::signbit(v) && v == 0) << "never -0 for " << c.n;
    }
  }
}

TEST_F(RandomTest, OneBoundUsesTheDrawModuloTheBound) {
  Lcg reference{1};
  for (int n : {7, -7, 1000, -32768, 40000}) {
    int32_t r = reference.Next();
    // The first draw, 16838, gives 3 for the bound 7; the second, 5758, leaves 4 and gives -4 for
    // the bound -7.
    double expected = n > 0 ? r % n : -(r % -n);
    EXPECT_EQ(Result(Call(Rnd, {n})).Number(), expected) << n;
  }
  // Rnd(0) still advances the generator.
  EXPECT_EQ(Result(Call(Rnd, {0})).Number(), 0);
  reference.Next();
  EXPECT_EQ(Rnd0(), reference.Next() / 32768.0);
}

TEST_F(RandomTest, TwoBoundsInEitherOrderCoverTheInclusiveRange) {
  struct Case {
    double a, b, lo, hi;
  };
  const Case cases[] = {
      {1, 3, 1, 3},
      {3, 1, 1, 3},
      {-2.5, 2.5, -3, 2},
      {5, 5, 5, 5},
      // Ranges whose width does not fit in 32 bits (or even 64): only the lowest 32768 values.
      {-3e9, 3e9, -3e9, -3e9 + 32767},
      {-1e300, 1e300, -9223372036854775808.0, -9223372036854775808.0 + 32767},
      {-kInf, kInf, -9223372036854775808.0, -9223372036854775808.0 + 32767},
      {1e10, 1e10 + 4, 1e10, 1e10 + 4},
      {std::nan(""), 2, 0, 2},
  };
  for (const Case& c : cases) {
    bool sawLo = false;
    bool sawHi = false;
    for (int i = 0; i < 2000; ++i) {
      double v = Result(Call(Rnd, {c.a, c.b})).Number();
      EXPECT_GE(v, c.lo) << c.a << "," << c.b;
      EXPECT_LE(v, c.hi) << c.a << "," << c.b;
      sawLo |= v == c.lo;
      sawHi |= v == c.hi;
    }
    // Only narrow ranges must reach both ends: 2000 draws out of 32768 possible values can miss
    // the ends of a wide one.
    if (c.hi - c.lo < 10) {
      EXPECT_TRUE(sawLo && sawHi) << c.a << "," << c.b;
    }
  }
}

TEST_F(RandomTest, TwoBoundsAddTheDrawModuloTheWidth) {
  Lcg reference{1};
  int32_t r = reference.Next();
  // 16838 % 11 is 8, so the result is 18.
  EXPECT_EQ(Result(Call(Rnd, {10, 20})).Number(), 10 + r % 11);
  r = reference.Next();
  // The width, 6000000001, is larger than any draw, so the modulo changes nothing: 5758 gives
  // -2999994242.
  EXPECT_EQ(Result(Call(Rnd, {-3e9, 3e9})).Number(), -3e9 + r);
}

TEST_F(RandomTest, ThreeOrMoreArgumentsGiveAFraction) {
  Lcg reference{1};
  EXPECT_EQ(Result(Call(Rnd, {1, 2, 3})).Number(), reference.Next() / 32768.0);
  EXPECT_EQ(Result(Call(Rnd, {1, 2, 3, 4, 5})).Number(), reference.Next() / 32768.0);
}

}  // namespace
