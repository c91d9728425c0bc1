// The display of an X server: the engine's whole desktop in one top-level X
// window of the virtual screen's size, titled with the program's name, and
// the input given to that window. The window manager places only that one
// window; the engine's windows are composed inside it as on any display.
//
// Only the thread that opened the display (the desktop's) talks to the
// server. Its descriptor is readable while the server has sent something
// or input waits; TakeInput reads what came and answers it one piece at a
// time. A frame, cursor or bell that another thread asks for is kept and
// shown by the desktop's thread when it next takes input.
#pragma once

#include <memory>
#include <string>

#include "platform/display/display.h"

namespace platform {
// Opens the display named (null: $DISPLAY); null with the reason in *error
// when the server does not answer or cannot show the frame's pixels.
std::unique_ptr<Display> OpenX11Display(const char *name, std::string *error);
}  // namespace platform
