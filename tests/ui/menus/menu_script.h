// Injected input for the menu tracking loop: each event of a script comes
// a given number of milliseconds after the one before on the test clock;
// when the script runs out the loop sees tracking end. Before each event
// the script records what the watched root menu shows. Also the delivery
// of the disposals a pop-up leaves queued, and the platform's window count.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "platform/window/window.h"
#include "tests/support/test_clock.h"
#include "ui/menus/menu_windows.h"
#include "ui/windows/window_input.h"
#include "zr/events.h"
#include "zr/ui_loop.h"

namespace menu_script {

struct Input {
  uint32_t after;  // ms after the previous event
  int32 kind;
  int16 v, h;  // global point (mouse kinds)
  int32 keyCode = 0;
  int32 character = 0;
  int32 modifiers = 0;
};

struct Seen {
  int32 current = 0;         // the root's current item
  bool submenuOpen = false;  // the root has an open submenu
  Rect window{};             // the root's window on the screen
  int32 scrolling = 0;       // the root's scrolling flag
  int32 fixedHeight = 0;     // and its fixed height
  int32 firstVisible = 0;    // the root's first visible item
};

inline TestClock *gClock = nullptr;
inline std::vector<Input> gScript;
inline size_t gNext = 0;
inline std::vector<Seen> gObserved;
inline BaseMenu *gRoot = nullptr;
// Points computed from the menus as they show, filled in just before use.
inline std::function<void(size_t, Input &)> gPlace;

inline void ScriptSource(WEventRec *event, int32 /*wait*/) {
  Seen seen;
  if (gRoot) {
    seen.current = gRoot->GetField(kMROCurrentItem);
    seen.submenuOpen = OpenSubmenuOf(gRoot) != nullptr;
    seen.window = MenuWindowGlobalRect(gRoot);
    seen.scrolling = gRoot->GetField(kMROScrolling);
    seen.fixedHeight = gRoot->GetField(kMROFixedHeight);
    seen.firstVisible = gRoot->GetField(kMROFirstVisible);
  }
  gObserved.push_back(seen);
  *event = WEventRec{};
  if (gNext >= gScript.size()) {
    event->kind = kEvtTrackEnded;
    return;
  }
  Input in = gScript[gNext];
  if (gPlace) gPlace(gNext, in);
  ++gNext;
  gClock->Advance(in.after);
  event->kind = in.kind;
  const Point p{in.v, in.h};
  std::memcpy(reinterpret_cast<uInt8 *>(event) + kEvtGlobalPoint, &p, 4);
  std::memcpy(reinterpret_cast<uInt8 *>(event) + kEvtLocalPoint, &p, 4);
  event->SetI16(kEvtKeyCode, int16(in.keyCode));
  event->SetI32(kEvtCharacter, in.character);
  event->SetI32(kEvtModifiers, in.modifiers);
}

// The events the pop-up left queued, taken off the queue after it; the
// disposals of its windows are delivered, which frees them.
inline std::vector<WEventRec> gLeftQueued;
inline void DeliverDisposals() {
  WEventRec e;
  while (WGetNextEvent(&e)) {
    if (e.kind == kEvtDisposeWindow) {
      (void)WSendEvent(&e);
    } else {
      gLeftQueued.push_back(e);
    }
  }
}

inline int CountWindows(platform::HWND, platform::LPARAM context) {
  ++*reinterpret_cast<int *>(context);
  return 1;
}
inline int PlatformWindowCount() {
  int n = 0;
  (void)platform::EnumWindows(&CountWindows, reinterpret_cast<platform::LPARAM>(&n));
  return n;
}

inline Input Key(uint32_t after, int32 code, int32 character = 0, int32 modifiers = 0) {
  return Input{after, kEvtKeyDown, 0, 0, code, character, modifiers};
}

}  // namespace menu_script
