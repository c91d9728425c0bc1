// The engine's own automation server.
#pragma once

#include "zr/types.h"

[[nodiscard]] MgErr AutoServerRegister(void);
[[nodiscard]] MgErr AutoServerUnregister(void);

// Automation event sinks. There is no automation system on this platform:
// registering or unregistering an event with a sink answers 53, and no
// value is a live automation refnum.
[[nodiscard]] MgErr AutomationEventSinkRegister(int32 reg, void *objectData, void *automationObject, uInt32 type,
                                                int32 level, int32 zero, const int32 callbackWords[4]);
Bool32 IsAutomationRefnum(uInt32 refnum);
