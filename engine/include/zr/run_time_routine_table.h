// The routine table of compiled code: compiled VI code calls engine
// routines by slot number through it, so the slot numbers are part of the
// interface between compiled code and the engine.
#pragma once

#include "zr/types.h"

constexpr int32 kRunTimeRoutineCount = 777;

enum RunTimeSlot : int32 {
  kSlotExtSinh = 0,
  kSlotExtCosh = 1,
  kSlotExtTanh = 2,
  kSlotExtASinh = 3,
  kSlotExtACosh = 4,
  kSlotExtATanh = 5,
  kSlotExtLnP1 = 6,
  kSlotExtPow = 7,
  kSlotExtExp2 = 8,
  kSlotCheckFPStat = 9,
  kSlotCxACos = 10,
  kSlotCxACosh = 11,
  kSlotCxASin = 12,
  kSlotCxASinh = 13,
  kSlotCxATan = 14,
  kSlotCxATanh = 15,
  kSlotPolarToRect = 16,
  kSlotRectToPolar = 17,
  kSlotCxRecip = 18,
  kSlotCxSinc = 19,
  kSlotCxCot = 20,
  kSlotCxTan = 21,
  kSlotCxTanh = 22,
  kSlotCxCos = 23,
  kSlotCxCosh = 24,
  kSlotCxDiv = 25,
  kSlotCxMantExp = 26,
  kSlotCxSin = 27,
  kSlotCxSinCos = 28,
  kSlotCxSinh = 29,
  kSlotEnQDeferred = 427,
  kSlotMergeAllDeferred = 428,
  kSlotVIEntrance = 430,
  kSlotSchedQE = 431,
  kSlotCondSchedClmp = 432,
  kSlotVIExit = 433,
  kSlotEnqPrRunQ = 435,
  kSlotUnitAccess = 437,
  kSlotSubroutineEnter = 443,
  kSlotSubroutineExit = 444,
  kSlotHardWaitUntil = 445,
  kSlotFillStdVIProcs = 446,
  kSlotInitDSLayout = 452,
  kSlotReleaseDSBuffers = 453,
  kSlotSetDefaultsAndShow = 454,
  kSlotLockFlat = 490,
  kSlotUnlockUnflat = 491,
  kSlotClearMem = 498,
  kSlotSwapBlock = 499,
  kSlotConvertNum = 516,
  kSlotQSort = 540,
  kSlotQSort2 = 541,
  kSlotDecStrToNum = 595,
  kSlotScanUnsigned = 596,
  kSlotScanHex = 597,
  kSlotScanOct = 598,
  kSlotScanFloat = 599,
  kSlotRandomGen = 603,
  kSlotNotSupportedFirst = 631,  // 631 to 633: NotSupportedRoutine
  kSlotNotSupportedLast = 633,
  kSlotRequestDeallocation = 746,
  kSlotStartNewExtraESystem = 762,
  kSlotStopExtraESystem = 763,
};

// The table of kRunTimeRoutineCount routine addresses, filled on the first
// call (thread-safe); slots whose routine is not built yet hold NULL.
void **RunTimeRoutineTable();
