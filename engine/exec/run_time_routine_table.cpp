// The routine table of compiled code. It is filled once, on first use,
// from lists built inside the fill functions at call time: nothing here
// depends on the order in which other files' static initialisers run, and
// engine start-up asks for the table before any code can call through it.
#include "exec/run_time_routine_table.h"

#include "exec/routine_slots.h"
#include "manager/fpu_stack_routines.h"
#include "zr/flat_view.h"
#include "zr/fpu.h"
#include "zr/math_routines.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/sorting.h"
#include "zr/variant.h"

namespace {

void *gTable[kRunTimeRoutineCount];

// The routines of this folder's own list; the math and variant blocks fill
// their own slots.
void FillOwnSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotExtSinh, RoutineAddress(ExtSinh)},
      {kSlotExtCosh, RoutineAddress(ExtCosh)},
      {kSlotExtTanh, RoutineAddress(ExtTanh)},
      {kSlotExtASinh, RoutineAddress(ExtASinh)},
      {kSlotExtACosh, RoutineAddress(ExtACosh)},
      {kSlotExtATanh, RoutineAddress(ExtATanh)},
      {kSlotExtLnP1, RoutineAddress(ExtLnP1)},
      {kSlotExtPow, RoutineAddress(ExtPow)},
      {kSlotExtExp2, RoutineAddress(ExtExp2)},
      {kSlotCheckFPStat, RoutineAddress(CheckFPStat)},
      {kSlotCxACos, RoutineAddress(CxACos)},
      {kSlotCxACosh, RoutineAddress(CxACosh)},
      {kSlotCxASin, RoutineAddress(CxASin)},
      {kSlotCxASinh, RoutineAddress(CxASinh)},
      {kSlotCxATan, RoutineAddress(CxATan)},
      {kSlotCxATanh, RoutineAddress(CxATanh)},
      {kSlotPolarToRect, RoutineAddress(ExtPolarToRect)},
      {kSlotRectToPolar, RoutineAddress(ExtRectToPolar)},
      {kSlotCxRecip, RoutineAddress(CxRecip)},
      {kSlotCxSinc, RoutineAddress(CxSinc)},
      {kSlotCxCot, RoutineAddress(CxCot)},
      {kSlotCxTan, RoutineAddress(CxTan)},
      {kSlotCxTanh, RoutineAddress(CxTanh)},
      {kSlotCxCos, RoutineAddress(CxCos)},
      {kSlotCxCosh, RoutineAddress(CxCosh)},
      {kSlotCxDiv, RoutineAddress(CxDiv)},
      {kSlotCxMantExp, RoutineAddress(CxMantExp)},
      {kSlotCxSin, RoutineAddress(CxSin)},
      {kSlotCxSinCos, RoutineAddress(CxSinCos)},
      {kSlotCxSinh, RoutineAddress(CxSinh)},
      {kSlotLockFlat, RoutineAddress(LockFlat)},
      {kSlotUnlockUnflat, RoutineAddress(UnlockUnflat)},
      {kSlotClearMem, RoutineAddress(ClearMem)},
      {kSlotSwapBlock, RoutineAddress(SwapBlock)},
      {kSlotConvertNum, RoutineAddress(ConvertNum)},
      {kSlotQSort, RoutineAddress(QSort)},
      {kSlotQSort2, RoutineAddress(QSort2)},
      {kSlotDecStrToNum, RoutineAddress(DecStrToNum)},
      {kSlotScanUnsigned, RoutineAddress(ScanUnsigned)},
      {kSlotScanHex, RoutineAddress(ScanHex)},
      {kSlotScanOct, RoutineAddress(ScanOct)},
      {kSlotScanFloat, RoutineAddress(ScanFloat)},
      {kSlotRandomGen, RoutineAddress(RandomGen)},
  };
  PutSlotRoutines(table, slots);
}

}  // namespace

void **RunTimeRoutineTable() {
  static void **const table = [] {
    FillOwnSlots(gTable);
    FillMathRoutineSlots(gTable);
    FillVariantRoutineSlots(gTable);
    return gTable;
  }();
  return table;
}
