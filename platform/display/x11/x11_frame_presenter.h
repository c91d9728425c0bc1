// Puts rects of the desktop's frame into the X window. The frame's pixels
// (0x00RRGGBB, least significant byte first: B, G, R, X) are what a
// TrueColor visual of depth 24 and 32 bits a pixel takes as they are, so
// nothing is converted. Through MIT-SHM the rects are copied into a
// segment the server shares and put from there; when the server has no
// such extension or refuses the segment (a display on another machine),
// they go in the request stream with XPutImage, straight from the frame.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <string>

#include "platform/display/display.h"

namespace platform::x11 {
class FramePresenter {
 public:
  FramePresenter(::Display *display, ::Window window, Visual *visual);
  ~FramePresenter();
  FramePresenter(const FramePresenter &) = delete;
  FramePresenter &operator=(const FramePresenter &) = delete;

  // Checks that the screen's visual takes the frame's pixels as they are;
  // false with the reason otherwise.
  [[nodiscard]] static bool TakesFrames(::Display *display, int screen, std::string *error);
  // Puts the rects (screen coordinates) of the frame into the window, whose
  // top-left pixel shows the frame's origin, and waits until the server
  // has them, so the next frame may be written and other clients see them.
  void Present(const FrameView &frame, const RECT *rects, int count);
  bool UsesSharedMemory() const { return shared_ != nullptr; }

 private:
  // A segment of at least width x height pixels, made when the frame
  // outgrows the last one; false when the server will not share one.
  bool EnsureShared(int width, int height);
  void DropShared();
  void PutRect(const FrameView &frame, const RECT &r);

  ::Display *const display_;
  const ::Window window_;
  Visual *const visual_;
  GC gc_;
  bool trySharedMemory_;
  XImage *shared_ = nullptr;  // over segment_
  XShmSegmentInfo segment_{};
};
}  // namespace platform::x11
