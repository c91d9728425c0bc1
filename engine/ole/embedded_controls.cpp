// Embedded ActiveX controls of engine windows. None can be embedded on
// this platform (there is no component system to host them), so a window
// never has controls to detach, attach or hand messages to.
#include "zr/automation.h"

bool EmbedReplayPending(int32) { return false; }

void EmbedDetachControls(int32) {}

void EmbedAttachControls(int32) {}

void EmbedMoveControls(int32, int32, int32) {}

void EmbedClipControls(int32) {}
