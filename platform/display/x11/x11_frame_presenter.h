// Puts rects of the desktop's frame into the X window. The frame's pixels
// (0x00RRGGBB, least significant byte first: B, G, R, X) are what a
// TrueColor visual of depth 24 and 32 bits a pixel takes as they are, so
// nothing is converted. The desktop's frame lies in a segment the
// presenter shares with the server through MIT-SHM (FrameMemory), and its
// rects are put from there without a copy. A frame elsewhere, or any
// frame when the server has no such extension or refuses the segment (a
// display on another machine), goes in the request stream with
// XPutImage, straight from the frame.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>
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
  // A frame's memory in a segment the server shares; null when it will not
  // share one.
  std::shared_ptr<uint32_t> FrameMemory(int width, int height);

 private:
  // A segment of width x height pixels attached to the server, its image
  // in *image; false when the server will not share one.
  bool Attach(int width, int height, XImage **image, XShmSegmentInfo *segment);
  void DropFrameSegment();
  // Whether the frame lies in the segment the server shares.
  bool InFrameSegment(const FrameView &frame) const;
  void PutRect(const FrameView &frame, const RECT &r);

  ::Display *const display_;
  const ::Window window_;
  Visual *const visual_;
  GC gc_;
  bool trySharedMemory_;
  XImage *frameImage_ = nullptr;  // over frameSegment_, which a frame lies in
  XShmSegmentInfo frameSegment_{};
  // The frame's hold on the segment: once it has let go, memory at the same
  // address is another frame's.
  std::weak_ptr<uint32_t> frameMemory_;
};
}  // namespace platform::x11
