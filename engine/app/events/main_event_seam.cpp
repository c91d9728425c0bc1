// The recording seam of the main event procedure (see zr/app.h). Set and
// read on the main thread only.
#include "app/events/main_event_route.h"

namespace {
MainEventSeam gSeam;
}  // namespace

MainEventSeam SetMainEventSeam(MainEventSeam seam) {
  const MainEventSeam old = gSeam;
  gSeam = seam;
  return old;
}

int32 MainEventSeamTakes(const char *action, const WEventRec *event, intptr_t detail) {
  return gSeam ? gSeam(action, event, detail) : 0;
}
