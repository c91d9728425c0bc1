// Messages of client panels held while the panel's VI holds an event
// lock: the server is still handling an event of the panel, so the next
// one waits for the server's op 54. One message of the heap is sent per
// unlock, oldest first. The array has its own lock.
#include <algorithm>
#include <mutex>
#include <vector>

#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_remote.h"
#include "zr/objheap.h"

namespace {

struct QueuedRemoteMsg {
  ObjHeap heap;
  ConnMessage msg;
};

std::mutex gLock;
std::vector<QueuedRemoteMsg> gQueued;

// Takes out the messages of the heap (all for null); the caller frees
// them outside the lock.
std::vector<QueuedRemoteMsg> TakeAll(ObjHeap heap) {
  std::vector<QueuedRemoteMsg> gone;
  std::lock_guard<std::mutex> l(gLock);
  auto keep = std::stable_partition(gQueued.begin(), gQueued.end(),
                                    [heap](const QueuedRemoteMsg &q) { return heap && q.heap != heap; });
  gone.assign(keep, gQueued.end());
  gQueued.erase(keep, gQueued.end());
  return gone;
}

void Release(std::vector<QueuedRemoteMsg> &gone) {
  for (QueuedRemoteMsg &q : gone) ConnReleaseMessageData(&q.msg);
}

}  // namespace

void QueueRemoteMsg(ObjHeap heap, ConnMessage &msg) {
  std::lock_guard<std::mutex> l(gLock);
  try {
    gQueued.push_back(QueuedRemoteMsg{heap, msg});
  } catch (const std::bad_alloc &) {
    DWarn("QueueRemoteMsg: out of memory, the message is lost");
    ConnReleaseMessageData(&msg);
  }
}

void DropRemoteMsgs(ObjHeap heap) {
  if (!heap) return;
  std::vector<QueuedRemoteMsg> gone = TakeAll(heap);
  Release(gone);
}

void DropAllRemoteMsgs(void) {
  std::vector<QueuedRemoteMsg> gone = TakeAll(nullptr);
  Release(gone);
}

int32 QueuedRemoteMsgCount(ObjHeap heap) {
  std::lock_guard<std::mutex> l(gLock);
  return int32(std::count_if(gQueued.begin(), gQueued.end(), [heap](const QueuedRemoteMsg &q) { return q.heap == heap; }));
}

int32 EventOracle::SendQueuedMsg(ObjHeap heap) {
  if (!heap) {
    DWarn("EventOracle::SendQueuedMsg called with NULL heap");
    return 0;
  }
  RemoteConnection *conn = VIRemoteCopyConnection(ObjHeapOwnerVI(heap));
  if (!conn) return 0;
  ConnMessage msg;
  {
    std::lock_guard<std::mutex> l(gLock);
    auto it = std::find_if(gQueued.begin(), gQueued.end(), [heap](const QueuedRemoteMsg &q) { return q.heap == heap; });
    if (it == gQueued.end()) return 0;
    msg = it->msg;
    gQueued.erase(it);
  }
  if (conn->Send(msg, 0) != kErrNone) DWarn("remote panel: a queued message could not be sent");
  return 1;
}
