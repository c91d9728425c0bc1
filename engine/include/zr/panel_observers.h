// The observers of a VI's panel: the VI's own local observer, which holds
// control of the panel while no remote client asks for it, and the
// observers of remote panel clients (active: they receive the panel's
// messages). A VI keeps them in its list, the head first; the list goes
// with the VI. No remote clients are served yet, so the list holds no
// active observer.
#pragma once

#include "zr/types.h"
#include "zr/vi.h"

// Kinds of the local observer.
enum : int32 {
  kObserverClientMayControl = 0,
  kObserverUserWaits = 1,
  kObserverUserHolds = 2,
  kObserverUserYields = 4,
};

// Makes observer the VI's controlling observer: the one it had is
// removed, the new one put at the head. 0, or 2 without memory (the list
// unchanged).
[[nodiscard]] MgErr VISetControllerObserver(VI *vi, const PanelObserver &observer);
// The VI's controlling observer, or null.
const PanelObserver *VIControllerObserver(const VI *vi);
// The number of the VI's active observers (remote clients).
int32 VIActiveObserverCount(const VI *vi);
// A loaded panel gets its controller: a VI of kind 2, 3, 4, 6 or 7 without
// a controlling observer gets a local one holding control. 0, or 2
// without memory.
[[nodiscard]] MgErr VIGiveRemotePanelController(VI *vi);
