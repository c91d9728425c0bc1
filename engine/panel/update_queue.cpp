// Update queues of data spaces. Nothing queues entries yet: the panel's
// data controllers, which produce and show them, add to this file.
#include "zr/update_queue.h"

#include "zr/exec_abi.h"
#include "zr/memory.h"

HeapUpdateQueue *NewUpdateQueue(int32 capacity) {
  if (capacity < 0) return nullptr;
  auto *queue = reinterpret_cast<HeapUpdateQueue *>(DSNewPClr(sizeof(HeapUpdateQueue)));
  if (queue) queue->capacity = capacity;
  return queue;
}

void DisposeUpdateQueue(HeapUpdateQueue *queue) {
  if (queue) DSDisposePtr(reinterpret_cast<UPtr>(queue));
}

void ProcessUpdateQueue(UPtr ds, VI *, bool) {
  HeapUpdateQueue *queue = DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE);
  if (queue) queue->count = 0;
}
