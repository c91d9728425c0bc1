// Timers live in the queue of their window's thread, each with its next due
// time on the tick clock. Nothing fires them: a retrieval that finds
// nothing else takes the earliest due one as WM_TIMER and sets its next due
// time from now, and a wait that watches messages ends when one comes due.
#include <algorithm>

#include "platform/threads/os_thread.h"
#include "platform/time/clock.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
std::atomic<int> gTimers{0};

bool IsDue(const Timer &t, uint32_t now) { return int32_t(t.due - now) <= 0; }

// The queue a timer of that window belongs to: its thread's, or the calling
// thread's for no window. Null for a stale window.
std::shared_ptr<MessageQueue> TimerQueue(HWND window) {
  if (!window) return CurrentQueueShared();
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w ? w->queue : nullptr;
}

// Under the queue's lock: an id no timer of the thread has yet.
uintptr_t FreshId(MessageQueue &q) {
  for (;;) {
    const uintptr_t id = q.nextTimerId++;
    if (id == 0) continue;
    if (std::none_of(q.timers.begin(), q.timers.end(), [&](const Timer &t) { return !t.hwnd && t.id == id; }))
      return id;
  }
}
}  // namespace

bool TakeDueTimer(MessageQueue &queue, const MessageFilter &filter, bool remove, MSG *msg) {
  if (queue.timers.empty() || !filter.TakesMessage(WM_TIMER)) return false;
  const uint32_t now = TickCount();
  Timer *earliest = nullptr;
  for (Timer &t : queue.timers)
    if (IsDue(t, now) && filter.TakesWindow(t.hwnd) && (!earliest || int32_t(t.due - earliest->due) < 0))
      earliest = &t;
  if (!earliest) return false;
  *msg = MSG{earliest->hwnd, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->proc), now,
             LastPointerPosition()};
  if (remove) earliest->due = now + earliest->elapse;
  return true;
}

bool TimerDue(const MessageQueue &queue) {
  if (queue.timers.empty()) return false;
  const uint32_t now = TickCount();
  return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer &t) { return IsDue(t, now); });
}

int32_t TicksUntilReady(MessageQueue &queue) {
  std::lock_guard<FutexLock> hold(queue.lock);
  if (queue.changed) return 0;
  if (queue.timers.empty()) return -1;
  const uint32_t now = TickCount();
  int32_t soonest = INT32_MAX;
  for (const Timer &t : queue.timers) soonest = std::min(soonest, std::max<int32_t>(0, int32_t(t.due - now)));
  return soonest;
}

void RemoveWindowTimers(MessageQueue &queue, HWND window) {
  const size_t before = queue.timers.size();
  queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                    [&](const Timer &t) { return t.hwnd == window; }),
                     queue.timers.end());
  CountTimers(-int(before - queue.timers.size()));
}

int TimerCount() { return gTimers.load(); }

void CountTimers(int delta) { gTimers += delta; }
}  // namespace window_detail

using namespace window_detail;

uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapseMs, TIMERPROC proc) {
  const std::shared_ptr<MessageQueue> queue = TimerQueue(window);
  if (!queue) return 0;
  {
    std::lock_guard<FutexLock> hold(queue->lock);
    if (queue->closed) return 0;
    if (!window) id = FreshId(*queue);
    const uint32_t due = TickCount() + elapseMs;
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const Timer &t) { return t.hwnd == window && t.id == id; });
    if (it != queue->timers.end()) {
      *it = Timer{window, id, elapseMs, due, proc};
    } else {
      queue->timers.push_back(Timer{window, id, elapseMs, due, proc});
      CountTimers(1);
    }
  }
  // A thread waiting for its messages looks at its timers again.
  if (queue->thread != OsThreadId()) WakeQueue(*queue);
  return id;
}

bool KillTimer(HWND window, uintptr_t id) {
  const std::shared_ptr<MessageQueue> queue = TimerQueue(window);
  if (!queue) return false;
  std::lock_guard<FutexLock> hold(queue->lock);
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                         [&](const Timer &t) { return t.hwnd == window && t.id == id; });
  if (it == queue->timers.end()) return false;
  queue->timers.erase(it);
  CountTimers(-1);
  return true;
}
}  // namespace platform
