// The VI notifications about a subVI's panel around a call: sub-code 1
// opens it when the call starts, 2 closes it after the call (or asks 45 to
// close it once a nested loop is gone), 45 closes it later.
#pragma once

#include "zr/events.h"

// The sub-code of a later close, which the close after the call posts.
constexpr int32 kSubClosePanelLater = 45;

// The VI a VI notification is about: its first object.
struct VI;
inline VI *NotifiedVI(const WEventRec *event) { return static_cast<VI *>(event->GetPtr(kVIEventObject)); }

void OpenSubVIPanel(WEventRec *event);
void CloseSubVIPanelAfterCall(WEventRec *event);
void ClosePanelLater(WEventRec *event);
