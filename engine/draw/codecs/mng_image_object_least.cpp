// Least form of the MNG image object: no stream is read yet.
#include "draw/codecs/mng_image_object.h"

MgErr MNGImageObj::CopyFrom(const MNGImageObj &other) {
  hasAlpha = other.hasAlpha;
  return kErrNone;
}

void MNGImageObj::GetRect(Rect *out) const { *out = Rect{0, 0, 0, 0}; }
