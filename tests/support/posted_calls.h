// Runs what was posted to the main loop, as the main thread does, until
// nothing is left: the count of events dispatched.
#pragma once

#include "zr/events.h"

inline int32 RunPostedCalls() {
  int32 n = 0;
  WEventRec event;
  while (WGetNextEvent(&event)) {
    (void)WDispatchEvent(&event);
    ++n;
  }
  return n;
}
