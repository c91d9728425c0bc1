// The variant operations in their slots of the routine table of compiled
// code.
#include "zr/variant.h"
#include "zr/variant_flat.h"

namespace {

// Publishes the variant operations to compiled code by storing their addresses in a table the
// caller supplies. Address erases each signature to void *, so the compiler cannot check that a
// slot number matches its routine's arguments.
template <typename Function>
void *Address(Function *f) {
  return reinterpret_cast<void *>(f);
}

struct SlotRoutine {
  int32 slot;
  void *routine;
};

const SlotRoutine kVariantSlots[] = {
    {529, Address(ZrVariantCompare)},
    {530, Address(ZrVariantCopy)},
    {531, Address(ZrVariantDispose)},
    {532, Address(ZrVariantFromFlatString)},
    {533, Address(ZrVariantToFlatGData)},
    {534, Address(DataToZrVariant)},
    {535, Address(ZrVariantToData)},
    {536, Address(ZrVariantSetAttr)},
    {537, Address(ZrVariantGetAttr)},
    {538, Address(ZrVariantDeleteAttr)},
    {539, Address(ZrVariantGetAttrList)},
    {686, Address(ZrVariantInitSlot)},
    {687, Address(ZrVariantRelease)},
    {688, Address(ZrVariantArrayBuild)},
    {699, Address(ObjRefToZrVariant)},
};

}  // namespace

void FillVariantRoutineSlots(void **table) {
  // Slots not listed keep their contents; the highest index is 699, so the table needs at least
  // 700 entries.
  for (const SlotRoutine &entry : kVariantSlots) table[entry.slot] = entry.routine;
}
