// The display of no screen: it shows nothing and keeps the framebuffer it
// was last given to present, so that the screen can be captured; it takes
// input injected into it, and writes down the cursors it was asked to show
// and the bells it was asked to ring.
#pragma once

#include <deque>
#include <mutex>

#include "platform/display/display.h"

namespace platform {
class HeadlessDisplay final : public Display {
 public:
  // Null when the descriptor or the frame cannot be had.
  static std::unique_ptr<HeadlessDisplay> Open();
  ~HeadlessDisplay() override;

  void Present(const FrameView &frame, const RECT *rects, int count) override;
  int PollDescriptor() const override { return ready_; }
  bool MayHaveInput() const override;
  bool TakeInput(InputEvent *out) override;
  void SetCursor(uintptr_t cursor) override;
  void Bell(uint32_t type) override;

  // The framebuffer last presented (null pixels before the first).
  FrameView Frame() const;
  // Queues input as if the user gave it; any thread may inject.
  void Inject(const InputEvent &event);
  uintptr_t Cursor() const;
  std::vector<uint32_t> Bells() const;

 private:
  explicit HeadlessDisplay(int ready);
  // An eventfd counting the input that waits: written after the input is
  // queued and read before it is taken, so that it never counts more than
  // input_ holds.
  const int ready_;
  mutable std::mutex lock_;  // over the frame, the input, the cursor and the bells
  FrameView frame_{nullptr, 0, 0, 0, {0, 0}};
  std::deque<InputEvent> input_;
  uintptr_t cursor_ = 0;
  std::vector<uint32_t> bells_;
};
}  // namespace platform
