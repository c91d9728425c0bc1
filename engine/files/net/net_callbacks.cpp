// The callback queue: finished operations wait here, in order, until a
// thread delivers them with no lock held. The queue's head is written under
// the queue lock and read without it too, atomically, so that a delivery
// that finds the queue empty (as each does once it has delivered what it
// took) returns without taking the lock: what another thread queues after
// that look is delivered by that thread, which always delivers after it
// queues.
#include "files/net/net_internal.h"
#include "zr/debug.h"

void NCQueueCallback(NCParamBlock *pb, int32 what, MgErr error) {
  if (what < kNCEvtConnect || what > kNCEvtReadFrom) DWarn("unknown event types found in the NCEvt::what field");
  // A completion nobody asked to hear of is dropped.
  if (!pb->callback) {
    NCReleaseParamBlock(pb);
    return;
  }
  NCDisarmTimer(pb);
  if (pb->cookie) MCDisposeCookie(gNC.blocks, pb->cookie, nullptr);
  pb->cookie = 0;
  pb->what = what;
  pb->error = error;
  pb->link = nullptr;
  ThMutexLock lock(gNC.queueLock);
  if (gNC.queueTail)
    gNC.queueTail->link = pb;
  else
    __atomic_store_n(&gNC.queueHead, pb, __ATOMIC_RELEASE);
  gNC.queueTail = pb;
}

namespace {
// Takes the queued blocks to deliver (all, or those of callback-thread
// connections), in order.
NCParamBlock *Take(bool callbackThreadOnly) {
  if (!__atomic_load_n(&gNC.queueHead, __ATOMIC_ACQUIRE)) return nullptr;
  ThMutexLock lock(gNC.queueLock);
  NCParamBlock *taken = nullptr, **tail = &taken;
  NCParamBlock *head = gNC.queueHead;
  NCParamBlock **link = &head;
  NCParamBlock *last = nullptr;
  while (NCParamBlock *pb = *link) {
    if (!callbackThreadOnly || pb->callbackThread == 1) {
      *link = pb->link;
      pb->link = nullptr;
      *tail = pb;
      tail = &pb->link;
    } else {
      last = pb;
      link = &pb->link;
    }
  }
  __atomic_store_n(&gNC.queueHead, head, __ATOMIC_RELEASE);
  gNC.queueTail = last;
  return taken;
}

void Fill(const NCParamBlock *pb, NCEvt *e) {
  *e = NCEvt{};
  e->what = pb->what;
  e->err = pb->error;
  e->context = pb->context;
  switch (pb->what) {
    case kNCEvtAccept:
    case kNCEvtReadFrom:
      e->peer = pb->remote;
      e->newConnOrCount = pb->newConnOrCount;
      break;
    default:
      e->io.requested = pb->requested;
      e->io.done = pb->done;
      e->io.buffer = pb->buffer;
      break;
  }
}
}  // namespace

void NCDeliverCallbacks(bool callbackThreadOnly) {
  if (!gNC.queueLock) return;
  while (NCParamBlock *pb = Take(callbackThreadOnly)) {
    while (pb) {
      NCParamBlock *next = pb->link;
      NCEvt event;
      Fill(pb, &event);
      const NCCallback callback = pb->callback;
      const NCConnID id = pb->connId;
      NCReleaseParamBlock(pb);
      callback(&event, id);
      pb = next;
    }
  }
}
