// What the quit sequence shares between its files: the quit notifications
// it fires instead of quitting, and the shared quit occurrence that tells
// waiting clients a quit was abandoned.
#pragma once

#include "zr/types.h"

// Fires every occurrence of the quit-notification list under the list's
// lock; false when the list is empty (nothing was fired).
bool FireQuitNotifications(void);
// Fires the shared quit occurrence when it exists.
void FireSharedQuitOccurrence(void);
// Clears the quit-requested-by-VI flag (the end of a quit sequence).
void ClearQuitRequestedByVI(void);
// Whether the quit now asked was posted because the last VI closed (the
// flag is cleared).
bool TakeQuitAfterLastVI(void);
// QuitSequence(a, b) as a posted procedure call.
void QuitSequenceProc(intptr_t ask, intptr_t force, intptr_t, intptr_t);
