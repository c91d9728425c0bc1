// The engine's regions and the mapping between engine coordinates and the
// device coordinates of the current port (engine coordinates minus the
// port's origin). A region is kept in engine coordinates; whoever makes one
// (DRectRgn, DRoundRectRgn, DOvalRgn, DMapRegionToOS, DMapRegionToZR) owns
// it and frees it with DDestroyRgn. A null argument is reported as a bad
// parameter and the call does nothing, or answers the neutral value named
// beside it. Main thread only.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

typedef uintptr_t Region;

// Region operations of DCombineRgn; every other value is the exclusive or.
enum : int32 { kRgnSect = 0, kRgnCopy = 1, kRgnDiff = 2, kRgnUnion = 3, kRgnXor = 4 };

// New regions; a null rect gives an empty region.
ZR_EXPORT Region DRectRgn(const Rect *rect);
ZR_EXPORT Region DRoundRectRgn(const Rect *rect, int32 ovalWidth, int32 ovalHeight);
ZR_EXPORT Region DOvalRgn(const Rect *rect);  // the ellipse inscribed in the rect
ZR_EXPORT void DSetRectRgn(Region region, const Rect *rect);
ZR_EXPORT void DSetEmptyRgn(Region region);
ZR_EXPORT void DDestroyRgn(Region region);  // a failed deletion is fatal

// Questions; a null region answers 0 (DEmptyRgn: fatal).
ZR_EXPORT int32 DPtInRgn(Point point, Region region);
// 1 unless rect and region share no pixel.
ZR_EXPORT int32 DRectInRgn(const Rect *rect, Region region);
ZR_EXPORT int32 DEmptyRgn(Region region);
ZR_EXPORT void DGetRgnBox(Region region, Rect *box);

// dest = a op b; kRgnCopy ignores b.
ZR_EXPORT void DCombineRgn(Region dest, Region a, Region b, int32 op);
ZR_EXPORT void DOffsetRgn(Region region, int32 dh, int32 dv);
// Leaves the region as it is.
ZR_EXPORT void DInsetRgn(Region region, int32 dh, int32 dv);

// Drawn in the port with the current pen's brush (recorded while the port
// records a picture; nothing with the transparent pen): the frame is the
// pen's size wide and high.
ZR_EXPORT void DFrameRgn(Region region);
ZR_EXPORT void DPaintRgn(Region region);

// Mapping by the current port's origin. Rect sides are clamped to
// -32768..32767; point coordinates are cut to 16 bits and come back as a
// packed point (h in the high half, v in the low half). A mapped region
// is a new one.
ZR_EXPORT Rect DMapRectToOS(const Rect *rect);
ZR_EXPORT Rect DMapRectToZR(const Rect *rect);
ZR_EXPORT int32 DMapPtToOS(const Point *point);
ZR_EXPORT int32 DMapPtToZR(const Point *point);
ZR_EXPORT int32 DMapPtCoordsToOS(int32 h, int32 v);
ZR_EXPORT int32 DMapPtCoordsToZR(int32 h, int32 v);
ZR_EXPORT Region DMapRegionToOS(Region region);
ZR_EXPORT Region DMapRegionToZR(Region region);
