// The system beep that tells the user an entry was refused.
#pragma once

#include "zr/types.h"

// Sounds the beep. The engine has no sound output yet, so beeps are only
// counted, which lets their callers be checked.
void WBeep(void);
int32 WBeepCount(void);
