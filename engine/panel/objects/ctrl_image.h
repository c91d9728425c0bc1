// Control images: the pictures of decorations and controls, named in a
// stored object by an image tag. Least form: the image of a loaded object
// is its tag, kept as stored, and releasing it frees nothing.
#pragma once

#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/objheap.h"
#include "zr/resources.h"
#include "zr/types.h"

// Resolves *imageTag (read from file, for an object of bounds rect saved
// by engine version) into an image in place: 0.
[[nodiscard]] MgErr LoadCtrlImage(ResRefnum file, int32 *imageTag, const Rect *rect, uInt32 version);
// Releases an image that LoadCtrlImage or ZRCopyImage gave: a custom
// picture's reference, or a built-in picture's private copy (a procedural
// picture that keeps data of its own); a shared built-in image stays.
void ZRDisposeImage(int32 image);
// Gives a copied object its own reference to the image of *imageTag: one
// more reference of a custom picture; a procedural built-in picture that
// keeps data of its own is duplicated into *imageTag (same high half).
// 0, or 1 (reported) for a custom tag not in the table, a tag whose high
// half is 0, or a copy that cannot be made (the tag is then unchanged).
[[nodiscard]] int32 ZRCopyImage(int32 *imageTag);
// What a stored tag means without being resolved: a built-in control image
// named by its high half (the low half of a stored tag names no image of
// this engine, so it is cleared); 0 for a custom picture, whose resource
// only the object's own Load reads, and for an invalid tag (high half 0).
// A live tag is told from a stored one by where it is, not by its value:
// the stored tag of resource id 1 has the live custom form.
int32 StoredImageTag(int32 stored);
// Gives an object that loads nothing (it has no load id) the stored
// meaning of each of its picture tags (StoredImageTag), so that no tag of
// it is taken for a live one when it is drawn or unloaded.
void ForgetStoredPictureTags(ObjHeap heap, int32 object);

// The custom picture table: a relocatable handle of 6-byte entries
// {i16 resource id, i16 reference count, i16 image}, null while it holds
// none; emptied at start-up (CustomPictsPermAlloc 1) and freed at
// shutdown (0).
extern UHandle gCustomPicts;
void CustomPictsPermAlloc(int32 start);
// Registers a freshly loaded image (*tag, its high half 0) under the
// resource id: one more reference when the table has the image, else a new
// entry and *tag gets 0x10000. A tag 0 or built-in is left alone: 0, or
// the error of growing the table.
[[nodiscard]] MgErr AddCustomPict(int32 *tag, int32 resourceId);
// Resolves a stored custom tag (its high half the resource id) into a live
// one read from the file, or shared with an object of the same load that
// read it: 0, or the error of the last reading attempt (the tag is then
// built-in image 41) or of the table (the tag is then 0).
[[nodiscard]] MgErr LoadCustomCtrlImage(ResRefnum file, int32 *tag);
// Drops a live custom tag's reference, releasing the image with the last:
// 0, or 1 (reported) when the tag is not in the table.
int32 DisposeCustomCtrlImage(int32 tag);
// One more reference of a live custom tag's entry: 0, or 1 (reported) when
// the tag is not in the table.
int32 CopyCustomCtrlImage(int32 tag);
// The entries of the table, and the references of the entry of a live
// custom tag (0 for none).
int32 CustomPictTableCount(void);
int32 CustomPictReferences(int32 tag);
