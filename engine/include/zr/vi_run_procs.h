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

// The record of a synchronous caller waiting for a run's end (the data
// space's word ZR_DS_SYNC_WAITER): the end of the run writes its result.
struct SynchCallRec {
  int32 result;  // 2 a normal end, 4 ended by a reset
  int32 active;
};
enum : int32 { kSynchEndNormal = 2, kSynchEndReset = 4 };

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

// The layout record: 32-bit words directly after the data-space header,
// written by the compiler and completed by InitDSLayout (list offsets are
// data-space offsets once it has run).
enum : int32 {
  kLayoutResetCount = 0,
  kLayoutThirdCount = 3,
  kLayoutControllerCount = 6,
  kLayoutElementCount = 9,
  kLayoutConnectorCount = 12,
  kLayoutParamOffset = 13,
  kLayoutConnectorType = 14,
  kLayoutProbeOffset = 16,
  kLayoutFirstInputs = 18,   // count; offset at + 1
  kLayoutListsType = 20,
  kLayoutSecondInputs = 21,
  kLayoutChanged = 23,
  kLayoutIndicators = 25,    // count; 26 the conditional ones; offset at 27
  kLayoutConditionals = 26,
  kLayoutIndicatorOffset = 27,
  kLayoutTopLevelStart = 28,
  kLayoutRequired = 32,
  kLayoutOptionalOffset = 35,
  kLayoutFlagCount = 37,
  kLayoutFurtherWord = 42,
  kLayoutEntryCode = 45,
  kLayoutResume = 46,
  kLayoutRetry = 47,
  kLayoutWords = 48,
};
inline int32 *DSLayout(UPtr ds) { return reinterpret_cast<int32 *>(ds + ZR_DS_HEADER_SIZE); }
// A list of controller indices (bit 31 marks a conditional indicator).
struct ControllerList {
  int32 count;
  const int32 *entries;
};
ControllerList DSList(UPtr ds, int32 countWord);
constexpr int32 kConditionalBit = int32(0x80000000u);
inline uintptr_t DSCodeBase(UPtr ds) { return DSField<uintptr_t>(ds, ZR_DS_CODE_WORD); }

// Copy procedures of controllers (the controller's copy-procedure index).
constexpr int32 kCopyProcCount = 17;
[[nodiscard]] MgErr RunCopyProc(UPtr ds, const FPDCO *controller, const void *source, void *destination);
// Why the controller's copy procedure cannot move a value of its type
// (bytes moved over handles, handles read from other values, more bytes
// than a copy holds), or null when it can. The controller's data size is
// that of the value.
const char *CopyProcFault(const FPDCO *controller, const TypeDesc *value);
// The type of a controller's value (element 1 of its area cluster), null
// when the data space's type map does not hold it.
const TypeDesc *ControllerValueType(UPtr ds, const FPDCO *controller);
// Copies an array of string handles: the destination takes the source's
// count (an empty source leaves it null) and a copy of every string.
[[nodiscard]] MgErr CopyArrayOfLStrs(UHandle source, UHandle *destination);

// The procedure table (routine 446): the standard procedures, in every
// entry the compiled code left to the engine; and the fixed table of a
// proxy data space (VI kind 8).
extern "C" void FillStdVIProcs(UPtr ds);
void FillProxyVIProcs(UPtr ds);
// Entry 0: drives a run or a call through the element's stage; answers the
// element's next code address (0: parked, posted or done) or, for a call's
// stages, 1 proceed, 2 reset or failed, 3 wait for the panel, 4 complete.
extern "C" uintptr_t NormalVIRunProc(UPtr ds, QE *element);
// Routine 452 (entry 5): lays the data space out once. 0; kErrBadData
// for a chart-history table that does not describe records inside its
// data space.
extern "C" MgErr InitDSLayout(UPtr ds);
// The layout record's third table is the chart-history table (word 3 its
// number of groups, word 5 its type-map element). Places it (its offset
// and the bytes of its element given) and checks it before anything walks
// it: every group inside the table's element, naming a data controller of
// the table, every item's type inside the type map with an array 24 bytes
// in, every record inside the data space of dataSpaceSize bytes past its
// header. 0, or kErrBadData with the fault reported; the data space then
// has no table.
[[nodiscard]] MgErr ChartHistorySetUpTable(UPtr ds, int32 count, int32 offset, int32 tableBytes, int32 dataSpaceSize);
// Entry 5 of the proxy table: lays a proxy data space out once. Its type
// map holds the header, then one value per connector, then the function
// type of the connectors (their flags and types); the parameter table is
// placed after the values, when the data space has room for it. 0; 1 for
// a type map of another shape or no room.
extern "C" MgErr InitProxyDS(UPtr ds);
// The bytes a proxy data space of that type map needs, its parameter table
// included; -1 for a map of another shape.
int32 ProxyDSSize(const TypeDesc *typeMap);
// Gives each connector entry with a data pointer its size word: the
// direction (0x20000000 in, 0x80000000 in place or shared by another
// connector, 0x40000000 out) and the terminal's data size (0x10000000 when
// the size needs 28 bits or more). 0; 1 for a null argument or a type that
// is not a function type.
MgErr PrepVIParamBlock(uInt32 *entries, const TypeDesc *connectors);
// The root (index 1) and entry (index 2) elements and every element of
// the element table (index i + 3) belong to the data space; fire count 1
// for all but the root.
void SetUpDSElements(UPtr ds);
// Routine 453 (entry 4) and 454 (entry 6).
extern "C" void ReleaseDSBuffers(UPtr ds);
extern "C" MgErr SetDefaultsAndShow(UPtr ds);
// Entries 14 and 15: a controller's value in from source (null: the
// pointer in its data-pointer slot) and out to destination (likewise).
extern "C" MgErr ControllerCopyIn(UPtr ds, int32 index, const void *source);
extern "C" MgErr ControllerCopyOut(UPtr ds, int32 index, void *destination);
// Entry 11: a controller's default in, or with all, this data space's value
// made the default of every data space of the VI.
extern "C" MgErr ControllerDefault(UPtr ds, int32 index, int32 all);

// The call-option bytes from the current caller's flags. 0.
MgErr ComputeCallOptions(UPtr ds);
// Copies out the indicators that have a value waiting at the end of a
// call and gives unwritten outputs their defaults.
[[nodiscard]] MgErr CondIndicatorsOut(UPtr ds);
// 0 when the end of the call was posted to the main thread (code 11), 1
// when there is nothing to do there.
int32 QueueCallFinish(UPtr ds);
// Returns once no execution thread runs an element of the data space.
void WaitDSIdle(UPtr ds);

// Gives the outputs of a skipped subroutine call their default values.
[[nodiscard]] MgErr SubroutineDefaults(UPtr ds, uInt32 *params);
