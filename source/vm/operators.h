// Expression operators: the value semantics of the logical, comparison, arithmetic, conversion,
// size and length opcodes. None of them raises an error: every pair of types has a result.
//
// One function per operation serves both opcode forms:
//   register form (BC_ADD_R_R A, B):  OpAdd(&reg[A], &reg[A], &reg[B]);
//   stack form    (BC_ADD):           Variable* popped = &stack[--top];
//                                     OpAdd(&reg[0], popped, &reg[0]);
//                                     ClearVariable(popped);     // the popped value is consumed
//   (or StackForm<OpAdd>(popped, &reg[0]), which does the last two lines).
//
// Aliasing rule of every binary operator Op(dst, left, right): dst must be the place of `left` or of
// `right` (or both: A == B). Both operands are read completely before dst is written; the operand
// that is not dst is never modified. Writing dst drops the string it held and drops a table
// reference. Booleans are NUM 1 / NUM 0. "The number of" a value is NumberOf (value.h).
//
// Numeric fast paths (both operands NUM) are inline so the dispatch loop pays no call for them.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
// Other layers use vm/renv.h, vm/host.h, vm/value.h, vm/collector.h and vm/errors.h.
#ifndef RENV_VM_INTERNAL
#error "vm/operators.h is internal to source/vm"
#endif

#include "vm/value.h"

namespace renv::vm {

// A concatenation that finds no memory for its result leaves dst UNSET and raises gOutOfMemory
// (common/allocation.h); the machine turns it into a runtime error after the instruction. Operators
// never stop a run.

// --- Slow paths (any operand not NUM); call the inline operators below instead ---------------

void OpAddSlow(Variable* dst, const Variable* left, const Variable* right);
// The stack form of OpAdd when not both operands are NUM; it consumes the popped value. A string
// that only the popped value holds is extended where it lies instead of being copied, so a chain of
// concatenations (a + b + c + ...) copies its growing left part once, not at every step.
void OpAddPopped(Variable* popped, Variable* reg0);
void OpEqSlow(Variable* dst, const Variable* left, const Variable* right, bool negate);
void OpOrderSlow(Variable* dst, const Variable* left, const Variable* right, int relation);

// Order relations for OpOrderSlow.
enum OrderRelation : int { kLess = 0, kGreater = 1, kLessEqual = 2, kGreaterEqual = 3 };

// The result of a pure numeric operator, written over dst (which may hold a string).
inline void StoreNumber(Variable* dst, double n) { SetNumber(dst, n); }

// --- Logical (47-50) --------------------------------------------------------------------------

// L or R / L and R by the truth rule; R is looked at only when L does not decide.
inline void OpOr(Variable* dst, const Variable* left, const Variable* right) {
  StoreNumber(dst, (IsTrue(left) || IsTrue(right)) ? 1.0 : 0.0);
}
inline void OpAnd(Variable* dst, const Variable* left, const Variable* right) {
  StoreNumber(dst, (IsTrue(left) && IsTrue(right)) ? 1.0 : 0.0);
}

// --- Comparisons (51-62) ----------------------------------------------------------------------

// Equality: NUM/NUM numeric (NaN equals nothing); NUM/STR and STR/NUM compare the number with the
// atof of the string; STR/STR strcmp; LBL same index; TBL same table; UNSET/UNSET equal; any other
// pair of tags unequal. OpNe is the exact negation.
inline void OpEq(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = (left->number == right->number) ? 1.0 : 0.0;  // dst is NUM: it is L or R
    return;
  }
  OpEqSlow(dst, left, right, false);
}
inline void OpNe(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = (left->number == right->number) ? 0.0 : 1.0;
    return;
  }
  OpEqSlow(dst, left, right, true);
}

// Order: NUM/NUM numeric; NUM/STR and STR/NUM numeric with atof; STR/STR by strcmp against 0; any
// other pair (labels, tables, UNSET) 0. Anything involving NaN is 0.
inline void OpLt(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = (left->number < right->number) ? 1.0 : 0.0;
    return;
  }
  OpOrderSlow(dst, left, right, kLess);
}
inline void OpGt(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = (left->number > right->number) ? 1.0 : 0.0;
    return;
  }
  OpOrderSlow(dst, left, right, kGreater);
}
inline void OpLe(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = (left->number <= right->number) ? 1.0 : 0.0;
    return;
  }
  OpOrderSlow(dst, left, right, kLessEqual);
}
inline void OpGe(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = (left->number >= right->number) ? 1.0 : 0.0;
    return;
  }
  OpOrderSlow(dst, left, right, kGreaterEqual);
}

// --- Arithmetic (63-72) -----------------------------------------------------------------------

// If either operand is a STR: a new STR, the text form (precision 8) of L followed by that of R,
// allocated once at its final size. Otherwise the floating-point sum of the numbers (UNSET, LBL,
// TBL count as 0).
inline void OpAdd(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = left->number + right->number;
    return;
  }
  OpAddSlow(dst, left, right);
}
inline void OpSub(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = left->number - right->number;
    return;
  }
  StoreNumber(dst, NumberOf(left) - NumberOf(right));
}
inline void OpMul(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = left->number * right->number;
    return;
  }
  StoreNumber(dst, NumberOf(left) * NumberOf(right));
}
// IEEE division: x/0 is +-inf, 0/0 NaN.
inline void OpDiv(Variable* dst, const Variable* left, const Variable* right) {
  if (left->type == NUM && right->type == NUM) {
    dst->number = left->number / right->number;
    return;
  }
  StoreNumber(dst, NumberOf(left) / NumberOf(right));
}

// Floored modulo a - b*floor(a/b), formed in extended precision and rounded once: the sign follows
// the divisor (-7 mod 3 = 2), x mod 0 is NaN, 1 mod 0.1 = 0.09999999999999995.
// Small integers -- the usual i % n -- take a 32-bit remainder inline: exact, and the same result
// bit for bit (a zero result is +0 either way). Everything else takes the out-of-line path.
double FlooredModSlow(double a, double b);
inline double FlooredMod(double a, double b) {
  constexpr double kLimit = 2147483648.0;  // 2^31; NaN fails every comparison
  if (a >= -kLimit && a < kLimit && b >= 1.0 && b < kLimit) {
    int32_t ia = static_cast<int32_t>(a);
    int32_t ib = static_cast<int32_t>(b);
    if (static_cast<double>(ia) == a && static_cast<double>(ib) == b) {
      int32_t r = ia % ib;
      return static_cast<double>(r < 0 ? r + ib : r);
    }
  }
  return FlooredModSlow(a, b);
}
inline void OpMod(Variable* dst, const Variable* left, const Variable* right) {
  StoreNumber(dst, FlooredMod(NumberOf(left), NumberOf(right)));
}

// --- Unary operators on one register (73, 77, 79, 81, 84) -------------------------------------

// a := -(number of a), by flipping the sign: 0 and non-numbers become -0.
inline void OpNeg(Variable* a) { StoreNumber(a, -NumberOf(a)); }
// a := 1 when a is false by the truth rule, else 0.
inline void OpNot(Variable* a) { StoreNumber(a, IsTrue(a) ? 0.0 : 1.0); }
// a := its text form, in place; a STR stays as it is.
inline void OpStrInPlace(Variable* a) { ToString(a, kTextPrecision); }
// a := its number, in place.
inline void OpNumInPlace(Variable* a) { ToNumber(a); }
// Truncation toward zero that stays a double: NaN and infinities pass, -0.5 gives -0.
double TruncateNumber(double n);
inline void OpIntInPlace(Variable* a) { StoreNumber(a, TruncateNumber(NumberOf(a))); }

// --- Conversions from a source register (76, 78, 80, 82, 83) ----------------------------------
// dst and src may be the same place; src is read before dst is written.

// dst := text form of src (a STR is shared); when dst is src and holds a STR, nothing changes.
void OpStr(Variable* dst, const Variable* src);
inline void OpNum(Variable* dst, const Variable* src) { StoreNumber(dst, NumberOf(src)); }
inline void OpInt(Variable* dst, const Variable* src) { StoreNumber(dst, TruncateNumber(NumberOf(src))); }
// dst := NUM 1 for NUM and STR, LBL 1 when its index >= 0 else 0, TBL its entry count, UNSET 0.
void OpSizeof(Variable* dst, const Variable* src);
// dst := byte length of src's string, or of its text form at precision 8 for other tags.
void OpLen(Variable* dst, const Variable* src);

// --- Stack form -------------------------------------------------------------------------------

// Stack form of a binary operator: register 0 := popped Op register 0; the popped value is consumed.
template <void (*Op)(Variable*, const Variable*, const Variable*)>
inline void StackForm(Variable* popped, Variable* reg0) {
  Op(reg0, popped, reg0);
  ClearVariable(popped);
}
template <>
inline void StackForm<OpAdd>(Variable* popped, Variable* reg0) {
  if (popped->type == NUM && reg0->type == NUM) {
    reg0->number = popped->number + reg0->number;
    popped->type = UNSET;
    return;
  }
  OpAddPopped(popped, reg0);
}

}  // namespace renv::vm
