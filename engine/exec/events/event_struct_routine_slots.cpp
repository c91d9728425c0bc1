// The routine-table slots of event structures, their registrations and
// user events.
#include "zr/event_struct.h"
#include "zr/routine_slots.h"
#include "zr/static_event_reg.h"
#include "zr/user_events.h"

// Builds a list that pairs each slot of the event routines with the address of its function, then
// hands list and table to PutSlotRoutines. RoutineAddress leaves no parameter types in the list,
// so a changed signature here still compiles while compiled code goes on calling the slot in the
// old way.
void FillEventRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotStaticEventRegister, RoutineAddress(StaticEventRegister)},
      {kSlotGetEventRTData, RoutineAddress(GetEventRTData)},
      {kSlotEventStructDone, RoutineAddress(EventStructDone)},
      {kSlotWaitOnRegistrationRefnums, RoutineAddress(WaitOnRegistrationRefnums)},
      {kSlotGetRegistrationRefnum, RoutineAddress(GetRegistrationRefnum)},
      {kSlotUpdateWatchedRefnums, RoutineAddress(UpdateWatchedRefnums)},
      {kSlotDestroyRegistrationRefnum, RoutineAddress(DestroyRegistrationRefnum)},
      {kSlotRegisterRegistrationEntries, RoutineAddress(RegisterRegistrationEntries)},
      {kSlotCreateUserEvent, RoutineAddress(CreateUserEvent)},
      {kSlotDestroyUserEvent, RoutineAddress(DestroyUserEvent)},
      {kSlotGenerateUserEvent, RoutineAddress(GenerateUserEvent)},
      {kSlotCopySixteenBytes, RoutineAddress(CopySixteenBytes)},
      {kSlotEventCodeToEventType, RoutineAddress(EventCodeToEventType)},
  };
  // The list lives on the stack, so it serves this call alone.
  PutSlotRoutines(table, slots);
}
