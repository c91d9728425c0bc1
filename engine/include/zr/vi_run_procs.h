// The standard procedures of a data space's 20-entry procedure table:
// laying the data space out, driving a VI's run through its stages, moving
// values between the front-panel data controllers and the data space, and
// the copy procedures of the controllers. Every entry except 16 (the
// diagram) is a cdecl call.
#pragma once

#include "zr/exec_abi.h"
#include "zr/type_desc.h"
#include "zr/types.h"

struct FPDCO;

// Entries of the procedure table.
enum : int32 {
  kProcRunProc = 0,
  kProcRetry = 1,
  kProcResume = 2,
  kProcReset = 3,
  kProcReleaseBuffers = 4,
  kProcInitLayout = 5,
  kProcDefaults = 6,
  kProcReportError = 8,
  kProcControllerDefault = 11,
  kProcSetAllDefaults = 12,
  kProcTypeCopy = 13,
  kProcCopyIn = 14,
  kProcCopyOut = 15,
  kProcDiagram = 16,
  kProcInitialiser = 17,
  kProcLastRelease = 18,
  kProcGo = 19,
};

// Copy procedures of controllers (the controller's copy-procedure index).
constexpr int32 kCopyProcCount = 17;
[[nodiscard]] MgErr RunCopyProc(UPtr ds, const FPDCO *controller, const void *source, void *destination);
// The type of a controller's value (element 1 of its area cluster), null
// when the data space's type map does not hold it.
const TypeDesc *ControllerValueType(UPtr ds, const FPDCO *controller);
// Copies an array of string handles: the destination takes the source's
// count (an empty source leaves it null) and a copy of every string.
[[nodiscard]] MgErr CopyArrayOfLStrs(UHandle source, UHandle *destination);

// Gives the outputs of a skipped subroutine call their default values.
[[nodiscard]] MgErr SubroutineDefaults(UPtr ds, uInt32 *params);
