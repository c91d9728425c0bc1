// The network layer's routines that compiled code calls through the
// routine table: resolving a host name to its addresses, an address to
// its text, and closing a connection. Each is called with the arguments
// and result of its exported form.
#include "zr/network.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillNetRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotNCStrToIPArray, RoutineAddress(NCStrToIPArray)},
      {kSlotNCIPToStr2, RoutineAddress(NCIPToStr2)},
      {kSlotNCClose, RoutineAddress(NCClose)},
  };
  PutSlotRoutines(table, slots);
}
