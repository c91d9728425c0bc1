// Puts the routines that take their operands on the x87 register stack,
// and the floating-point status check, into their slots of the routine
// table.
#include "manager/math/math_internal.h"
#include "zr/fpu.h"
#include "zr/math_routines.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

// Pairs each slot constant with the address of its routine in one local list, then writes the
// whole list into the caller's table in a single call. The routines are declared as void(void)
// only so that their addresses can be taken, so the compiler cannot notice a routine paired with
// the wrong slot.
void FillFpuStackRoutineSlots(void **table) {
  // Each entry names its own slot, so a routine is placed by its constant and not by its position
  // here. Slot and routine names match except for the two polar conversions, whose routines carry
  // an Ext prefix.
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
  };
  // No count is passed with the list, so adding an entry above needs no change here.
  PutSlotRoutines(table, slots);
}
