// The engine's own automation server.
#pragma once

#include "zr/types.h"

MgErr AutoServerRegister(void);
MgErr AutoServerUnregister(void);
