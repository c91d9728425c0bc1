// Least forms of the MNG object's frame and stream services until the
// object reads streams: no stream is read or written, so no frame is ever
// pending and an 'MNGI' resource makes no image.
#include "draw/images/mng_frames.h"
#include "draw/images/resource_image_forms.h"


bool IMNGFrameDue(const MNGImageObj &, uInt32) { return false; }
uInt32 IMNGTimeToNextFrame(const MNGImageObj &, uInt32) { return kNoFramePending; }
uInt32 IMNGFrameDelay(const MNGImageObj &) { return kNoFramePending; }
void IMNGRestart(MNGImageObj &) {}

MNGImageObj *IMakeMNGFromData(UHandle) { return nullptr; }
MgErr ISaveMNGToHandle(const MNGImageObj *, UHandle *out) {
  *out = nullptr;
  return kErrGeneric;
}
