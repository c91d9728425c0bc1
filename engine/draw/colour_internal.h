// What the colour model's files share.
#pragma once

// Whether the application palette is loaded (the default palette exists
// from then on).
bool DHasAppPalette(void);
