// What the benchmarks that run clumps share: the managers the execution
// kernel stands on, and a data space for their elements to run in.
#pragma once

#include "zr/events.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

// Starts memory, threads, occurrences, the event queue and the window
// system: false when one fails. Execution itself is started by the caller.
inline bool StartExecManagers() {
  if (!MemZonesUp() && MemInit() != kErrNone) return false;
  ThInit();
  return OccurInit() == kErrNone && WEventQueueInit(1) == kErrNone && WInitWindowSystem() == kErrNone;
}

// The queues of execution systems 1 and 2 of priority 1, their threads
// started, so that two clumps each run on threads of their own: false when
// either is missing or cannot start.
inline bool StartTwoExecSystems(PrEQ **first, PrEQ **second) {
  const int32 firstSystem = ESysLookup(1, 1), secondSystem = ESysLookup(1, 2);
  *first = ESysPrEQ(firstSystem);
  *second = ESysPrEQ(secondSystem);
  return *first && *second && StartESysThreads(firstSystem) == kErrNone && StartESysThreads(secondSystem) == kErrNone;
}

// A data space header with its root element, at the header's offsets.
struct BenchDataSpace {
  alignas(16) uInt8 bytes[ZR_DS_HEADER_SIZE] = {};
  BenchDataSpace() {
    DSField<uInt32>(bytes, ZR_DS_TAG) = kTagDATA;
    DSField<uInt8>(bytes, ZR_DS_PRIORITY) = 1;
    Root()->dataSpace = bytes;
    Root()->index = 1;
  }
  QE *Root() { return DSRootElement(bytes); }
};
