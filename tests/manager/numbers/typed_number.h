// Numbers of the engine's numeric types in their memory form, for tests
// that hand values to the conversion and text routines by type code.
#pragma once

#include <cstring>

#include "zr/numeric.h"

struct Typed {
  int32 type;
  uInt8 bytes[20];
};

// A real value, or a complex one (real, imaginary) for complex types.
template <typename T>
Typed Make(int32 type, T real, T imaginary = T()) {
  Typed v = {type, {}};
  memcpy(v.bytes, &real, sizeof real);
  if (NumTypeClass(type) == kNumClassComplex) memcpy(v.bytes + sizeof real, &imaginary, sizeof imaginary);
  return v;
}
