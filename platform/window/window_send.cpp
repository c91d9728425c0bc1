// Sent messages. On the window's own thread a send is a call of its
// procedure. From another thread the message is queued for the window's
// thread, which runs it when it next looks at its queue (a retrieval, or a
// send of its own); meanwhile the sender runs whatever is sent to it, so two
// threads that send to each other, or a receiver inside a nested loop, never
// deadlock.
#include "platform/threads/os_event.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// The procedure of a live window of the calling thread, else null.
WNDPROC OwnProc(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w && w->thread == OsThreadId() ? w->proc : nullptr;
}
}  // namespace

void CompleteSent(SentMessage *sent, LRESULT result) {
  // The sender may return, and its thread end, as soon as done is set: keep
  // its queue for the wake.
  const std::shared_ptr<MessageQueue> sender = sent->sender;
  sent->result = result;
  sent->done.store(true, std::memory_order_release);
  WakeQueue(*sender);
}

void ServeSentMessages(MessageQueue &queue) {
  for (;;) {
    SentMessage *sent;
    {
      std::lock_guard<FutexLock> hold(queue.lock);
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
    }
    const WNDPROC proc = OwnProc(sent->hwnd);
    CompleteSent(sent, proc ? proc(sent->hwnd, sent->message, sent->wParam, sent->lParam) : 0);
  }
}
}  // namespace window_detail

using namespace window_detail;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<MessageQueue> target;
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    const Window *w = FindWindow(window);
    if (!w) return 0;
    if (w->thread == OsThreadId())
      proc = w->proc;
    else
      target = w->queue;
  }
  if (!target) return CallWindowProc(proc, window, message, wParam, lParam);

  const std::shared_ptr<MessageQueue> own = CurrentQueueShared();
  if (!own) return 0;
  SentMessage sent{window, message, wParam, lParam, 0, {false}, own};
  {
    std::lock_guard<FutexLock> hold(target->lock);
    if (target->closed) return 0;
    target->sent.push_back(&sent);
    NoteArrival(*target, QS_SENDMESSAGE);
  }
  WakeQueue(*target);
  while (!sent.done.load(std::memory_order_acquire)) {
    ServeSentMessages(*own);
    if (sent.done.load(std::memory_order_acquire)) break;
    OsWaitAny(&own->arrived, 1, -1, false, nullptr);
  }
  // The waits above may have taken the signal of a message that arrived for
  // this thread meanwhile: give it back, so that the thread's next wait sees it.
  bool arrived;
  {
    std::lock_guard<FutexLock> hold(own->lock);
    arrived = own->changed != 0;
  }
  if (arrived) WakeQueue(*own);
  return sent.result;
}
}  // namespace platform
