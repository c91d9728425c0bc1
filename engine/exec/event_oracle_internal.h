// What the event oracle's files share: the queue object, the locks with
// their order check, and the slot lookups.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "zr/event_oracle.h"
#include "zr/thread.h"

namespace evo {

// Ranks of the oracle's locks; a thread takes them in rising rank only.
enum LockRank : int32 { kRankRegistration = 1, kRankQueueTable = 2, kRankQueue = 3 };

// Acquire and release a ranked lock. Debug builds report a lock taken
// while one of the same or a higher rank is held by the thread.
void LockRanked(ThMutex *m, LockRank rank);
void UnlockRanked(ThMutex *m, LockRank rank);
// The ranks the calling thread holds (a bit per rank), 0 in release builds.
int32 RanksHeld(void);

struct QueuedEvent {
  int32 ref;          // the registration's reference
  EventRef event;
  int32 panelLock;    // unlock the panel when the event is finished
  int32 releaseAfterDone;
};

// One queue; its address never changes while the oracle is up.
struct EventQueueObject {
  ThMutex *lock = nullptr;
  int32 handlers = 0;
  std::deque<QueuedEvent> events;
  std::vector<Occurrence> observers;
  int32 state = kEvQueueInUse;
  int32 creationWord = 0;
  ThMutex *callbackLock = nullptr;
  int32 callbackDepth = 0;
};

}  // namespace evo

namespace evo {
// The control whose slot holds the registrations of control: the inner
// control of a class-100 control, else control itself.
int32 InnerControl(ObjHeap heap, int32 control);
}  // namespace evo
