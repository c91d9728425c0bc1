// The engine's own automation server.
#pragma once

#include "zr/types.h"

namespace platform {
struct MSG;
}

[[nodiscard]] MgErr AutoServerRegister(void);
[[nodiscard]] MgErr AutoServerUnregister(void);

// Automation event sinks. There is no automation system on this platform:
// registering or unregistering an event with a sink answers 53, and no
// value is a live automation refnum.
[[nodiscard]] MgErr AutomationEventSinkRegister(int32 reg, void *objectData, void *automationObject, uInt32 type,
                                                int32 level, int32 zero, const int32 callbackWords[4]);
Bool32 IsAutomationRefnum(uInt32 refnum);

// Offered every message that the engine's message loops take, before they
// dispatch it: true when it was one of the automation layer's thread
// messages, which it has then handled.
bool OleAutoHandleThreadMsg(const platform::MSG *msg);

// Embedded ActiveX controls of engine windows. No control can be embedded
// on this platform, so nothing is ever pending or attached: the document
// window procedure's replay offer is never taken, and detaching and
// attaching find nothing to move.
bool EmbedReplayPending(int32 force);
void EmbedDetachControls(int32 window);
void EmbedAttachControls(int32 window);
void EmbedMoveControls(int32 window, int32 h, int32 v);
void EmbedClipControls(int32 window);
