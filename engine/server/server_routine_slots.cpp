// The VI server's routines that compiled code calls through the routine
// table, with their exported forms: the release of an object reference,
// and the template copy that this engine does not offer (it answers 53 in
// each of its slots).
#include "zr/obj_refs.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi_server_ops.h"

void FillServerRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotZRObjRefRelease, RoutineAddress(ZRObjRefRelease)},
      {kSlotCINCopyWizardTemplateNinth, RoutineAddress(CINCopyWizardTemplate)},
  };
  PutSlotRoutines(table, slots);
  for (int32 slot = kSlotCINCopyWizardTemplateFirst; slot <= kSlotCINCopyWizardTemplateLast; ++slot)
    table[slot] = RoutineAddress(CINCopyWizardTemplate);
}
