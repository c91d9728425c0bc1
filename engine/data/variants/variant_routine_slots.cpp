// The variant operations in their slots of the routine table of compiled
// code.
#include "zr/routine_slots.h"
#include "zr/variant.h"
#include "zr/variant_flat.h"

// Enters the variant routines into the routine table under the fixed numbers by which compiled
// code calls them, so neither a number nor a routine's argument list can change here alone; the
// numbers have gaps, 539 to 686 and 688 to 699, and are therefore written out one by one.
void FillVariantRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {529, RoutineAddress(ZrVariantCompare)},
      {530, RoutineAddress(ZrVariantCopy)},
      {531, RoutineAddress(ZrVariantDispose)},
      {532, RoutineAddress(ZrVariantFromFlatString)},
      {533, RoutineAddress(ZrVariantToFlatGData)},
      {534, RoutineAddress(DataToZrVariant)},
      {535, RoutineAddress(ZrVariantToData)},
      {536, RoutineAddress(ZrVariantSetAttr)},
      {537, RoutineAddress(ZrVariantGetAttr)},
      {538, RoutineAddress(ZrVariantDeleteAttr)},
      {539, RoutineAddress(ZrVariantGetAttrList)},
      {686, RoutineAddress(ZrVariantInitSlot)},
      {687, RoutineAddress(ZrVariantRelease)},
      {688, RoutineAddress(ZrVariantArrayBuild)},
      {699, RoutineAddress(ObjRefToZrVariant)},
  };
  PutSlotRoutines(table, slots);
}
