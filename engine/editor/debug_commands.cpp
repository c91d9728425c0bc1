/*
 * Flips the renderer's wireframe mode, then invalidates every window.
 */
#include "editor/debug_commands.h"

#include "draw/render/render.h"
#include "zr/window_ops.h"

void ToggleWireframeCommand(void) {
  RMToggleWireframe();
  WInvalRect(kEveryWindow, nullptr);
}
