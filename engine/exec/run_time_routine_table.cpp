// The routine table of compiled code, filled when the engine is loaded.
#include "exec/run_time_routine_table.h"

#include "manager/fpu_stack_routines.h"
#include "zr/flat_view.h"
#include "zr/fpu.h"
#include "zr/math_routines.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/sorting.h"
#include "zr/variant.h"

namespace {

struct SlotRoutine {
  int32 slot;
  void *routine;
};

template <typename Function>
void *Address(Function *f) {
  return reinterpret_cast<void *>(f);
}

const SlotRoutine kSlots[] = {
    {kSlotExtSinh, Address(ExtSinh)},
    {kSlotExtCosh, Address(ExtCosh)},
    {kSlotExtTanh, Address(ExtTanh)},
    {kSlotExtASinh, Address(ExtASinh)},
    {kSlotExtACosh, Address(ExtACosh)},
    {kSlotExtATanh, Address(ExtATanh)},
    {kSlotExtLnP1, Address(ExtLnP1)},
    {kSlotExtPow, Address(ExtPow)},
    {kSlotExtExp2, Address(ExtExp2)},
    {kSlotCheckFPStat, Address(CheckFPStat)},
    {kSlotCxACos, Address(CxACos)},
    {kSlotCxACosh, Address(CxACosh)},
    {kSlotCxASin, Address(CxASin)},
    {kSlotCxASinh, Address(CxASinh)},
    {kSlotCxATan, Address(CxATan)},
    {kSlotCxATanh, Address(CxATanh)},
    {kSlotPolarToRect, Address(ExtPolarToRect)},
    {kSlotRectToPolar, Address(ExtRectToPolar)},
    {kSlotCxRecip, Address(CxRecip)},
    {kSlotCxSinc, Address(CxSinc)},
    {kSlotCxCot, Address(CxCot)},
    {kSlotCxTan, Address(CxTan)},
    {kSlotCxTanh, Address(CxTanh)},
    {kSlotCxCos, Address(CxCos)},
    {kSlotCxCosh, Address(CxCosh)},
    {kSlotCxDiv, Address(CxDiv)},
    {kSlotCxMantExp, Address(CxMantExp)},
    {kSlotCxSin, Address(CxSin)},
    {kSlotCxSinCos, Address(CxSinCos)},
    {kSlotCxSinh, Address(CxSinh)},
    {kSlotLockFlat, Address(LockFlat)},
    {kSlotUnlockUnflat, Address(UnlockUnflat)},
    {kSlotClearMem, Address(ClearMem)},
    {kSlotSwapBlock, Address(SwapBlock)},
    {kSlotConvertNum, Address(ConvertNum)},
    {kSlotQSort, Address(QSort)},
    {kSlotQSort2, Address(QSort2)},
    {kSlotDecStrToNum, Address(DecStrToNum)},
    {kSlotScanUnsigned, Address(ScanUnsigned)},
    {kSlotScanHex, Address(ScanHex)},
    {kSlotScanOct, Address(ScanOct)},
    {kSlotScanFloat, Address(ScanFloat)},
    {kSlotRandomGen, Address(RandomGen)},
};

}  // namespace

void *RunTimeRoutineTable[kRunTimeRoutineCount];

namespace {

const bool kTableFilled = [] {
  for (const SlotRoutine &entry : kSlots) RunTimeRoutineTable[entry.slot] = entry.routine;
  FillMathRoutineSlots(RunTimeRoutineTable);
  FillVariantRoutineSlots(RunTimeRoutineTable);
  return true;
}();

}  // namespace
