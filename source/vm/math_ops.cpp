// Math function operators: convert in place, apply the C math library, store a NUM.
#include "vm/math_ops.h"

#include <cmath>

namespace renv::vm {

namespace {

template <double (*F)(double)>
void Apply(Variable* a) {
  double x = ToNumber(a);
  a->number = F(x);
}

double Abs(double x) { return std::fabs(x); }
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Round(double x) { return std::round(x); }

}  // namespace

double DegreesToRadians(double a) {
  return static_cast<double>(static_cast<long double>(a) * kDegreePi / 180.0L);
}

double RadiansToDegrees(double a) {
  return static_cast<double>(static_cast<long double>(a) * 180.0L / kDegreePi);
}

void OpAbs(Variable* a) { Apply<Abs>(a); }
void OpCos(Variable* a) { Apply<Cos>(a); }
void OpSin(Variable* a) { Apply<Sin>(a); }
void OpTan(Variable* a) { Apply<Tan>(a); }
void OpAcos(Variable* a) { Apply<Acos>(a); }
void OpAsin(Variable* a) { Apply<Asin>(a); }
void OpAtan(Variable* a) { Apply<Atan>(a); }
void OpSqrt(Variable* a) { Apply<Sqrt>(a); }
void OpFloor(Variable* a) { Apply<Floor>(a); }
void OpCeil(Variable* a) { Apply<Ceil>(a); }
void OpRound(Variable* a) { Apply<Round>(a); }
void OpRad(Variable* a) { Apply<DegreesToRadians>(a); }
void OpDeg(Variable* a) { Apply<RadiansToDegrees>(a); }

// Register B is converted in place too, before A for atan2 and pow and after A for min and max;
// with A == B both orders read the same number.
void OpAtan2(Variable* a, Variable* b) {
  double x = ToNumber(b);
  double y = ToNumber(a);
  a->number = std::atan2(y, x);
}

void OpPow(Variable* a, Variable* b) {
  double exponent = ToNumber(b);
  double base = ToNumber(a);
  a->number = std::pow(base, exponent);
}

void OpMin(Variable* a, Variable* b) {
  double x = ToNumber(a);
  double y = ToNumber(b);
  if (x > y) a->number = y;
}

void OpMax(Variable* a, Variable* b) {
  double x = ToNumber(a);
  double y = ToNumber(b);
  if (y > x) a->number = y;
}

}  // namespace renv::vm
