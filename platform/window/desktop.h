// The engine's desktop on a display. The top-level windows' surfaces are
// composed, in stacking order, into one framebuffer of the monitors' bounds
// (layered windows at their constant alpha, what no window covers black),
// and what changed is presented on the display that ZR_DISPLAY names.
//
// The thread that opens the desktop is its thread: it composes, before its
// message retrieval finds nothing to do (so before it blocks) and, while
// it stays busy, at most every 16 ticks; and the display's input is one of
// its message sources, routed to the windows when dispatched. What changed
// is what drawing changed on a shown window's surface and what a window's
// showing, hiding, moving, sizing, restacking or alpha uncovered or covered.
#pragma once

#include <string>

#include "platform/display/display.h"

namespace platform {
// False, with the reason in *error, when the display cannot be opened or a
// desktop is open already.
bool OpenDesktop(std::string *error);
void CloseDesktop();
// The open desktop's display; null when none is open.
Display *DesktopDisplay();
// Composes what changed and presents it now; false when no desktop is open.
bool ComposeDesktop();
// The window that gets WM_CLOSE (posted) when the user asks the display to
// close the desktop (the window manager's close button of the X window);
// 0 for none, when the request is ignored.
void SetDesktopCloseWindow(HWND window);
// Routes one piece of input as the display's would be.
void RouteInput(const InputEvent &event);
}  // namespace platform
