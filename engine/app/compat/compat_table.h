// The compatibility routine table: 1732 routine addresses that external
// code built for an earlier form of the engine's interface calls by slot
// number. Slot numbers and the routine in each slot are a fixed calling
// interface. Every entry is fixed when the library is built; a slot
// without a routine of its own holds CompatTableStub, a fatal error when
// called, and a slot whose routine is not built yet holds a stand-in that
// reports its slot and name and answers 53.
#pragma once

#include "zr/types.h"

constexpr int32 kCompatTableSlots = 1732;
typedef void (*CompatRoutine)(void);

ZR_EXPORT const CompatRoutine ZRCORETable[kCompatTableSlots];
// The engine's own table (the exported one may be bound to another module's
// copy of that name inside the engine's process).
const CompatRoutine *CompatTable(void);

// The routine of the slots without one: reports "Called a routine not in
// the compatibility ZRCORE table" and ends the process.
void CompatTableStub(void);

// At engine start the table's address is recorded for the external-code
// loader, which hands it to external code; at teardown it is cleared.
void InstallCompatTable(void);
void RemoveCompatTable(void);

// The slots whose routine is not built yet.
struct CompatStandIn {
  int32 slot;
  const char *name;
};
int32 CompatStandInCount(void);
const CompatStandIn *CompatStandIns(void);

// Routines that exist only for the table (not exported by name).
[[nodiscard]] MgErr AZAppendBytes(const void *bytes, UHandle h, int32 length);
[[nodiscard]] MgErr AZNewHandleFromBytes(const void *bytes, UHandle *h, int32 length);
// Resizes the handle to the length and copies the bytes in: 1 for a NULL
// handle (a new one could not reach the caller).
[[nodiscard]] MgErr AZCopyBytesToHandle(const void *bytes, UHandle h, int32 length);
[[nodiscard]] MgErr DSAppendBytes(const void *bytes, UHandle h, int32 length);
[[nodiscard]] MgErr DSNewHandleFromBytes(const void *bytes, UHandle *h, int32 length);
[[nodiscard]] MgErr DSCopyBytesToHandle(const void *bytes, UHandle h, int32 length);
// The processor's I/O ports, through the system's port device; without it
// a read gives 0 and a write does nothing (reported once).
uInt32 PortInByte(uInt16 port);
uInt32 PortInWord(uInt16 port);
void PortOutByte(uInt16 port, uInt8 value);
void PortOutWord(uInt16 port, uInt16 value);
