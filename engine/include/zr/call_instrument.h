// Calling a VI as a plain function with named parameters: the VI is
// reached through a VI reference, reserved for running, its connector
// slots filled by name from the caller's values, run to its end on the
// calling thread through the reference's proxy caller, and its named
// indicators copied back into the caller's values.
#pragma once

#include "zr/path.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// One named parameter: the terminal's name, the caller's type of the value
// and the value (inputs are read, outputs written). Three 32-bit words, as
// external callers pass them.
struct CallInstrParam {
  ConstPStr name;
  const TypeDesc *type;  // the caller's type of the value
  void *data;            // an input's value may be null: the slot keeps its value
};
static_assert(sizeof(CallInstrParam) == 12);

// Calls the VI of path synchronously. The reference is opened by the VI's
// name (the path's last component) when the VI is in memory, else by the
// path; a nonzero panel flag sets bit 0 of the VI's window kind for the
// call. After the four counts come inputCount + outputCount parameter
// triples (PStr name, const TypeDesc *type, void *data), inputs first.
// Returns the first error: the open's error; 1 for a bad argument, a name
// that matches no terminal or an input that names an indicator; 2 without
// memory; a reservation or conversion error. The reference is closed and
// the window kind restored on every path.
ZR_EXPORT MgErr CallInstrument(Path path, int32 panelFlag, int32 inputCount, int32 outputCount, ...);

// CallInstrument with the triples in an array (callers inside the engine).
[[nodiscard]] MgErr CallInstrumentParams(Path path, int32 panelFlag, int32 inputCount, int32 outputCount,
                                         const CallInstrParam *params);

// The call on an open VI reference: the reference is reserved for running
// (property 504 set to 2) for the call and its previous reservation put
// back afterwards; run is passed to the synchronous run. A failed
// reservation returns its error with nothing changed.
[[nodiscard]] MgErr CallInstrumentRef(uInt32 viRef, int32 inputCount, int32 outputCount,
                                      const CallInstrParam *params, Bool32 run);
