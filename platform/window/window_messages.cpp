// Posting and retrieving messages.
//
// A retrieval first runs the messages other threads sent to the thread,
// then takes, in this order, the first posted message the filter takes,
// the first input message, WM_MESSAGESOURCE of a ready message source of
// the thread, WM_QUIT, WM_PAINT of a window of the thread that has
// something to paint, and WM_TIMER of the earliest due timer. Looking at
// the queue takes the signal of its event and clears what arrived, so a
// wait that follows sleeps until something new arrives; the sources are
// polled by the wait itself. On the desktop's thread a retrieval then has
// what changed on the desktop composed when it is due.
#include <strings.h>

#include <algorithm>
#include <atomic>

#include "platform/locale/utf8_text.h"
#include "platform/threads/os_event.h"
#include "platform/threads/os_thread.h"
#include "platform/time/clock.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// The pointer's place, x in the low and y in the high 16 bits: screen
// coordinates of the desktop fit, and one word is read at once.
std::atomic<uint32_t> gPointer{0};

// The queue that messages for the window go to; the calling thread's for
// no window. Null for a stale window.
std::shared_ptr<MessageQueue> QueueFor(HWND window) {
  if (!window) return CurrentQueueShared();
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w ? w->queue : nullptr;
}

// Queues a posted message; false when the queue is closed. A thread that
// posts to itself is not waiting: its next wait sees what arrived.
bool Post(MessageQueue &q, const MSG &msg, bool own) {
  {
    std::lock_guard<FutexLock> hold(q.lock);
    if (q.closed) return false;
    q.posted.push_back(msg);
    NoteArrival(q, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  }
  if (!own) WakeQueue(q);
  return true;
}

// Under the queue's lock: takes the first message of the list that the
// filter takes.
bool TakeFrom(std::deque<MSG> &list, const MessageFilter &filter, bool remove, MSG *msg) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!filter.TakesWindow(it->hwnd) || !filter.TakesMessage(it->message)) continue;
    *msg = *it;
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

// Under the queue's lock: the first queued message a retrieval takes, a
// posted one before input.
bool TakeQueued(MessageQueue &q, const MessageFilter &filter, bool remove, MSG *msg) {
  return TakeFrom(q.posted, filter, remove, msg) || TakeFrom(q.input, filter, remove, msg);
}

// A ready message source of the calling thread as its message.
bool TakeSource(bool remove, MSG *msg) {
  ReadySource ready;
  if (!FindReadySource(remove, &ready)) return false;
  *msg = MSG{0, WM_MESSAGESOURCE, WPARAM(ready.fd), LPARAM(ready.id), TickCount(), LastPointerPosition()};
  return true;
}

// Under the queue's lock: WM_QUIT, when it was asked for.
bool TakeQuit(MessageQueue &q, bool remove, MSG *msg) {
  if (!q.quit) return false;
  *msg = MSG{0, WM_QUIT, WPARAM(q.quitCode), 0, TickCount(), LastPointerPosition()};
  if (remove) q.quit = false;
  return true;
}

// What the queue holds now, as QS_ bits.
uint32_t Holding(const MessageQueue &q) {
  uint32_t bits = 0;
  if (!q.posted.empty() || q.quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (const MSG &m : q.input) bits |= StatusBitOf(m.message);
  if (!q.sent.empty()) bits |= QS_SENDMESSAGE;
  if (TimerDue(q)) bits |= QS_TIMER;
  if (q.paintWindows > 0) bits |= QS_PAINT;
  return bits;
}

// Lists a filter window and the windows inside it, under the window lock. False
// when the filter window is stale; a filter of any window or of the
// thread's own messages lists none.
bool FillFilterWindows(MessageFilter *filter) {
  if (filter->window == 0 || filter->window == kThreadMessagesOnly) return true;
  std::lock_guard<std::mutex> hold(WindowLock());
  if (!FindWindow(filter->window)) return false;
  filter->windows.push_back(filter->window);
  for (size_t i = 0; i < filter->windows.size(); ++i) {
    const Window *w = FindWindow(filter->windows[i]);
    filter->windows.insert(filter->windows.end(), w->children.begin(), w->children.end());
  }
  return true;
}

struct RegisteredMessages {
  std::mutex lock;
  std::vector<std::string> names;
};

RegisteredMessages &TheRegisteredMessages() {
  static RegisteredMessages *registered = new RegisteredMessages;
  return *registered;
}
}  // namespace

bool MessageFilter::TakesWindow(HWND handle) const {
  if (window == 0) return true;
  if (window == kThreadMessagesOnly) return handle == 0;
  return std::find(windows.begin(), windows.end(), handle) != windows.end();
}

bool MessageFilter::TakesMessage(UINT message) const {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

POINT LastPointerPosition() { return UnpackPoint(LPARAM(gPointer.load(std::memory_order_relaxed))); }

void SetLastPointerPosition(POINT point) {
  gPointer.store(uint32_t(PackWords(point.x, point.y)), std::memory_order_relaxed);
}
}  // namespace window_detail

using namespace window_detail;

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const MSG msg{window, message, wParam, lParam, TickCount(), LastPointerPosition()};
  if (MessageQueue *own = OwnWindowQueue(window)) return Post(*own, msg, true);
  const std::shared_ptr<MessageQueue> q = QueueFor(window);
  return q && Post(*q, msg, q->thread == OsThreadId());
}

bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<MessageQueue> q = QueueOfThread(threadId);
  return q && Post(*q, MSG{0, message, wParam, lParam, TickCount(), LastPointerPosition()}, q->thread == OsThreadId());
}

void PostQuitMessage(int exitCode) {
  MessageQueue *q = CurrentQueue();
  if (!q) return;
  {
    std::lock_guard<FutexLock> hold(q->lock);
    q->quit = true;
    q->quitCode = exitCode;
    NoteArrival(*q, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  }
  WakeQueue(*q);
}

bool QueueInputMessage(const MSG *msg) {
  if (!msg) return false;
  const std::shared_ptr<MessageQueue> q = QueueFor(msg->hwnd);
  if (!q || !msg->hwnd) return false;
  SetLastPointerPosition(msg->pt);
  {
    std::lock_guard<FutexLock> hold(q->lock);
    if (q->closed) return false;
    if (msg->message == WM_MOUSEMOVE && !q->input.empty() && q->input.back().message == WM_MOUSEMOVE &&
        q->input.back().hwnd == msg->hwnd)
      q->input.back() = *msg;
    else
      q->input.push_back(*msg);
    NoteArrival(*q, StatusBitOf(msg->message));
  }
  WakeQueue(*q);
  return true;
}

namespace {
// PeekMessage's retrieval, before the desktop is looked at.
bool RetrieveMessage(MSG *msg, HWND filterWindow, UINT first, UINT last, UINT flags) {
  MessageQueue *q = CurrentQueue();
  MessageFilter filter{filterWindow, {}, first, last};
  if (!msg || !q || !FillFilterWindows(&filter)) return false;
  // Taken first: whatever arrives from now on signals again.
  OsEventTake(q->arrived);
  const bool remove = flags & PM_REMOVE;
  bool sourcesLooked = false, paintLooked = false;
  for (;;) {
    std::unique_lock<FutexLock> hold(q->lock);
    if (!q->sent.empty()) {
      hold.unlock();
      ServeSentMessages(*q);
      continue;
    }
    q->changed = 0;
    // The common retrieval: any message, the first posted one.
    if (filterWindow == 0 && first == 0 && last == 0 && !q->posted.empty()) {
      *msg = q->posted.front();
      if (remove) q->posted.pop_front();
      return true;
    }
    if (TakeQueued(*q, filter, remove, msg)) return true;
    // The thread's sources are polled without the queue's lock, once the
    // queue was found empty, and once only.
    if (!sourcesLooked && MayHaveMessageSources() && filter.TakesSources()) {
      hold.unlock();
      if (TakeSource(remove, msg)) return true;
      // What arrived while the sources were polled comes before WM_QUIT.
      sourcesLooked = true;
      continue;
    }
    if (TakeQuit(*q, remove, msg)) return true;
    // Finding the window to paint takes the window lock, which comes
    // before the queue's: the windows are looked at without the queue's
    // lock, and once only.
    if (!paintLooked && q->paintWindows > 0 && filter.TakesMessage(WM_PAINT)) {
      hold.unlock();
      if (TakePaint(filter, msg)) return true;
      paintLooked = true;
      continue;
    }
    return TakeDueTimer(*q, filter, remove, msg);
  }
}

}  // namespace

bool PeekMessage(MSG *msg, HWND filterWindow, UINT first, UINT last, UINT flags) {
  const bool found = RetrieveMessage(msg, filterWindow, first, last, flags);
  ComposeWhenDue(!found);
  return found;
}

int GetMessage(MSG *msg, HWND filterWindow, UINT first, UINT last) {
  MessageQueue *q = CurrentQueue();
  if (!msg || !q) return -1;
  // A ready source that the filter does not take must not end the wait.
  const bool takesSources = MessageFilter{filterWindow, {}, first, last}.TakesSources();
  for (;;) {
    if (PeekMessage(msg, filterWindow, first, last, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
    if (filterWindow && filterWindow != kThreadMessagesOnly && !IsWindow(filterWindow)) return -1;
    if (OsWaitQueue(takesSources) == WaitResult::kFailed) return -1;
  }
}

LRESULT DispatchMessage(const MSG *msg) {
  if (!msg) return 0;
  if (msg->message == WM_MESSAGESOURCE && !msg->hwnd) {
    RunMessageSource(ReadySource{int(msg->wParam), uint32_t(msg->lParam)});
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, TickCount());
    return 0;
  }
  WNDPROC proc;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    const Window *w = FindWindow(msg->hwnd);
    if (!w || w->thread != OsThreadId()) return 0;
    proc = w->proc;
  }
  return CallWindowProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

uint32_t GetQueueStatus(UINT flags) {
  MessageQueue *q = CurrentQueue();
  if (!q) return 0;
  constexpr uint32_t kPosted = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  ReadySource ready;
  const uint32_t sources = (flags & kPosted) && MayHaveMessageSources() && FindReadySource(false, &ready) ? kPosted : 0;
  std::lock_guard<FutexLock> hold(q->lock);
  const uint32_t holding = Holding(*q) | sources;
  // A due timer and a ready source count as new: nothing marks the moment
  // they become so.
  const uint32_t arrived = q->changed | (holding & QS_TIMER) | sources;
  q->changed &= ~flags;
  return (holding & flags) << 16 | (arrived & flags);
}

UINT RegisterWindowMessageA(const char *name) {
  if (!name || !*name) return 0;
  const std::string key = CodePageToUtf8(name);
  RegisteredMessages &r = TheRegisteredMessages();
  std::lock_guard<std::mutex> hold(r.lock);
  for (size_t i = 0; i < r.names.size(); ++i)
    if (strcasecmp(r.names[i].c_str(), key.c_str()) == 0) return kFirstRegisteredMessage + UINT(i);
  if (r.names.size() > 0x3FFF) return 0;
  r.names.push_back(key);
  return kFirstRegisteredMessage + UINT(r.names.size() - 1);
}
}  // namespace platform
