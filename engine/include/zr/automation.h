// The engine's own automation server.
#pragma once

#include "zr/types.h"

[[nodiscard]] MgErr AutoServerRegister(void);
[[nodiscard]] MgErr AutoServerUnregister(void);
