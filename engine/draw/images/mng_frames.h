// What the image manager asks of an MNG image object about its frames.
#pragma once

#include "zr/types.h"

class MNGImageObj;

// No frame pending: the answer of the timing questions.
constexpr uInt32 kNoFramePending = 0x7FFFFFFF;

// Whether the next frame is due at now (milliseconds).
bool IMNGFrameDue(const MNGImageObj &object, uInt32 now);
// Milliseconds until the next frame, 0x7FFFFFFF when none is pending.
uInt32 IMNGTimeToNextFrame(const MNGImageObj &object, uInt32 now);
// The current frame's delay, 0x7FFFFFFF when none is pending.
uInt32 IMNGFrameDelay(const MNGImageObj &object);
// Restarts an animation that is displaying from its first frame.
void IMNGRestart(MNGImageObj &object);
