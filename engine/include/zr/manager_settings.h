// The numbered manager settings read and written through GetManagerLong,
// with the questions about the engine it answers by number.
#pragma once

#include "zr/types.h"

// Selectors: 1 the launcher's instance, 2 / 3 / 4 the app, system and
// dialog font indices, 5 the number the network layer keeps for the
// connection named by *value, 6 the calling thread's index in the thread
// table (53 with 0 for a thread the engine did not make), 8, 9 and 19 set
// settings 8, 9 and 19, 10 nothing, 11 / 12, 14 / 16 and 15 / 17 set / get
// settings 11, 14 and 15. 0, or 1 for any other selector and for a null
// value; selector 5 answers the network layer's result.
ZR_EXPORT MgErr GetManagerLong(int32 *value, int32 selector);
// Setting 8, 9, 11, 14, 15 or 19 (0 until set; 0 for any other number).
// Tip strips are shown only while setting 9 is nonzero.
int32 ManagerSetting(int32 number);
