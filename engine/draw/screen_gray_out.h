// How gray-out dims a rectangle, chosen from the configuration on the
// first gray-out after the drawing manager starts.
#pragma once

// Forgets the choice, so that the next gray-out reads the configuration
// again; the drawing manager's shutdown calls it.
void DForgetGrayOutMethod(void);
