// An MNG or PNG stream held in the image table (kind 18): a libmng handle
// that has read the whole stream, shared between the entries that copy
// it, with whether the image can have transparent pixels.
//
// Least form until MNG images are built: an object holds no stream, so it
// has no frame (its rect is empty) and a copy shares nothing.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

class MNGImageObj {
 public:
  // Takes over what other shows: 0.
  MgErr CopyFrom(const MNGImageObj &other);
  // The frame rectangle {0, 0, height, width}.
  void GetRect(Rect *out) const;

  int32 hasAlpha = 0;
};
