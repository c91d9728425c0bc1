// Holds on a VI reference for the length of a call, and the end of a
// reference that was marked closing once nothing holds it.
//
// A hold counts in the reference's use count, as a native call through it
// does: while any is held, CloseVIRef only marks the reference closing,
// and the last hold let go closes it. A reference is closed on the main
// thread (its proxy caller, its VI's reservation and purge hold are the
// main thread's): a close that comes due on another thread is posted to
// the main thread, which destroys the reference there.
#pragma once

#include "zr/types.h"

struct ZRVIRef;

// Takes a hold on an open reference: 0, or 1026 for an id that names no
// reference or one that is closing (nothing held).
[[nodiscard]] MgErr VIRefHold(uInt32 viRef);
// Lets go of a hold taken by VIRefHold. When it was the last one of a
// reference marked closing, the reference is closed (VIRefCloseUnused).
void VIRefLetGo(uInt32 viRef);
// Closes ref (id viRef), marked closing with no hold or call left: its
// close operation at once on the main thread, answering its result; from
// any other thread posted to the main thread (event code 22), answering 0
// or the post's error. A close posted after a quit may never be delivered:
// the reference then stays marked closing, refusing work, until the
// reference layer is torn down, which closes it on the main thread.
[[nodiscard]] MgErr VIRefCloseUnused(uInt32 viRef, ZRVIRef *ref);
