// Update queues of data spaces: running code adds entries under the
// queue's lock; the main thread takes them off. Showing what the entries
// ask for is the panel's controls' work, which is not built yet, so
// draining drops them.
#include "zr/update_queue.h"

#include <cstring>

#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/thread.h"

HeapUpdateQueue *NewUpdateQueue(int32 capacity) {
  if (capacity < 1 || capacity > 0x100000) return nullptr;
  auto *queue = reinterpret_cast<HeapUpdateQueue *>(DSNewPClr(sizeof(HeapUpdateQueue)));
  if (!queue) return nullptr;
  queue->capacity = capacity;
  queue->entries = reinterpret_cast<UpdateQueueEntry *>(DSNewPClr(sizeof(UpdateQueueEntry) * size_t(capacity)));
  if (!queue->entries || ThMutexCreate(&queue->lock, "heapUpdateQueue") != kErrNone) {
    DisposeUpdateQueue(queue);
    return nullptr;
  }
  return queue;
}

void DisposeUpdateQueue(HeapUpdateQueue *queue) {
  if (!queue) return;
  ThMutexDestroy(queue->lock);
  DSDisposePtr(reinterpret_cast<UPtr>(queue->entries));
  DSDisposePtr(reinterpret_cast<UPtr>(queue));
}

MgErr UpdateQueueAdd(UPtr ds, int32 object, int32 index, int32 code) {
  HeapUpdateQueue *queue = ds ? DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) : nullptr;
  if (!queue) return kErrNone;
  ThMutexLock lock(queue->lock);
  if (queue->count == queue->capacity) {
    const int32 grown = queue->capacity * 2;
    auto *entries = reinterpret_cast<UpdateQueueEntry *>(DSNewPClr(sizeof(UpdateQueueEntry) * size_t(grown)));
    if (!entries) return kErrMemFull;
    std::memcpy(entries, queue->entries, sizeof(UpdateQueueEntry) * size_t(queue->count));
    DSDisposePtr(reinterpret_cast<UPtr>(queue->entries));
    queue->entries = entries;
    queue->capacity = grown;
  }
  queue->entries[queue->count++] = {ds, object, index, code};
  return kErrNone;
}

void ProcessUpdateQueue(UPtr ds, VI *, bool) {
  HeapUpdateQueue *queue = DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE);
  if (!queue) return;
  ThMutexLock lock(queue->lock);
  queue->count = 0;
}
