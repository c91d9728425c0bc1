// The network connection layer.
#pragma once

#include "zr/types.h"

MgErr NCInit(void);
void NCExit(void);
