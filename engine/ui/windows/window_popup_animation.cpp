// The animation of pop-up windows as they are shown: a fade from clear to
// opaque, or a slide out of one edge, over 150 ms, one step per 5 ms tick
// of the pop-up's timer.
#include <algorithm>
#include <vector>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/time.h"
#include "zr/window_ops.h"

namespace {
constexpr double kDurationMs = 150.0;
constexpr uInt32 kTickMs = 5;
constexpr uInt32 kSlides = kAnimSlideUp | kAnimSlideDown | kAnimSlideRight | kAnimSlideLeft;

struct Animation {
  WindHandle window;
  uInt32 start;
  platform::RECT final;  // the window rect the slide ends at
  int32 flags;
};
std::vector<Animation> gAnimations;

Animation *Find(WindHandle window) {
  for (Animation &a : gAnimations)
    if (a.window == window) return &a;
  return nullptr;
}

int32 Lerp(int32 from, int32 to, double t) { return from + int32((to - from) * t); }

// The frame and content origin of a slide at t (0 to 1): the frame grows
// out of its starting edge; when it grows away from the content's top or
// left, the content is shifted so that its far part shows first.
void SlideAt(const Animation &a, double t, platform::RECT *frame, Point *origin) {
  const platform::RECT &f = a.final;
  const int32 width = f.right - f.left, height = f.bottom - f.top;
  *frame = f;
  *origin = Point{0, 0};
  if (a.flags & kAnimSlideDown) {
    frame->bottom = Lerp(f.top, f.bottom, t);
    origin->v = int16(height - (frame->bottom - f.top));
  } else if (a.flags & kAnimSlideUp) {
    frame->top = Lerp(f.bottom, f.top, t);
  } else if (a.flags & kAnimSlideRight) {
    frame->right = Lerp(f.left, f.right, t);
    origin->h = int16(width - (frame->right - f.left));
  } else if (a.flags & kAnimSlideLeft) {
    frame->left = Lerp(f.right, f.left, t);
  }
}

void PlaceFrame(uInt32 os, const platform::RECT &frame) {
  (void)platform::SetWindowPos(os, 0, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                               platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

void Finish(WindHandle window, uInt32 os) {
  (void)platform::KillTimer(os, kPopupAnimationTimer);
  gAnimations.erase(std::remove_if(gAnimations.begin(), gAnimations.end(),
                                   [window](const Animation &a) { return a.window == window; }),
                    gAnimations.end());
}
}  // namespace

void WStartPopupAnimation(WindHandle window) {
  const WindowRecord *r = WRecordOf(window);
  if (!r || !r->osWindow || !(r->animation & (kSlides | kAnimFade))) return;
  const uInt32 os = r->osWindow;
  Animation a{window, MilliSecs(), {}, r->animation};
  (void)platform::GetWindowRect(os, &a.final);
  if (a.flags & kAnimFade) {
    const intptr_t ex = platform::GetWindowLongA(os, platform::GWL_EXSTYLE);
    (void)platform::SetWindowLongA(os, platform::GWL_EXSTYLE, ex | platform::WS_EX_LAYERED);
    (void)platform::SetLayeredWindowAttributes(os, 0, 0, platform::LWA_ALPHA);
  } else {
    platform::RECT frame;
    Point origin;
    SlideAt(a, 0, &frame, &origin);
    PlaceFrame(os, frame);
    WSetOrigin(window, origin);
  }
  if (Animation *running = Find(window))
    *running = a;
  else
    gAnimations.push_back(a);
  if (!platform::SetTimer(os, kPopupAnimationTimer, kTickMs, nullptr)) {
    DWarn("pop-up animation timer not set");
    WPopupAnimationStep(window);  // nothing will tick: end it at once
  }
}

void WPopupAnimationStep(WindHandle window) {
  const WindowRecord *r = WRecordOf(window);
  const Animation *found = Find(window);
  if (!r || !found) return;
  const Animation a = *found;
  const uInt32 os = r->osWindow;
  const double t = platform::IsWindow(os) ? MillisecCmp(MilliSecs(), a.start) / kDurationMs : 1.0;
  if (a.flags & kAnimFade) {
    (void)platform::SetLayeredWindowAttributes(os, 0, uInt8(t >= 1 ? 255 : std::max(0.0, t) * 255),
                                               platform::LWA_ALPHA);
    if (t >= 1) Finish(window, os);
    return;
  }
  if (t >= 1) {
    WSetOrigin(window, Point{0, 0});
    PlaceFrame(os, a.final);
    (void)platform::InvalidateRect(os, nullptr, true);
    Finish(window, os);
    return;
  }
  platform::RECT frame;
  Point origin;
  SlideAt(a, std::max(0.0, t), &frame, &origin);
  PlaceFrame(os, frame);
  WSetOrigin(window, origin);
}
