// Debugging commands of the VI window.
#pragma once

// Switches the 3-D renderer between filled and wireframe parts and has
// every window drawn again.
void ToggleWireframeCommand(void);
