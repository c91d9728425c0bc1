// The address of the compatibility routine table that external code
// receives; the execution engine installs it at start-up.
#include "zr/extcode.h"

namespace {
void *gRoutineTable = nullptr;
}

void *ExtCodeRoutineTable(void) { return __atomic_load_n(&gRoutineTable, __ATOMIC_ACQUIRE); }
void ExtCodeSetRoutineTable(void *table) { __atomic_store_n(&gRoutineTable, table, __ATOMIC_RELEASE); }
