// The tags of VIs and of their panel objects: named values, each with a
// 32-bit flag word and a value held in a variant (none when null). A VI
// keeps its own tag list and a registry of the tags of its panel objects,
// keyed by heap and object; both are made on first use and freed with the
// VI. Tags are read from the VI's file ('VITS' for the VI, 'FPTS' for the
// panel objects) and never written back.
#pragma once

#include "zr/flatten.h"
#include "zr/lists.h"
#include "zr/objheap.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/types.h"

struct VI;
struct ZrVariant;

// One tag. The record owns its name (a DS long string, never empty) and
// its value.
struct VITagRecord {
  LStrHandle name;
  int32 flags;
  ZrVariant *value;
};

// A list of tags in the order their names were first set; names are
// unique, compared byte for byte.
class VITagList {
 public:
  VITagList() = default;
  ~VITagList();
  VITagList(const VITagList &) = delete;
  VITagList &operator=(const VITagList &) = delete;
  PtrList<VITagRecord *> records;
};

// The tags of one panel object.
struct ObjTagEntry {
  ObjHeap heap;
  int32 object;
  VITagList tags;
};

// The panel-object registry of one VI.
class ObjTags {
 public:
  ObjTags() = default;
  ~ObjTags();
  ObjTags(const ObjTags &) = delete;
  ObjTags &operator=(const ObjTags &) = delete;
  PtrList<ObjTagEntry *> entries;
};

// Flag word of the tags read from a VI's file.
constexpr int32 kVITagLoadedFlags = 1;

// ---------------------------------------------------------------------
// Tag lists. A null or empty name is error 1.

// The index of the tag (-1 when absent); *record (when given) receives it.
int32 VITagListFind(const VITagList *list, const LStr *name, VITagRecord **record);
// Sets the tag: a new name is appended with a copy of the name, the flag
// word (0 without one) and a copy of value; an existing one keeps its
// place, takes a copy of value and the flag word when one is given. The
// value it held goes to *previous when asked for, else is released. 0;
// 1 for a bad name; 2 without memory (the list unchanged).
[[nodiscard]] MgErr VITagListSet(VITagList *list, const LStr *name, const int32 *flags, const ZrVariant *value,
                                 ZrVariant **previous);
// *value is emptied, then receives a copy of the tag's value (the
// caller's); *found tells whether the tag exists.
[[nodiscard]] MgErr VITagListGet(const VITagList *list, const LStr *name, Bool32 *found, int32 *flags,
                                 ZrVariant **value);
// Frees every tag: the number freed.
int32 VITagListClear(VITagList *list);
// Sets every tag of source in destination: 0, or 2 without memory.
[[nodiscard]] MgErr VITagListCopyInto(const VITagList *source, VITagList *destination);
// Reads a stored tag list {i32 count, per tag: name, (older VIs: a
// reserved word), flattened variant} and sets each tag with flags. Tags
// read before an error stay. 0, the reader's error, or 1 for a count
// that cannot be one.
[[nodiscard]] MgErr VITagListRead(VITagList *list, ZRDataReader *reader, int32 flags);

// Reads the tag list stored as 'VITS' id of the file by an engine of
// version: 0 (also without the resource), the resource manager's or the
// reader's error.
[[nodiscard]] MgErr VITagListReadResource(VITagList *list, ResRefnum file, int32 id, uInt32 version);

// ---------------------------------------------------------------------
// The panel-object registry

// The object's tags, null when it has none.
VITagList *ObjTagsOf(const ObjTags *registry, ObjHeap heap, int32 object);
// As VITagListGet; an object without tags gives found 0 and 0.
[[nodiscard]] MgErr ObjTagGet(const ObjTags *registry, ObjHeap heap, int32 object, const LStr *name, Bool32 *found,
                              int32 *flags, ZrVariant **value);
// Frees the object's entry with its tags.
void ObjTagsRemoveObject(ObjTags *registry, ObjHeap heap, int32 object);
// Frees the entries of every object of the heap.
void ObjTagsRemoveHeap(ObjTags *registry, ObjHeap heap);
// Copies the source object's tags to the destination object of the VI
// that owns destHeap (its registry made when missing): 0 (also when the
// source has none or the heap has no VI), 2 without memory.
[[nodiscard]] MgErr ObjTagsCopyObject(const ObjTags *registry, ObjHeap heap, int32 object, ObjHeap destHeap,
                                      int32 destObject);
// Frees every entry: the number of tags freed.
int32 ObjTagsClear(ObjTags *registry);
// Reads a stored panel-tag stream {(older VIs: a reserved word), i32
// count, per object: i32 offset, (older VIs: 4 reserved bytes), its tag
// list} into the entries of the heap's objects. 0, the reader's error, or
// 1 for a count that cannot be one.
[[nodiscard]] MgErr ObjTagsRead(ObjTags *registry, ObjHeap heap, ZRDataReader *reader, int32 flags);

// ---------------------------------------------------------------------
// A VI's stores

// Reads 'FPTS' (the VI's id) of the file into the registry of the VI that
// owns the panel heap: 0 (also without the resource), or the error.
[[nodiscard]] MgErr VITagsReadPanelTags(ObjHeap heap, ResRefnum file, int32 id);
// The tags stored in the VI file at path ('VITS' 0), without loading the
// VI: the file is opened read-only, in a folder or a VI library. 0 with a
// new list (empty without tags) in *tags, the caller's; 1059 for a file
// that is not a VI, or the opener's or reader's error.
[[nodiscard]] MgErr ReadVIFileTags(Path path, VITagList **tags);
