// The engine's regions and the mapping between engine coordinates and the
// device coordinates of the current port (engine coordinates minus the
// port's origin). A region is kept in engine coordinates; whoever makes one
// owns it and frees it with DDestroyRgn.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

typedef uintptr_t Region;

// Region operations of DCombineRgn.
enum : int32 { kRgnSect = 0, kRgnCopy = 1, kRgnDiff = 2, kRgnUnion = 3, kRgnXor = 4 };

Region DRectRgn(const Rect *rect);
void DSetRectRgn(Region region, const Rect *rect);
void DSetEmptyRgn(Region region);
void DDestroyRgn(Region region);
int32 DPtInRgn(Point point, Region region);
int32 DRectInRgn(const Rect *rect, Region region);
int32 DEmptyRgn(Region region);
void DCombineRgn(Region dest, Region a, Region b, int32 op);
void DOffsetRgn(Region region, int32 dh, int32 dv);
void DGetRgnBox(Region region, Rect *box);

// Mapping by the current port's origin.
Rect DMapRectToOS(const Rect *rect);
Rect DMapRectToZR(const Rect *rect);
Region DMapRegionToOS(Region region);
Region DMapRegionToZR(Region region);
