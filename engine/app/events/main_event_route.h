// How the main event procedure hands an action to its owner: through the
// recording seam first, which may take the action in the owner's place.
#pragma once

#include <utility>

#include "zr/app.h"

int32 MainEventSeamTakes(const char *action, const WEventRec *event, intptr_t detail);

template <typename Call>
void Route(const char *action, const WEventRec *event, intptr_t detail, Call &&call) {
  if (!MainEventSeamTakes(action, event, detail)) std::forward<Call>(call)();
}

// Handlers of the kinds that need more than one call.
void HandleVINotification(WEventRec *event);
void HandleOpenDocument(WEventRec *event);
