// Calendar records read field by field, where -1 marks a field not read.
#include "zr/time.h"
#include "zr/ui_services.h"

namespace {
// Resetting and merging both walk this one table of member pointers, so a field missing from it
// would be neither cleared nor copied.
constexpr int32 LocalTimeFields::*kFields[] = {
    &LocalTimeFields::second, &LocalTimeFields::minute,  &LocalTimeFields::hour,
    &LocalTimeFields::day,    &LocalTimeFields::month,   &LocalTimeFields::year,
    &LocalTimeFields::weekDay, &LocalTimeFields::yearDay, &LocalTimeFields::dst,
};
}  // namespace

void CalendarFieldsReset(LocalTimeFields *fields) {
  for (auto field : kFields) fields->*field = -1;
}

bool CalendarFieldsMerge(LocalTimeFields *destination, const LocalTimeFields *source) {
  bool copied = false;
  for (auto field : kFields) {
    // Merging hour 5, minute -1 into hour 3, minute 20 gives 5 and 20.
    if (source->*field == -1) continue;
    destination->*field = source->*field;
    copied = true;
  }
  return copied;
}
