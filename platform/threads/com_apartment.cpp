/*
 * Count and mode are thread-local, so threads never affect each other and no lock is needed.
 */
#include "platform/threads/com_apartment.h"

namespace platform {
namespace {
struct ThreadApartment {
  int32_t entries;
  ComApartment mode;
};
thread_local ThreadApartment tApartment{0, ComApartment::kSingleThreaded};
}  // namespace

int32_t ComEnterApartment(ComApartment mode) {
  // At a count of 0 the stored mode no longer matters, so either may be entered.
  if (tApartment.entries == 0) {
    tApartment = {1, mode};
    return kComOk;
  }
  if (tApartment.mode != mode) return kComChangedMode;
  ++tApartment.entries;
  return kComAlready;
}

void ComLeaveApartment() {
  if (tApartment.entries > 0) --tApartment.entries;
}
}  // namespace platform
