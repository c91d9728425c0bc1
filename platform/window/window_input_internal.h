// What the input routing's files share: the state of the keys, the routing
// of keys into key messages, the text a routed key typed, the US keyboard
// layout, and the pointer's window for the leave notices.
#pragma once

#include <string>

#include "platform/display/display.h"
#include "platform/window/window.h"

namespace platform {
namespace window_detail {
// ---- The keys' state (window_key_state.cpp); any thread, no lock.

bool KeyIsDown(UINT key);
// Notes a press or a release; a press of a key that was up toggles it.
void SetKeyDown(UINT key, bool down);
// What the keys down now give the US layout.
struct ShiftKeys {
  bool shift, capsLock, control, alt;
};
ShiftKeys ShiftKeysNow();

// ---- Keys (window_keys.cpp).

// Turns a press or release of the display into a key message for the
// focus window, and starts or ends the key's repeating.
void RouteKey(const InputEvent &event);

// ---- The text of keys (window_key_text.cpp).

// Keeps the text the key message's key typed until TranslateMessage asks
// for it; called before the message is queued.
void NoteKeyText(const MSG &keyDown, const std::u16string &text);

// ---- The US keyboard layout (keyboard_layout_us.cpp).

// What the key types with those keys down: nothing, or one character.
std::u16string UsLayoutText(UINT key, const ShiftKeys &keys);

// ---- The pointer's window (window_mouse_leave.cpp).

// Notes the window the pointer is over now and the HT code there (0 for
// none); a window whose leave notice was asked for and that the pointer
// left gets it.
void NotePointerWindow(HWND window, int hit);
}  // namespace window_detail
}  // namespace platform
