// Least form of the off-screen 3-D buffers until the transfer of rendered
// pixels is built: none are ever made, so none are freed.
#include "draw/images/image_manager_steps.h"

void IFreeMesaBuffer(void) {}
