// The VI notifications about a subVI's panel around a call: sub-code 1
// opens it when the call starts, 2 closes it after the call (or asks 45 to
// close it once a nested loop is gone), 45 closes it later.
#pragma once

#include "zr/events.h"

void OpenSubVIPanel(WEventRec *event);
void CloseSubVIPanelAfterCall(WEventRec *event);
void ClosePanelLater(WEventRec *event);
