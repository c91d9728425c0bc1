// Puts every math routine into its slot of the routine table.
#include "manager/math/math_internal.h"
#include "zr/math_routines.h"

void FillMathRoutineSlots(void **table) {
  math_routines::FillRealBasicSlots(table);
  math_routines::FillRealLogExpSlots(table);
  math_routines::FillRealTrigSlots(table);
  math_routines::FillRealBinarySlots(table);
  math_routines::FillRealTestSlots(table);
  math_routines::FillComplexSlots(table);
}
