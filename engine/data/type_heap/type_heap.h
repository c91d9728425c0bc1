// The type heap and the type-ID tables, and the engine's constant built-in
// descriptors.
//
// The type heap is one engine-wide object heap ('DTHP') that stores each
// distinct descriptor once, as a "TypeDescriptor" object, in a list sorted
// by size and then bytes (entry 0 is the void descriptor). Every VI has an
// instrument type record there whose current type list maps the VI's type
// IDs (list index + 1) to descriptor offsets, 0 for a free ID. A VI's IDs
// are always reached through its front-panel heap, whose root names the VI.
// The built-in descriptors are numbered, with those of the event data
// records of user-interface events beside them.
//
// Main thread only, without a lock: registering, loading, clearing and
// collecting may move the type heap, so a TD pointer is good only until the
// next call that allocates there; offsets and IDs are the stable names.
#pragma once

#include "zr/objheap.h"
#include "zr/resources.h"
#include "zr/type_desc.h"

typedef int32 TypeID;

// Start-up and shut-down of the engine: the heap with its two lists and
// the void descriptor (0, or 2; 0 at once while it is up), and its
// disposal.
[[nodiscard]] MgErr InitTypeManager(void);
void DisposeTypeManager(void);
// The type heap; NULL outside start-up and shut-down.
ObjHeap TheTypeHeap(void);

// Instrument type records.
[[nodiscard]] MgErr RegisterVI(VI *vi);
Bool32 HasInstrTypeRec(VI *vi);
// 0, or 42 for a VI without a record. Descriptors stay until collected.
MgErr DisposeInstrTypeRec(VI *vi);
// The record's offset through the VI's cached index; 0 when there is none
// (with check, also when the record at that index is another VI's).
int32 FindInstrTypeRec(VI *vi, Bool32 check);
void RenumberInstrTypeRecs(void);
// Replaces the VI's current type list by the one its 'DTHP' resource
// stores: 0; the resource error (list unchanged); 29 for a stored heap
// that is not a sound type list; 2 when memory runs out.
[[nodiscard]] MgErr LoadVITypes(VI *vi, int32 rsrcId, ResRefnum file);

// Type IDs of the VI named by a front-panel heap, at a backup depth (0 is
// the current list). The entry's address is good until the heap moves.
int32 *FindTypeIDEntry(ObjHeap fpHeap, TypeID id, int32 depth);
int32 TypeIDToTDOffset(ObjHeap fpHeap, TypeID id, int32 depth);
TypeDesc *FindTypeIDTD(ObjHeap fpHeap, TypeID id, int32 depth);
// Writes the descriptor of an ID in use into *slot and returns slot; any
// other ID is a fault of the engine's own code (DAbort).
TypeDesc **TypeIDToTD(TypeDesc **slot, ObjHeap fpHeap, TypeID id);
// A type ID for a stored descriptor: the highest free ID, else a new one.
// 0, 42 for a VI without a record or list, or the list's insert error.
[[nodiscard]] MgErr RegisterTypeID(VI *vi, int32 tdOffset, TypeID *id);
// A new ID in dst's VI naming the descriptor of src's ID (void for 0); 0
// when registration failed.
TypeID TypeIDTransfer(ObjHeap dstFpHeap, ObjHeap srcFpHeap, TypeID id);
// Frees the ID for reuse; it must be in use (else DAbort).
void ClearTypeID(ObjHeap fpHeap, TypeID id);
// Points an ID in use at the stored copy of td (NULL: 0): 0, or 2.
[[nodiscard]] MgErr SetTypeIDTD(ObjHeap fpHeap, TypeID id, const TypeDesc *td);
// As SetTypeIDTD for the bytes of a type object the caller made; when an
// equal descriptor was stored already, that object is disposed.
[[nodiscard]] MgErr SetTypeIDTypeObject(ObjHeap fpHeap, TypeID id, int32 typeObject);

// Type objects and interning.
// A "TypeDescriptor" object of size bytes; 0 for a size below 0 or above
// 65535, or without memory.
[[nodiscard]] int32 NewTypeObject(int32 size);
void DisposeTypeObject(int32 typeObject);
// The offset of the stored descriptor equal to td (which may lie anywhere,
// also inside the type heap, and is never written), storing a copy with
// its pad bytes cleared when there is none; *found tells whether one was
// stored already. 0 without memory.
int32 FindOrAddTD(const TypeDesc *td, Bool32 *found);
int32 InternTD(const TypeDesc *td);
// Frees every descriptor no VI's type list names (not while a scratch
// reservation is active on the type heap).
void CollectTypeHeapGarbage(void);
// The internal debug switch "Agressive Type GC" (off unless set): the
// dispatchers of Adopt and DisplayVal then collect before and after every
// call.
bool AgressiveTypeGC(void);
void SetAgressiveTypeGC(bool on);

// Clears the pad bytes that follow even-length names and strings in the
// descriptor and all nested ones, so that equal types are equal bytes; 1
// when a byte changed. A name that does not end where its descriptor ends
// is reported and left as it is.
int32 SetPadBytesToNULL(TypeDesc *td);

constexpr int32 kBuiltinTDCount = 495;
constexpr int32 kEventDataTDCount = 20;

// Well-known numbers: 0 void and 1-14 the numeric scalars (number = type
// code), then the common types.
enum : int32 {
  kBuiltinVoid = 0,
  kBuiltinString = 15,
  kBuiltinRefnum = 39,  // the default refnum: kind 0, nothing after the kind
  kBuiltinBoolean = 16,
  kBuiltinPath = 31,
  kBuiltinErrorCluster = 62,
  kBuiltinVariant = 279,
  kBuiltinDBLWaveform = 298,
  kBuiltinDBLWaveformArray = 366,
  kBuiltinTimestamp = 378,
};

// The descriptor with that number; NULL for the unused numbers and for
// numbers outside the table. Constant: never modified or freed.
const TypeDesc *BuiltinTD(int32 n);
const TypeDesc *EventDataTD(int32 n);

// A new type ID of the front-panel heap's VI naming (the stored copy of)
// the descriptor, or 0 when memory runs out.
TypeID NewTypeIDForTD(ObjHeap fpHeap, const TypeDesc *td);
TypeID TypeIDOfStdTD(ObjHeap fpHeap, int32 n);

// ---------------------------------------------------------------------
// Shared by the type manager's files.
namespace typeheap {
constexpr int32 kClassList = 7;
constexpr int32 kClassInstrTypeRecord = 130;
constexpr int32 kClassTypeDescriptor = 131;
// InstrumentTypeRecord words: owner VI, list of type lists, current list.
constexpr int32 kRecOwner = 0;
constexpr int32 kRecTypeListList = 4;
constexpr int32 kRecTypeList = 8;
constexpr int32 kRecSize = 12;

inline uInt8 *At(ObjHeap heap, int32 offset) { return reinterpret_cast<uInt8 *>(*heap) + offset; }
inline int32 &WordOf(ObjHeap heap, int32 offset) { return *reinterpret_cast<int32 *>(At(heap, offset)); }
// A word of the type heap's root record (kHdrExt*).
inline int32 &RootWord(int32 field) { return WordOf(TheTypeHeap(), (*TheTypeHeap())->root + field); }
// Lists: {i32 count; entries}.
inline int32 ListCount(ObjHeap heap, int32 list) { return WordOf(heap, list); }
inline int32 &ListEntry(ObjHeap heap, int32 list, int32 index) { return WordOf(heap, list + 4 + 4 * index); }
// A descriptor's length: its size word, but for a top-level cluster past
// 0xFFFF bytes, whose saturated size word is read up to its last element.
int32 StoredTDSize(const TypeDesc *td);
}  // namespace typeheap
