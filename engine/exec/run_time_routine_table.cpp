// The routine table of compiled code. It is filled once, on first use,
// from lists built inside the fill functions at call time: nothing here
// depends on the order in which other files' static initialisers run, and
// engine start-up asks for the table before any code can call through it.
#include "zr/run_time_routine_table.h"

#include "zr/compiled_code.h"
#include "zr/exec.h"
#include "zr/flat_view.h"
#include "zr/format_string.h"
#include "zr/fpu.h"
#include "zr/math_routines.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/patterns.h"
#include "zr/routine_slots.h"
#include "zr/sorting.h"
#include "zr/variant.h"
#include "zr/vi_refs.h"

namespace {

void *gTable[kRunTimeRoutineCount];

// The routines of this folder's own list; the math, x87-stack and variant
// blocks fill their own slots.
void FillOwnSlots(void **table) {
  const SlotRoutine slots[] = {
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
      {kSlotNotSupportedFirst, RoutineAddress(NotSupportedRoutine)},
      {kSlotNotSupportedFirst + 1, RoutineAddress(NotSupportedRoutine)},
      {kSlotNotSupportedLast, RoutineAddress(NotSupportedRoutine)},
  };
  PutSlotRoutines(table, slots);
}

}  // namespace

void **RunTimeRoutineTable() {
  static void **const table = [] {
    FillOwnSlots(gTable);
    FillMathRoutineSlots(gTable);
    FillFpuStackRoutineSlots(gTable);
    FillVariantRoutineSlots(gTable);
    FillExecRoutineSlots(gTable);
    FillFormatRoutineSlots(gTable);
    FillPatternRoutineSlots(gTable);
    FillVIRefRoutineSlots(gTable);
    return gTable;
  }();
  return table;
}
