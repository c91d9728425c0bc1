// What the user-event routines share inside the execution engine.
#pragma once

#include "zr/thread.h"

// Guards the lookup of a user-event refnum together with the count it
// takes on the holder, and the disposal of the refnum together with the
// count it drops: a generation that found the refnum live holds its count
// before a destroy can free the holder.
ThMutex *UserEventRights(void);
