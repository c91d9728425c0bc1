// The cache of rendered parts: 50 entries of {key, pixels}, filled in
// turn. A key that differs from the last stored one only in its colours is
// refused until the same new colour has been asked for four times running,
// which keeps colour animations from flushing the cache.
#pragma once

#include "zr/types.h"

struct RMCacheKey {
  int32 width, height;     // rendered, margins included
  int32 offsetX, offsetY;  // the model's image in the buffer
  int32 boundsWidth, boundsHeight;
  int32 drawTop, drawLeft, drawBottom, drawRight;  // relative to the bounds
  uInt32 diffuse, specular, ambient;
  uInt32 alpha, shininess, model;
  float matrix[16];
  int32 mode;
  uInt32 flags;
  uInt32 shadowOffset;
  uInt32 polygonMode;
};

// The pixels cached for the key (width x height x 4 bytes), or null. A hit
// test matches without the colours, alpha and shininess.
const uInt8 *RMCacheFind(const RMCacheKey &key, bool hitTest);
// Keeps a copy of the pixels for the key (unless refused, or out of
// memory: reported).
void RMCacheStore(const RMCacheKey &key, const uInt8 *pixels);
// Frees every entry: the bytes freed.
int32 RMCacheRelease(void);
