// Least form of off-screen drawing until it is built: the shared pixmap is
// never made, so it is never released.
#include "draw/images/image_manager_steps.h"

void IReleaseOffscreenPixmap(void) {}
