// Math function operators: the value semantics of opcodes BC_ABS_R .. BC_MAX_R_R.
//
// Every one converts its register(s) in place to NUM first (a string is read with atof and freed,
// UNSET, LBL and TBL become 0), then writes the result into register A as a NUM. The two-operand
// ones therefore leave register B holding a NUM too. No errors: domain errors give NaN, poles and
// overflows infinities, as the C math library returns them.
//
// Interpreter use: OpCos(&reg[A]); OpPow(&reg[A], &reg[B]). A and B may be the same register.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
// Other layers use vm/renv.h, vm/host.h, vm/value.h, vm/collector.h and vm/errors.h.
#ifndef RENV_VM_INTERNAL
#error "vm/math_ops.h is internal to source/vm"
#endif

#include "vm/value.h"

namespace renv::vm {

// The twelve-decimal pi of the degree conversions (not the double nearest pi): programs observe
// that sin(rad(180)) is about 7.93e-13 rather than 1.22e-16.
constexpr double kDegreePi = 3.141592653589;

// a * kDegreePi / 180 and a * 180 / kDegreePi, each formed in extended precision and rounded once,
// so that 180 degrees give exactly kDegreePi and back.
double DegreesToRadians(double a);
double RadiansToDegrees(double a);

void OpAbs(Variable* a);    // |a|, the sign bit cleared
void OpCos(Variable* a);
void OpSin(Variable* a);
void OpTan(Variable* a);
void OpAcos(Variable* a);
void OpAsin(Variable* a);
void OpAtan(Variable* a);
void OpSqrt(Variable* a);
void OpFloor(Variable* a);
void OpCeil(Variable* a);
void OpRound(Variable* a);  // halves away from zero
void OpRad(Variable* a);
void OpDeg(Variable* a);

void OpAtan2(Variable* a, Variable* b);  // atan2(a, b): a is y, b is x
void OpPow(Variable* a, Variable* b);    // a to the power b
void OpMin(Variable* a, Variable* b);    // a := b only when a > b (ties and NaN keep a)
void OpMax(Variable* a, Variable* b);    // a := b only when b > a (ties and NaN keep a)

}  // namespace renv::vm
