// The routine table of compiled code. It is filled once, on first use,
// from lists built inside the fill functions at call time: nothing here
// depends on the order in which other files' static initialisers run, and
// engine start-up asks for the table before any code can call through it.
// Every slot starts with the not-built mark; the slots that have no routine
// get NonExistentRoutine, each folder's list its own routines, and the
// word after the last slot the table's address (the sentinel).
#include "zr/run_time_routine_table.h"

#include <algorithm>

#include "zr/call_by_ref.h"
#include "zr/compiled_code.h"
#include "zr/error_cluster.h"
#include "zr/event_struct.h"
#include "zr/exec.h"
#include "zr/ext_func.h"
#include "zr/file_prims.h"
#include "zr/flat_view.h"
#include "zr/format_string.h"
#include "zr/fpu.h"
#include "zr/linker_load.h"
#include "zr/math_routines.h"
#include "zr/memory.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/patterns.h"
#include "zr/queues.h"
#include "zr/ref_objects.h"
#include "zr/routine_slots.h"
#include "zr/sorting.h"
#include "zr/variant.h"
#include "zr/vi_refs.h"

namespace {

void *gTable[kRunTimeRoutineCount + 1];

void FillEmptySlots(void **table) {
  for (const RoutineSlotOwner &run : RoutineSlotOwners())
    if (run.subsystem == 0) std::fill(table + run.first, table + run.last + 1, RoutineAddress(NonExistentRoutine));
}

// The routines of this folder's own list; the math, x87-stack and variant
// blocks fill their own slots.
void FillOwnSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotLockFlat, RoutineAddress(LockFlat)},
      {kSlotUnlockUnflat, RoutineAddress(UnlockUnflat)},
      {kSlotClearMem, RoutineAddress(ClearMem)},
      {kSlotSwapBlock, RoutineAddress(SwapBlock)},
      {kSlotMoveBlock, RoutineAddress(MoveBlock)},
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
    std::fill(gTable, gTable + kRunTimeRoutineCount, RoutineAddress(RoutineNotBuilt));
    FillEmptySlots(gTable);
    FillOwnSlots(gTable);
    FillMathRoutineSlots(gTable);
    FillFpuStackRoutineSlots(gTable);
    FillVariantRoutineSlots(gTable);
    FillExecRoutineSlots(gTable);
    FillErrorRoutineSlots(gTable);
    FillFormatRoutineSlots(gTable);
    FillPatternRoutineSlots(gTable);
    FillVIRefRoutineSlots(gTable);
    FillCallByRefRoutineSlots(gTable);
    FillExtCallRoutineSlots(gTable);
    FillSubrLoadRoutineSlots(gTable);
    FillEventRoutineSlots(gTable);
    FillQueueRoutineSlots(gTable);
    FillRefObjRoutineSlots(gTable);
    FillFilePrimRoutineSlots(gTable);
    FillManagerCoreRoutineSlots(gTable);
    FillDataLayoutRoutineSlots(gTable);
    FillArrayResizeRoutineSlots(gTable);
    FillDataCopyRoutineSlots(gTable);
    FillArrayPrimitiveRoutineSlots(gTable);
    FillEmptyRoutineSlots(gTable);
    FillNetRoutineSlots(gTable);
    FillDeviceRoutineSlots(gTable);
    FillDefaultDataRoutineSlots(gTable);
    FillFlattenRoutineSlots(gTable);
    FillConvertRoutineSlots(gTable);
    FillWaveformRoutineSlots(gTable);
    FillAppRoutineSlots(gTable);
    FillServerRoutineSlots(gTable);
    FillPanelTransferRoutineSlots(gTable);
    gTable[kRunTimeRoutineCount] = gTable;
    return gTable;
  }();
  return table;
}
