// The window that drawing goes to: WSetup makes a window the current port
// for a piece of work and WRestore undoes that, in nested pairs; the clip
// of window ports; and the lazily kept port, which stays the port after
// the outermost WRestore so that the next WSetup of the same window costs
// no switch.
#pragma once

#include "zr/events.h"
#include "zr/geometry.h"
#include "zr/regions.h"

// Filled by WSetup, given back to WRestore; owned by the caller.
struct WSetupRec {
  WindHandle restore;  // the window to make the port again (0: none)
  int32 originH, originV;
  Rect portClip;
  WindHandle previous;  // the port window before the setup
  WindHandle subpanel;  // the subpanel child set up before, or 0
};

// A clip rect and whether it is set, as saved and restored.
struct WClipState {
  Rect clip;
  int32 set;
};

// Makes the window (0: none) the current port, keeping what to restore in
// the record.
void WSetup(WindHandle window, WSetupRec *record);
void WRestore(WSetupRec *record);
// Makes the window (0: none) the port without saving anything.
void WSetPort(WindHandle window);
// The current port window, 0 when none.
WindHandle WCurrentPortWindow(void);
// The subpanel child being set up for drawing, 0 when none.
WindHandle WCurrentSubpanelWindow(void);
// Inside an open setup, makes a subpanel child the port, saving what was
// into the state (WRestore takes it back).
void WSetupSubpanelPort(WindHandle window, WSetupRec *state);
// Forgets the lazily kept port, giving up the port when it is the current
// one: before painting, changing visibility and destroying a window.
void WDropLazyPort(void);
// Turns the lazily kept port on or off (on at start); answers the old one.
int32 WSetLazyPort(int32 on);

// The clip of the current window port (engine coordinates). WSetClipRect
// sets the window's clip rect (null: none) and saves the old one in the
// state when given; WLimitClip narrows the clip to the rect; WRestoreClip
// puts a saved clip back.
void WSetClipRect(const Rect *rect, WClipState *state);
void WLimitClip(const Rect *rect, WClipState *state);
void WRestoreClip(const WClipState *state);
void WGetClipState(WClipState *state);
void WGetClipRect(Rect *rect);
// The port's clip becomes the region: its bounds, a copy of it, and, on
// the device, the region mapped to device coordinates.
void WSetClipRgn(Region region);
// The port's clip becomes the window's visible region: its content, cut
// by its clip rect when one is set.
void WClipToWindow(WindHandle window);
// Selects the engine palette into the device context (as a background
// palette when asked and the engine's last realization was one) and
// realizes it; answers the entries that changed in the system palette.
int32 WRealizePalette(uintptr_t dc, int32 background);
// 0 when nothing of the rect (engine coordinates) can be seen in the port.
int32 WNeedsDraw(const Rect *rect);
