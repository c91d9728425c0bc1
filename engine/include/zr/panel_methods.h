// What panel drawing asks of the object methods and control data of
// panel objects: control images, where a value lies, range checks,
// selections, the cells of an array and the object being drawn. Several
// are least forms until the controls they belong to are built; each says
// what it answers meanwhile.
#pragma once

#include "zr/images.h"
#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// ---------------------------------------------------------------------
// Control images. A live image tag of a decoration names either a built-in
// control image (high 16 bits the negated control-image index, low 16
// bits its image, 0 while that image is not made) or a custom picture
// (0x10000 | the image).

// The image stored for a control-image index: 9 to 688 the procedural
// pictures, 2000 to 2099 the pieces of the panel pixmap, 7000 to 7127 the
// icon families, 8000 to 8999 the recorded pictures of those ids in the
// engine's resource chain (loaded on first use). 0 for index 0, for an
// image not made and, after an internal warning, for any other index.
ImageID CtrlImageFromIndex(int32 index);
// The control-image word of an index (1 to 8 stand for 2000 to 2007,
// 1000 to 1999 for 8000 to 8999); 0 for index 0. A procedural picture
// that keeps data of its own is handed out as a fresh copy, which the
// caller releases.
ImageID GetCtrlImage(int32 index);
// 1 when the word was made from the index.
int32 IsSameCtrlImage(ImageID word, int32 index);
// 1 when the image is a procedural picture that asks for a copy of its
// own (asked for the VI version value, 0 the current one).
int32 ProcImageWantsCopy(ImageID image, int32 value);
// The image a tag draws, 0 for none (a built-in image that does not exist
// yet, a stored custom tag not resolved, an image no longer in the table).
// A stored built-in tag draws its control image's shared image, unless the
// picture keeps data of its own, which only resolving the tag gives it.
ImageID ImageOfTag(int32 tag);

// ---------------------------------------------------------------------
// Values

// The data of element n of a cluster value: *type (the cluster's
// descriptor) becomes element n's. A descriptor that is not a cluster
// leaves both unchanged; n outside the cluster gives null (reported).
UPtr ElemDataPtr(const TypeDesc **type, UPtr data, int32 n);
// The same for the value of a cluster control, whose type is its type ID's
// descriptor: null for no data or no type; the element's type through
// elementType (may be null).
UPtr ElemDataPtr(ObjHeap heap, int32 cluster, UPtr clusterData, int32 index, const TypeDesc **elementType);
// Runs the range check of the control's value: 1 when out of range. No
// control checks a range yet: 0.
int32 CheckObjRange(ObjHeap heap, int32 object);

// ---------------------------------------------------------------------
// Selections and array cells

// Whether the object is in the panel's selection list. The run-time
// engine selects nothing: 0.
Bool32 IsObjSelected(ObjHeap heap, int32 object);
// Moves the array's element object through every visible cell, row by
// row from the cell after its current one, ending where it started, and
// calls back in each with the cell's data (null beyond the array's size,
// or without array data). Unless forced, nothing when the array needs no
// drawing. arrayData points at the array value's handle.
typedef void (*ArrayCellProc)(ObjHeap heap, int32 element, const void *cellData, void *record);
void ForEachVisibleArrayElem(ObjHeap heap, int32 array, const void *arrayData, ArrayCellProc callback, int32 force,
                             void *record);
// Moves the array's element object to the cell (undo not recorded) and
// makes it the current cell.
void MoveArrayElemToCell(ObjHeap heap, int32 array, int32 row, int32 column);
// 1 while ForEachVisibleArrayElem walks the cells.
extern int32 gDrawingArrayElements;
// Walks refused because a cell of the grid lies outside panel coordinates
// or the element's cell outside the grid (a damaged or hostile heap).
extern int32 gArrayWalksRefused;

// The object and the data being drawn, for procedural pictures: each
// exchange answers the pair before through the outs and, with set, makes
// the given one current.
void SwapDrawObj(ObjHeap heap, int32 object, ObjHeap *heapOut, int32 *objectOut, int32 set);
void SwapDrawData(const void *data, const void **oldOut, int32 set);

// The remote-panel status banner redrawn over the object (null: the whole
// panel). No remote panel shows a banner yet: nothing is drawn.
void FPDrawStatusBanner(ObjHeap heap, const int32 *object);

// Adds a decoration showing an animated picture to the animation list.
// Animation runs on a timer not built yet: nothing is listed.
void ALAddAnimationToList(ObjHeap heap, int32 object);
