// Expression operators: the paths for operands that are not both numbers.
//
// Every function reads both operands completely before it writes dst, because dst is always one of
// the operand places (see operators.h).
#include "vm/operators.h"

#include <cmath>
#include <cstdint>

#include "common/allocation.h"
#include "common/number.h"

namespace renv::vm {

void OpAddSlow(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type != STR && right->type != STR) {
    StoreNumber(dst, NumberOf(left) + NumberOf(right));
    return;
  }
  // At most one operand is not a STR, so the shared number buffer behind BorrowText is used at
  // most once here.
  char scratchA[kTextScratchBytes];
  char scratchB[kTextScratchBytes];
  const char* a = BorrowText(left, kTextPrecision, scratchA);
  const char* b = BorrowText(right, kTextPrecision, scratchB);
  size_t lengthA = BorrowedTextLength(left, a);
  size_t lengthB = BorrowedTextLength(right, b);
  char* joined = NewString(CheckedAdd(lengthA, lengthB));
  if (!joined) {
    ClearVariable(dst);
    return;
  }
  std::memcpy(joined, a, lengthA);
  std::memcpy(joined + lengthA, b, lengthB + 1);  // with its terminator
  SetOwnedString(dst, joined);
}

void OpAddPopped(Variable* popped, Variable* reg0) {
  if (popped->type != STR || HeaderOf(popped->string)->references != 1) {
    OpAddSlow(reg0, popped, reg0);
    ClearVariable(popped);
    return;
  }
  // The popped value alone holds its string, so reg0 cannot share it: the bytes appended never
  // lie in the block that grows.
  char scratch[kTextScratchBytes];
  const char* text = BorrowText(reg0, kTextPrecision, scratch);
  size_t length = BorrowedTextLength(reg0, text);
  if (!AppendToString(popped, text, length)) {
    ClearVariable(reg0);
    ClearVariable(popped);
    return;
  }
  MoveVariable(reg0, popped);
}

void OpEqSlow(Variable* dst, const Variable* left, const Variable* right, bool negate) {
  bool equal;
  if (left->type == NUM && right->type == STR)
    equal = left->number == std::atof(right->string);
  else if (left->type == STR && right->type == NUM)
    equal = std::atof(left->string) == right->number;
  else
    equal = EqualVariables(left, right) != 0;
  StoreNumber(dst, equal != negate ? 1.0 : 0.0);
}

namespace {

template <typename T>
bool Holds(T a, T b, int relation) {
  switch (relation) {
    case kLess: return a < b;
    case kGreater: return a > b;
    case kLessEqual: return a <= b;
    default: return a >= b;
  }
}

bool IsNumeric(const Variable* v) { return v->type == NUM || v->type == STR; }

}  // namespace

void OpOrderSlow(Variable* dst, const Variable* left, const Variable* right, int relation) {
  bool holds = false;
  if (left->type == STR && right->type == STR)
    holds = Holds(std::strcmp(left->string, right->string), 0, relation);  // byte-wise: '10' < '9'
  else if (IsNumeric(left) && IsNumeric(right))
    holds = Holds(NumberOf(left), NumberOf(right), relation);  // NaN makes every relation false
  StoreNumber(dst, holds ? 1.0 : 0.0);
}

double FlooredModSlow(double a, double b) {
  // Integers below 2^53 -- the usual operands -- take an integer remainder, which is much faster
  // than the x87 path and gives the same result: for such operands the extended quotient cannot
  // round up to the next integer (its error is below 1/|a|), and b * floor(a / b) and the
  // difference are exact in 64 bits. A zero result is +0 either way.
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (std::fabs(a) < kExact && std::fabs(b) < kExact) {
    // In range (NaN fails the comparisons above), so the conversions are exact or truncate.
    auto ia = static_cast<int64_t>(a);
    auto ib = static_cast<int64_t>(b);
    if (ib != 0 && static_cast<double>(ia) == a && static_cast<double>(ib) == b) {
      int64_t r = ia % ib;
      if (r != 0 && (r < 0) != (ib < 0)) r += ib;
      return static_cast<double>(r);
    }
  }
  // Extended precision keeps 1 mod 0.1 from rounding its quotient up to 10 (and the result to 0).
  long double x = a;
  long double y = b;
  long double quotient = std::floor(x / y);
  return static_cast<double>(x - y * quotient);
}

double TruncateNumber(double n) { return std::trunc(n); }

void OpStr(Variable* dst, const Variable* src) {
  if (dst == src && src->type == STR) return;
  SetOwnedString(dst, NewTextOf(src, kTextPrecision));
}

void OpSizeof(Variable* dst, const Variable* src) {
  double size;
  switch (src->type) {
    case NUM:
    case STR: size = 1.0; break;
    case LBL: size = src->label >= 0 ? 1.0 : 0.0; break;
    case TBL: size = HT_EntryCount(src->table); break;
    default: size = 0.0; break;
  }
  StoreNumber(dst, size);
}

void OpLen(Variable* dst, const Variable* src) {
  char scratch[kTextScratchBytes];
  size_t length = src->type == STR ? StringLength(src) : std::strlen(BorrowText(src, kTextPrecision, scratch));
  StoreNumber(dst, static_cast<double>(length));
}

}  // namespace renv::vm
