// The image manager's questions to an MNG image object about its frames,
// and the object made from, and saved to, the bytes of an 'MNGI' resource.
#include "draw/images/mng_frames.h"

#include <new>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/resource_image_forms.h"

bool IMNGFrameDue(const MNGImageObj &object, uInt32 now) { return object.IsFrameDue(now); }

// An overdue frame is due now.
uInt32 IMNGTimeToNextFrame(const MNGImageObj &object, uInt32 now) {
  const int32 wait = object.TimeToNextFrame(now);
  return wait < 0 ? 0 : uInt32(wait);
}

uInt32 IMNGFrameDelay(const MNGImageObj &object) { return object.FrameDelay(); }

void IMNGRestart(MNGImageObj &object) {
  if (!object.IsDisplaying()) return;
  (void)object.Freeze();
  (void)object.ResetDisplay();
  (void)object.Display();
}

MNGImageObj *IMakeMNGFromData(UHandle data) {
  auto *object = new (std::nothrow) MNGImageObj;
  if (object && object->ReadHandle(data) != kErrNone) {
    delete object;
    object = nullptr;
  }
  return object;
}

MgErr ISaveMNGToHandle(MNGImageObj *object, UHandle *out) {
  *out = nullptr;
  return object ? object->SaveToHandle(out) : kErrArg;
}
