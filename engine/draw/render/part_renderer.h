// The 3-D part renderer: draws a model of part_models.h into a rectangle
// of the current port (or answers a hit test, or whether the part is
// translucent). Rendering happens off screen through OSMesa; the pixels
// are stretched, tiled, bordered, dithered as asked, composed over the
// port and written through the 3-D pixel exchange. Renderings are cached.
// Main thread only.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

enum : uInt32 {
  kRMTranslucent = 0x1,
  kRMNeedsMask = 0x2,
  kRMSoftware = 0x4,
  kRMAlphaBlend = 0x8,
  kRMMaskBlit = 0x10,
  kRMQueryTranslucent = 0x100,
  kRMTurned = 0x200,
  kRMBlendBorder = 0x10000,
  kRMNoCache = 0x20000,
  kRMStretch = 0x40000,
  kRMTile = 0x100000,
  kRMBlackBorder = 0x400000,
};
enum : int16 { kRMNormalMode = 0, kRMShadowMode = 0x4000, kRMEmbossMode = -0x8000 };

struct RMPartRequest {
  Rect drawRect;                      // the area to draw now
  Rect bounds;                        // the part's whole rectangle
  uInt32 diffuse, specular, ambient;  // 0x00RRGGBB
  uInt8 alpha;
  uInt8 shininess;  // 0: 128
  uInt32 model;
  const float *matrix;  // 16 floats, column-major, or null
  int16 mode;
  uInt32 flags;
  uInt8 shadowOffset;     // along the light, in 255ths
  const Point *hitPoint;  // {v, h}, or null
  int16 width, height;    // set to the size of bounds
};

// Drawing: 1, 0 when nothing could be drawn. Hit test: 1 hit, 2 hit in
// shadow mode, 0 miss. Query: 1 translucent, 0 opaque.
int32 RMRenderPart(RMPartRequest *request);
// Releases every cached rendering: the bytes freed (0 while a render is
// under way).
int32 RMCacheFlush(void);
// The light's direction flattened onto z = 0 and moved by shadowOffset /
// 255: the column-major matrix.
void RMShadowMatrix(uInt8 shadowOffset, float out[16]);
