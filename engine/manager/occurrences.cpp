// Start-up and shutdown of the occurrence manager. Occurrences themselves
// (allocation, firing, handlers and the timer thread) are not built yet;
// start-up has nothing to create until they are.
#include "zr/occurrences.h"

MgErr OccurInit(void) { return kErrNone; }
void EndOccurrences(void) {}
