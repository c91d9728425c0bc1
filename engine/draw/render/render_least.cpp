// Least form of the 3-D part renderer's start-up and shutdown until the
// renderer is built: there are no blending services to bind and no
// context, cache or models to free.
#include "draw/images/image_manager_steps.h"

void RMInitBlending(void) {}
void RMShutdown(void) {}
