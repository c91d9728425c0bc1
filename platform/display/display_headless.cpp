/*
 * Replaces a screen with plain memory: the view presented last, the cursor and the bells are
 * recorded under one mutex, and the accessors return them by value. Input runs through a queue
 * paired with an eventfd, so a caller polling the descriptor wakes after Inject and then collects
 * events one at a time with TakeInput.
 */
#include "platform/display/display_headless.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
std::unique_ptr<HeadlessDisplay> HeadlessDisplay::Open() {
  // Without EFD_SEMAPHORE one read would clear the count, and two injected events would wake the
  // poller once. EFD_NONBLOCK makes TakeInput answer false when nothing waits instead of blocking.
  const int ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
  if (ready < 0) return nullptr;
  std::unique_ptr<HeadlessDisplay> display(new (std::nothrow) HeadlessDisplay(ready));
  if (!display) {
    // No object owns the descriptor yet, so no destructor would close it.
    close(ready);
    return nullptr;
  }
  return display;
}

HeadlessDisplay::HeadlessDisplay(int ready) : ready_(ready) {}

HeadlessDisplay::~HeadlessDisplay() { close(ready_); }

void HeadlessDisplay::Present(const FrameView &frame, const RECT *, int) {
  std::lock_guard<std::mutex> hold(lock_);
  frame_ = frame;
}

FrameView HeadlessDisplay::Frame() const {
  std::lock_guard<std::mutex> hold(lock_);
  return frame_;
}

void HeadlessDisplay::Inject(const InputEvent &event) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    input_.push_back(event);
  }
  const uint64_t one = 1;
  (void)!write(ready_, &one, sizeof one);
}

bool HeadlessDisplay::MayHaveInput() const {
  std::lock_guard<std::mutex> hold(lock_);
  return !input_.empty();
}

bool HeadlessDisplay::TakeInput(InputEvent *out) {
  // Each read takes one from the count, so the descriptor stays readable
  // while input is left.
  uint64_t one;
  if (read(ready_, &one, sizeof one) != ssize_t(sizeof one)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (input_.empty()) return false;
  *out = input_.front();
  input_.pop_front();
  return true;
}

void HeadlessDisplay::SetCursor(uintptr_t cursor) {
  std::lock_guard<std::mutex> hold(lock_);
  cursor_ = cursor;
}

void HeadlessDisplay::Bell(uint32_t type) {
  std::lock_guard<std::mutex> hold(lock_);
  bells_.push_back(type);
}

uintptr_t HeadlessDisplay::Cursor() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cursor_;
}

std::vector<uint32_t> HeadlessDisplay::Bells() const {
  std::lock_guard<std::mutex> hold(lock_);
  return bells_;
}
}  // namespace platform
