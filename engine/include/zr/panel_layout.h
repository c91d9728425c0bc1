// Moving panel objects: the Offset methods (slot 15) of the panel classes.
// A distance is packed as a point: vertical in the low 16 bits, horizontal
// in the high 16 bits, both signed.
#pragma once

#include "zr/geometry.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"

// The bounds the last moved object had before it moved.
extern Rect gOldBounds;

int32 GrouperOffset(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 SupCOffset(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOOffset(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 CosmeticOffset(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 LabelOffset(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
