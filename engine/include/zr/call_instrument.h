// Calling a VI by path as a plain function with named parameters: named
// controls set from the caller's values, the VI run to its end on the
// calling thread, named indicators copied back.
#pragma once

#include "zr/path.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// One named parameter: the terminal's name, the caller's type of the value
// and the value (inputs are read, outputs written).
struct CallInstrParam {
  ConstPStr name;
  const TypeDesc *type;  // the caller's type of the value
  void *data;
};

// Calls the VI of path synchronously: inputs first, then outputs. 1 for a
// missing path or parameter list; 7 when the VI cannot be opened. The
// least form stops there: terminals are reached by name through the
// proxy callers of VI references, which the VI server does not make yet,
// so a VI that opened answers 53 without running (callers treat the VI as
// one that could not be run).
[[nodiscard]] MgErr CallInstrument(Path path, int32 panelFlag, int32 inputCount, int32 outputCount,
                                   const CallInstrParam *params);
