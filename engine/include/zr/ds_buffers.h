// Reservation of data spaces, the global data-space lock and the binding
// of a front panel to a data space with the flags that say whether running
// code must report to the panel.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

struct ThMutex;

// Counts a run start (reserve) or end in the data space of a VI of kind 2,
// 8 or 10 (others are left alone). The first reservation and the last
// release run DSLastRelease and carry the change to the proxied data space
// (kind 8) or to every sub data space (kinds 2 and 10), recursively. An
// unreservation of a count already at 0 is reported and leaves it at 0;
// the last-release step runs all the same.
void DSReserveUnreserve(UPtr ds, bool reserve);
// 2 when the VI's code is bad; else procedure entry 18 runs (when present)
// and 0.
[[nodiscard]] MgErr DSLastRelease(UPtr ds);
// The nested global data-space lock of the main thread ("gProfileMutex"
// while held).
void LockDataSpaces(bool acquire);
// The mutex behind it, which execution threads take while profiling.
ThMutex *DataSpacesMutex(void);
// Binds every controller of the data space to panel (null: unbinds) and
// records panel as the bound panel; the keep-updating and needs-stage
// bytes become keep, or for an unbind of the VI's own data space what the
// VI itself asks (viFlags 0x40000, viFlags3 0x1, data-sharing bindings, a
// remote panel); then the update flags are recomputed.
void DSAttachPanel(UPtr ds, ObjHeap panel, bool keep, int32 remote);
// Records in the data space bound to the panel whether its window is open.
void DSSetPanelOpen(ObjHeap panel, bool open);
// The attention byte and bit 0 of the finish byte from the bytes behind
// them.
void DSRecalcUpdateFlags(UPtr ds);
// Moves the panel from one data space to another (a clone's, say) and
// refreshes its controllers from the new one.
void DSRebindPanel(ObjHeap panel, UPtr oldDs, UPtr newDs);
// Routine 746: the data space's buffers are released when the current call
// finishes.
extern "C" void RequestDeallocation(UPtr ds);
// The global anxious-deallocation setting (boolean configuration token
// 65, read by InitExec): every call's end releases the buffers.
bool AnxiousDeallocation(void);
