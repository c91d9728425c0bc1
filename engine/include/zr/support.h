// Support start-up: shared constants, system colours and version texts.
#pragma once

#include "zr/types.h"

MgErr SupportInit(void);
void SupportFini(void);
