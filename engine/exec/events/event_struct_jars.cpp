// The cookie jars of registration refnums and user-event refnums, made
// together at execution-engine start-up and disposed together at shutdown.
// A registration refnum's information is its RegistrationInfo handle, a
// user event's its UserEventType holder.
#include "exec/events/user_events_internal.h"
#include "zr/event_struct.h"
#include "zr/thread.h"

namespace {
CookieJar gRegistrationJar = nullptr;
CookieJar gUserEventJar = nullptr;
ThMutex *gUserEventRights = nullptr;
}  // namespace

MgErr InitEventRefnumJars(void) {
  if (gRegistrationJar && gUserEventJar) return kErrNone;
  gRegistrationJar = MCNewJar();
  gUserEventJar = MCNewJar();
  if (gRegistrationJar && gUserEventJar && ThMutexCreate(&gUserEventRights, "UserEventRights") == kErrNone)
    return kErrNone;
  DisposeEventRefnumJars();
  return kErrMemFull;
}

void DisposeEventRefnumJars(void) {
  if (gRegistrationJar) (void)MCDisposeJar(gRegistrationJar);
  if (gUserEventJar) (void)MCDisposeJar(gUserEventJar);
  if (gUserEventRights) ThMutexDestroy(gUserEventRights);
  gRegistrationJar = nullptr;
  gUserEventJar = nullptr;
  gUserEventRights = nullptr;
}

ThMutex *UserEventRights(void) { return gUserEventRights; }

CookieJar RegistrationRefnumJar(void) { return gRegistrationJar; }
CookieJar UserEventJar(void) { return gUserEventJar; }

Bool32 IsRegistrationRefnum(uInt32 refnum) { return MCIsACookie(gRegistrationJar, refnum); }
Bool32 IsUserEventRefnum(uInt32 refnum) { return MCIsACookie(gUserEventJar, refnum); }
