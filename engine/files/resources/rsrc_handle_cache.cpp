// The handle cache of the resource manager: the last two handles handed
// out, with their holders, so that the calls that name a resource by its
// handle need not ask every open file. Guarded by the resource lock; it
// keeps no references, since a file forgets each holder here as its map
// lets the holder go.
#include "files/resources/rsrc_internal.h"
#include "zr/thread.h"

namespace {

struct HandleEntry {
  UHandle h = nullptr;
  ResHolder *holder = nullptr;
};

HandleEntry gHandles[2];

}  // namespace

void ResRememberHandle(UHandle h, ResHolder *holder) {
  if (gHandles[0].h != h) gHandles[1] = gHandles[0];
  gHandles[0] = HandleEntry{h, holder};
}

void ResForgetHolder(ResHolder *holder) {
  for (HandleEntry &entry : gHandles)
    if (entry.holder == holder) entry = HandleEntry();
}

ResHolder *ResRememberedHolder(UHandle h) {
  for (const HandleEntry &entry : gHandles)
    if (h && entry.h == h) return entry.holder;
  return nullptr;
}

void ResClearHandleCache() {
  ThMutexLock lock(ResLock());
  for (HandleEntry &entry : gHandles) entry = HandleEntry();
}
