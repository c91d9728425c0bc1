// The window manager's forceCorrectColors setting: when on, images are
// drawn from their device-independent pixels with explicit colour tables
// instead of through the device context's text and background colours.
// Nothing in the engine turns it on; it is off.
#pragma once

bool WForceCorrectColors(void);
// Tests turn the setting on and off to exercise both drawing roads.
void WSetForceCorrectColorsForTest(bool on);
