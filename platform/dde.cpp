// The table of the process's DDE instances. Instances are registered and
// served on the main thread.
#include "platform/dde.h"

#include <mutex>

namespace platform {
namespace {
// A fixed table maps instance ids to callbacks, with id 0 marking a free slot. DdeInitialize fills
// the first free slot, DdeUninitialize clears it for reuse, and DdeDeliver looks up the id,
// applies the instance's filter flags and runs the callback. One mutex guards both the table and
// the id counter.
struct DdeInstance {
  uint32_t id;
  DdeCallback callback;
  uint32_t flags;
};
constexpr int kMaxDdeInstances = 8;
DdeInstance gDdeInstances[kMaxDdeInstances];
uint32_t gLastDdeId;
std::mutex gDdeLock;

// The caller must hold gDdeLock while it uses the result. Without the test for 0, that id would
// match a free slot.
DdeInstance *FindDdeInstance(uint32_t id) {
  if (id == 0) return nullptr;
  for (DdeInstance &instance : gDdeInstances)
    if (instance.id == id) return &instance;
  return nullptr;
}

bool Filtered(uint32_t flags, uint32_t type) {
  switch (type) {
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP: return flags & CBF_FAIL_ADVISES;
    case XTYP_EXECUTE: return flags & CBF_FAIL_EXECUTES;
    case XTYP_REGISTER: return flags & CBF_SKIP_REGISTRATIONS;
    case XTYP_UNREGISTER: return flags & CBF_SKIP_UNREGISTRATIONS;
    // Types without a filter flag, such as XTYP_REQUEST, are delivered whatever the flags say.
    default: return false;
  }
}
}  // namespace

uint32_t DdeInitialize(uint32_t *instance, DdeCallback callback, uint32_t flags) {
  if (!instance) return DMLERR_INVALIDPARAMETER;
  *instance = 0;
  if (!callback) return DMLERR_INVALIDPARAMETER;
  std::lock_guard<std::mutex> hold(gDdeLock);
  DdeInstance *unused = nullptr;
  for (DdeInstance &slot : gDdeInstances)
    if (slot.id == 0) {
      unused = &slot;
      break;
    }
  if (!unused) return DMLERR_INVALIDPARAMETER;
  if (++gLastDdeId == 0) ++gLastDdeId;  // ids are never 0
  *unused = {gLastDdeId, callback, flags};
  *instance = gLastDdeId;
  return DMLERR_NO_ERROR;
}

bool DdeUninitialize(uint32_t instance) {
  std::lock_guard<std::mutex> hold(gDdeLock);
  DdeInstance *found = FindDdeInstance(instance);
  if (!found) return false;
  *found = {};
  return true;
}

HDDEDATA DdeDeliver(uint32_t instance, uint32_t type, uint32_t format, HCONV conversation, HSZ string1, HSZ string2,
                    HDDEDATA data, uintptr_t data1, uintptr_t data2) {
  DdeCallback callback = nullptr;
  {
    std::lock_guard<std::mutex> hold(gDdeLock);
    const DdeInstance *found = FindDdeInstance(instance);
    if (!found || Filtered(found->flags, type)) return 0;
    callback = found->callback;
  }
  // The lock is given up first because std::mutex is not recursive: a callback that calls
  // DdeUninitialize would otherwise block on it.
  return callback(type, format, conversation, string1, string2, data, data1, data2);
}
}  // namespace platform
