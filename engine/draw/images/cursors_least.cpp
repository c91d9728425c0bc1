// Least form of the image manager's cursors until cursor images are
// built: the window system loads the system's cursors when they are
// shown, and no named cursors are made.
#include "draw/images/image_manager_steps.h"

void IInitBuiltInCursors(void) {}
void IReleaseNamedCursors(void) {}
