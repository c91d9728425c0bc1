// Leave notices: the window the pointer is over, as the routing of each
// piece of pointer input finds it, and the one window whose WM_MOUSELEAVE
// is due once the pointer is no longer over its client area. One is
// enough: a window asks while the pointer is over it, and a window the
// pointer is not over gets its notice at once.
#include <mutex>

#include "platform/window/window_input_internal.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
struct PointerWindowRecord {
  std::mutex lock;
  HWND window = 0;  // the window the pointer is over
  int hit = HTNOWHERE;
  HWND leaveTo = 0;  // the window that asked for its leave notice
};

PointerWindowRecord &ThePointerWindow() {
  static PointerWindowRecord *record = new PointerWindowRecord;
  return *record;
}
}  // namespace

void NotePointerWindow(HWND window, int hit) {
  PointerWindowRecord &r = ThePointerWindow();
  HWND left = 0;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    r.window = window;
    r.hit = hit;
    if (r.leaveTo && (r.leaveTo != window || hit != HTCLIENT)) {
      left = r.leaveTo;
      r.leaveTo = 0;
    }
  }
  // A window that is gone takes no notice; the post then fails, harmlessly.
  if (left) PostMessage(left, WM_MOUSELEAVE, 0, 0);
}
}  // namespace window_detail

using namespace window_detail;

bool TrackMouseEvent(TRACKMOUSEEVENT *track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || !(track->dwFlags & TME_LEAVE) ||
      (track->dwFlags & ~(TME_LEAVE | TME_CANCEL)) || !IsWindow(track->hwndTrack))
    return false;
  const HWND window = track->hwndTrack;
  PointerWindowRecord &r = ThePointerWindow();
  {
    std::lock_guard<std::mutex> hold(r.lock);
    if (track->dwFlags & TME_CANCEL) {
      if (r.leaveTo == window) r.leaveTo = 0;
      return true;
    }
    if (r.window == window && r.hit == HTCLIENT) {
      r.leaveTo = window;
      return true;
    }
  }
  return PostMessage(window, WM_MOUSELEAVE, 0, 0);
}
}  // namespace platform
