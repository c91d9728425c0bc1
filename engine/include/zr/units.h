// Physical units of floats and complex numbers with a unit: unit texts
// read for the format engine.
#pragma once

#include "zr/type_desc.h"
#include "zr/types.h"

// Parses a unit text (a Pascal string) and checks that it has the base
// units of the type: 1 with *offset and *scale set (a value in base units
// is value / scale - offset in the text's unit) and *prefixExponent the
// exponent of its first factor's SI prefix (100 when it has none to
// give); else 0 with offset and scale 0.
int32 UnitTextToFactor(ConstPStr unitText, double *offset, double *scale, const TypeDesc *td, int32 *prefixExponent);
