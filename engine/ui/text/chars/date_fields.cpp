// Date-and-time field records read field by field, where -1 marks a field
// not read; a later reading fills in what an earlier one left unset.
#include "zr/time.h"
#include "zr/ui_services.h"

namespace {
constexpr int32 LocalTimeFields::*kFields[] = {
    &LocalTimeFields::second,  &LocalTimeFields::minute,  &LocalTimeFields::hour,
    &LocalTimeFields::day,     &LocalTimeFields::month,   &LocalTimeFields::year,
    &LocalTimeFields::weekDay, &LocalTimeFields::yearDay, &LocalTimeFields::dst,
};
}  // namespace

void DateFieldsClear(LocalTimeFields *fields) {
  for (auto field : kFields) fields->*field = -1;
}

Bool32 DateFieldsMerge(LocalTimeFields *destination, const LocalTimeFields *source) {
  Bool32 copied = 0;
  for (auto field : kFields) {
    if (source->*field == -1) continue;
    destination->*field = source->*field;
    copied = 1;
  }
  return copied;
}
