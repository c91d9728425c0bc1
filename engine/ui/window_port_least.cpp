// The least form of the window port: which window drawing goes to. Each
// setup raises the window's setup depth, so that its record is not freed
// while drawing is under way, and its restore lowers it again.
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/window_port.h"

namespace {
WindHandle gPortWindow;
}  // namespace

void WSetup(WindHandle window, WSetupRec *record) {
  record->restore = gPortWindow;
  if (window) WChangeSetupDepth(window, 1);
  gPortWindow = window;
}

void WRestore(WSetupRec *record) {
  if (gPortWindow && WChangeSetupDepth(gPortWindow, -1) < 0) DWarn("setup depth below 0");
  gPortWindow = record->restore;
}

WindHandle WCurrentPortWindow(void) { return gPortWindow; }

// Subpanel children are not set up for drawing yet: none is ever current.
WindHandle WCurrentSubpanelWindow(void) { return 0; }
