// C entry points to the polar conversions of the register-stack routines:
// the operands go onto the unit in the order the routines expect (first
// operand on top) and the two results come back from the top two
// registers.
#include "manager/math/math_internal.h"
#include "zr/fpu.h"

void ExtRectToPolarPair(long double x, long double y, long double *magnitude, long double *angle) {
  long double top, next;
  __asm__("call ExtRectToPolar" : "=t"(top), "=u"(next) : "0"(x), "1"(y) : "cc", "memory");
  *magnitude = top;
  *angle = next;
}

void ExtPolarToRectPair(long double magnitude, long double angle, long double *x, long double *y) {
  long double top, next;
  __asm__("call ExtPolarToRect" : "=t"(top), "=u"(next) : "0"(magnitude), "1"(angle) : "cc", "memory");
  *x = top;
  *y = next;
}
