// Whether the main thread has something to do: asked by the user-interface
// execution system between its steps, which hands the thread back to the
// main loop when the answer is yes.
//
// A mouse move is input only when its window wants it: its idle region
// tells where the mouse may move without a new event (the window's idle
// sense says whether the moves inside the region or those outside it are
// the ones that count). Moves that are not wanted, and moves over windows
// that are not active, are taken from the queue here, so that they do not
// interrupt the execution system again.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/events.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

namespace {
constexpr int32 kMainThreadOccurrences = 0;
}  // namespace

Bool32 WEventAvail(void) {
  if (ThIsMainThread()) (void)ServiceOccurrences(kMainThreadOccurrences);
  if (WCountPendingEvents() > 0 || WTrackingState()) return 1;
  platform::MSG msg;
  if (!platform::PeekMessage(&msg, 0, 0, 0, platform::PM_NOREMOVE)) return 0;
  if (msg.message != platform::WM_MOUSEMOVE) return 1;
  const int32 x = int16(msg.lParam & 0xFFFF), y = int16((msg.lParam >> 16) & 0xFFFF);
  if (WIdleRegionWantsMove(msg.hwnd, x, y)) return 1;
  platform::MSG dropped;
  (void)platform::PeekMessage(&dropped, 0, platform::WM_MOUSEMOVE, platform::WM_MOUSEMOVE,
                              platform::PM_REMOVE | platform::PM_NOYIELD);
  return 0;
}
