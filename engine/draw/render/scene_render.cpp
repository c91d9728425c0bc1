#include "draw/render/render_internal.h"
void RMFreeSceneBuffer(void) {}
