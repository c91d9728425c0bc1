// Window operations on the engine's window records, headless: nothing is
// drawn yet, so a window's place, whether it is shown, zoomed or the child
// of a subpanel, and its stacking are kept here, and the screen is a
// virtual rectangle (tests set it).
#pragma once

#include "zr/events.h"
#include "zr/geometry.h"
#include "zr/types.h"

// Close requests sent by WSendCloseEvent.
enum : int32 { kEvtCloseRequest = 18 };

// The virtual screen (default 1024 x 768 at the origin).
void WSetScreenRect(const Rect *screen);
void WGetScreenRect(Rect *screen);
// The frame offsets between a window of the style and its content: the
// content rectangle plus these (top and left negative) gives the outer one.
void WGetShellRect(int32 style, Rect *frame);

// A new window record at the front with its event procedure, content
// rectangle and visibility: 0 without memory.
WindHandle WCreateWindow(int32 style, WEventProc proc, intptr_t refValue, const Rect *rect, bool show);
// A window's content rectangle in screen coordinates.
[[nodiscard]] MgErr WSetWindowRect(WindHandle window, const Rect *rect);
[[nodiscard]] MgErr WGetWindowRect(WindHandle window, Rect *rect);
void WShow(WindHandle window, bool show);
bool WIsZoomed(WindHandle window);
void WSetZoomed(WindHandle window, bool zoomed);
// Restores a zoomed-away window, stacks it above all others and shows it.
void WBringToFront(WindHandle window);
// The shown window highest in the stack, 0 when none is shown.
WindHandle WFrontWindow(void);
// A subpanel child has a host window.
void WSetSubpanelHost(WindHandle window, WindHandle host);
bool WIsSubpanelWindow(WindHandle window);
// The invalid area of a window (content coordinates): WInvalRect adds a
// rectangle to it, WUpdate redraws the window and clears it. With no
// display, WGetInvalidRect tells what waits for the next update (false:
// nothing).
void WInvalRect(WindHandle window, const Rect *rect);
void WUpdate(WindHandle window);
bool WGetInvalidRect(WindHandle window, Rect *rect);
// The system beep; no sound device is driven yet, so beeps are counted.
void WBeep(void);
int32 WBeepCount(void);
// The content point shown at the window's top-left corner.
void WSetOrigin(WindHandle window, Point origin);
Point WGetOrigin(WindHandle window);
// A panel window whose keys go to the panel's keyboard hook first (set
// while the panel is open, released when it closes).
void WSetKeyboardHook(WindHandle window, bool installed);
bool WHasKeyboardHook(WindHandle window);
// The special mode a panel asks of its window (set when the window is
// made for a panel whose top object carries the mode's flag).
void WSetSpecialMode(WindHandle window, bool on);
bool WInSpecialMode(WindHandle window);
// Sends the close request to the window's event procedure now: its answer.
int32 WSendCloseEvent(WindHandle window);
