// Each thread's message queue: made by the thread's first call that needs
// one, found by thread id for posts from other threads, and dropped when
// the thread ends, together with the windows the thread still has. Sends
// still waiting on it then end with 0, so no sender waits for ever.
#include <unordered_map>

#include "platform/threads/os_event.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window_internal.h"

namespace platform::window_detail {
namespace {
int32_t QueueTicksUntilReady(void *context) { return TicksUntilReady(*static_cast<MessageQueue *>(context)); }

struct Registry {
  std::mutex lock;
  std::unordered_map<uint32_t, std::shared_ptr<MessageQueue>> queues;
};

// Never destroyed, like the handle table.
Registry &TheRegistry() {
  static Registry *registry = new Registry;
  return *registry;
}

// Closes the queue of a thread that ended: its timers go, sends still
// waiting on it end with 0, and nothing more is queued.
void CloseQueue(MessageQueue &queue) {
  std::deque<SentMessage *> waiting;
  {
    std::lock_guard<FutexLock> hold(queue.lock);
    queue.closed = true;
    CountTimers(-int(queue.timers.size()));
    queue.timers.clear();
    waiting.swap(queue.sent);
  }
  for (SentMessage *sent : waiting) CompleteSent(sent, 0);
}

// The calling thread's queue for the calls that only use it: a plain
// pointer, read without the checks a thread-local object with a destructor
// costs.
thread_local MessageQueue *tCurrent;

// The calling thread's hold on its queue; its end is the thread's.
struct ThreadQueue {
  std::shared_ptr<MessageQueue> queue;

  ~ThreadQueue() {
    if (!queue) return;
    DropThreadWindows(queue->thread);
    {
      std::lock_guard<std::mutex> hold(TheRegistry().lock);
      TheRegistry().queues.erase(queue->thread);
    }
    CloseQueue(*queue);
    SetThreadQueueWatch(nullptr);
    tCurrent = nullptr;
  }
};

thread_local ThreadQueue tQueue;
}  // namespace

MessageQueue::MessageQueue(uint32_t threadId) : thread(threadId), arrived(OsEventCreate(false)) {
  watch = QueueWatch{arrived, QueueTicksUntilReady, this};
}

MessageQueue::~MessageQueue() { OsEventClose(arrived); }

std::shared_ptr<MessageQueue> CurrentQueueShared() {
  if (tQueue.queue) return tQueue.queue;
  std::shared_ptr<MessageQueue> queue;
  try {
    queue = std::make_shared<MessageQueue>(OsThreadId());
    std::lock_guard<std::mutex> hold(TheRegistry().lock);
    TheRegistry().queues[queue->thread] = queue;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  if (!queue->arrived) {
    std::lock_guard<std::mutex> hold(TheRegistry().lock);
    TheRegistry().queues.erase(queue->thread);
    return nullptr;
  }
  tQueue.queue = queue;
  tCurrent = queue.get();
  SetThreadQueueWatch(&queue->watch);
  return queue;
}

MessageQueue *CurrentQueue() {
  if (tCurrent) return tCurrent;
  return CurrentQueueShared().get();
}

MessageQueue *CurrentQueueIfMade() { return tCurrent; }

std::shared_ptr<MessageQueue> QueueOfThread(uint32_t threadId) {
  std::lock_guard<std::mutex> hold(TheRegistry().lock);
  auto found = TheRegistry().queues.find(threadId);
  return found == TheRegistry().queues.end() ? nullptr : found->second;
}

int QueueCount() {
  std::lock_guard<std::mutex> hold(TheRegistry().lock);
  return int(TheRegistry().queues.size());
}

void NoteArrival(MessageQueue &queue, uint32_t bits) { queue.changed |= bits; }

void WakeQueue(MessageQueue &queue) { OsEventSet(queue.arrived); }

uint32_t StatusBitOf(UINT message) {
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return QS_MOUSEBUTTON;
  return QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}
}  // namespace platform::window_detail
