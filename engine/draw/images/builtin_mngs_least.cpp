// Least form of the built-in animations until they are built: none is
// ever loaded, so none is released.
#include "draw/images/image_manager_steps.h"

void IReleaseBuiltInMNGs(void) {}
