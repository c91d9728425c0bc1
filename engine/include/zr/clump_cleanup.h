// The clump records a data space holds outside its block: the table of
// clean-up procedures of its elements (one entry per element plus two),
// which resetting the data space runs, and the optional per-clump queue
// array (one run-queue pointer per element, a DS pointer block).
#pragma once

#include "zr/exec_abi.h"
#include "zr/run_time_cleanup.h"

// Registers (procedure non-null) or clears the clean-up procedure of one
// element in its data space's table, entry index - 1, under the data
// space's rights lock. 1 for a null element or one whose index has no
// entry; 0 when a null procedure finds no table; 41 for an element being
// reset (its entry is cleared); 2 when the table cannot be made; else 0.
[[nodiscard]] MgErr SetCleanupProcForQE(QE *element, CleanupProcPtr procedure, UPtr argument);
// The procedure registered for an element and its argument: false when
// none is.
bool CleanupProcOfQE(const QE *element, CleanupProcPtr *procedure, UPtr *argument);
// Takes the next registered procedure, from entry *next on, out of the
// data space's table under its rights lock, and moves *next past it: false
// when none is left. A reset runs each one taken with the lock released;
// nothing is allocated, so that it can run under compiled code.
struct CleanupCall {
  CleanupProcPtr procedure;
  UPtr argument;
};
bool TakeNextDSCleanupProc(UPtr ds, int32 *next, CleanupCall *call);
// Frees the data space's clean-up table and per-clump queue array.
void ReleaseDSClumpRecords(UPtr ds);
