// The window that drawing goes to: WSetup makes a window the current port
// for a piece of work and WRestore undoes that, in nested pairs.
#pragma once

#include "zr/events.h"

// Filled by WSetup, given back to WRestore; owned by the caller.
struct WSetupRec {
  WindHandle restore;  // the port window before the setup
};

// Makes the window (0: none) the current port, keeping the previous one in
// the record.
void WSetup(WindHandle window, WSetupRec *record);
void WRestore(WSetupRec *record);
// The current port window, 0 when none.
WindHandle WCurrentPortWindow(void);
// The subpanel child being set up for drawing, 0 when none.
WindHandle WCurrentSubpanelWindow(void);
