#include "platform/display/display_headless.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
std::unique_ptr<HeadlessDisplay> HeadlessDisplay::Open() {
  const int ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (ready < 0) return nullptr;
  std::unique_ptr<HeadlessDisplay> display(new (std::nothrow) HeadlessDisplay(ready));
  if (!display) {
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
  // A full counter is still readable: the input is seen all the same.
  (void)!write(ready_, &one, sizeof one);
}

void HeadlessDisplay::DrainInput(std::vector<InputEvent> *out) {
  uint64_t count;
  (void)!read(ready_, &count, sizeof count);
  std::lock_guard<std::mutex> hold(lock_);
  out->insert(out->end(), input_.begin(), input_.end());
  input_.clear();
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
