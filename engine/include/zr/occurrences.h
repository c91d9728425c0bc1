// Occurrences: signals that can be fired and waited on.
#pragma once

#include "zr/types.h"

// Start-up and shutdown of the occurrence manager (manager start-up).
MgErr OccurInit(void);
void EndOccurrences(void);
