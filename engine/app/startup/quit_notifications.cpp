// The quit-notification list: occurrences that clients install so that a
// quit fires them instead of ending the application, and the one shared
// quit occurrence handed to every client. Clients change the list from
// any thread; the quit sequence reads it on the main thread: both under
// one lock, so a change never meets a list being walked.
#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "app/startup/quit_internal.h"
#include "zr/errors.h"
#include "zr/occurrences.h"
#include "zr/quit.h"

namespace {
constexpr MgErr kErrNotInList = 42;

std::mutex gLock;
std::vector<Occurrence> *gList;  // created on first use
Occurrence gShared;
}  // namespace

MgErr InstallQuitNotification(uInt32 item, int32 install, uInt32 *occurrence) {
  std::lock_guard<std::mutex> hold(gLock);
  if (!gShared) gShared = AllocOccur();
  if (!gList) gList = new (std::nothrow) std::vector<Occurrence>;
  if (!gList) return kErrMemFull;
  if (occurrence) *occurrence = gShared;
  if (install) {
    try {
      gList->push_back(item);
    } catch (const std::bad_alloc &) {
      return kErrMemFull;
    }
    return kErrNone;
  }
  const auto found = std::find(gList->begin(), gList->end(), item);
  if (found == gList->end()) return kErrNotInList;
  gList->erase(found);
  return kErrNone;
}

bool FireQuitNotifications(void) {
  // Fired from a copy taken under the lock: a handler that runs on the
  // firing thread may change the list itself.
  std::vector<Occurrence> fire;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gList || gList->empty()) return false;
    try {
      fire = *gList;
    } catch (const std::bad_alloc &) {
      return true;  // nothing fired, and still no quit: the list is not empty
    }
  }
  for (Occurrence occ : fire) (void)Occur(occ);
  return true;
}

void FireSharedQuitOccurrence(void) {
  Occurrence shared;
  {
    std::lock_guard<std::mutex> hold(gLock);
    shared = gShared;
  }
  if (shared) (void)Occur(shared);
}
