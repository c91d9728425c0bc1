// Object heaps: one relocatable AZ handle holding a 56-byte header and a
// chain of blocks, each used block carrying one object. Objects are named
// by their byte offset from the start of the heap, never by pointer, so a
// heap can move, be written to a VI file as one resource and be read back
// without fix-ups. On top of the heap: object lists (counted lists of
// object offsets), per-object scratch cells reserved by nesting operations,
// and the heap-level services that copy and dispose objects completely.
//
// The heap code takes no lock: a heap is used by one thread at a time, and
// the global heap list is changed on the main thread only.
#pragma once

#include "zr/types.h"

struct ObjHeapRef;
struct VI;  // the VI record

// The heap header, in machine order in memory (the stored image holds the
// same words big-endian, except `kind`, which is never swapped).
struct ObjHeapHdr {
  uInt32 flags;        // kObjHeap* bits; the upper 16 bits belong to the owner
  uInt32 kind;         // four characters in reading order: 'FPHP', 'DTHP', 'LKHP', 'NAME', 'PRHP'
  int32 root;          // offset of the root object, 0 when there is none
  ObjHeapHdr **next;   // next heap on the global list (memory only)
  int32 first;         // offset of the first block: always 56
  int32 firstCopy;     // 56 when created; kept with the image
  int32 freeHead;      // first block of the free list, 0 when it is empty
  UHandle scratch;     // the scratch-reservation stack (memory only)
  int32 last;          // offset of the heap's last byte: handle size - 1
  ObjHeapRef *refs;    // chain of heap references (memory only)
  uInt32 unused40;
  uInt32 reserved[3];  // 0 when created
};
static_assert(sizeof(ObjHeapHdr) == 56, "the heap header is 56 bytes of 32-bit words");
static_assert(offsetof(ObjHeapHdr, next) == 12 && offsetof(ObjHeapHdr, freeHead) == 24);
static_assert(offsetof(ObjHeapHdr, scratch) == 28 && offsetof(ObjHeapHdr, last) == 32);
static_assert(offsetof(ObjHeapHdr, refs) == 36);
typedef ObjHeapHdr **ObjHeap;

// Heap flag bits.
enum : uInt32 {
  kObjHeapScratchSelf = 0x10,        // new objects' scratch cell holds their own offset
  kObjHeapScratchComplement = 0x20,  // ... or the complement of it with bit 0 cleared
  kObjHeapDeferredFree = 0x100,      // freed blocks are marked free but kept off the free list
  kObjHeapFreedWhileDeferred = 0x200,
  kObjHeapUpdating = 0x2000,  // `ohUpdatingStructure`: headers or free list being rewritten
};

// Heap kinds and the class of the front-panel and type heaps' root record.
constexpr uInt32 kObjHeapFrontPanel = FourCharTag("FPHP");
constexpr uInt32 kObjHeapTypes = FourCharTag("DTHP");
constexpr uInt32 kObjHeapLinks = FourCharTag("LKHP");
constexpr uInt32 kObjHeapNames = FourCharTag("NAME");
constexpr uInt32 kObjHeapPrint = FourCharTag("PRHP");
constexpr int32 kClassObjHeapHdrExtension = 126;

// The root record of a front-panel or type heap (class 126, 148 bytes):
// byte offsets of its words. The stored words are the top object (the
// "Front Panel" of an 'FPHP' heap), the type list ('DTHP') and the list of
// instrument type records; the others are meaningful in memory only and
// are cleared when an image is loaded.
enum : int32 {
  kHdrExtSize = 148,
  kHdrExtTopObject = 0,
  kHdrExtOwnerVI = 4,
  kHdrExtTypeList = 8,
  kHdrExtWindow = 12,
  kHdrExtTypeRecords = 16,
  kHdrExtDataSpace = 20,
  kHdrExtBlock256 = 24,
  kHdrExtLoadingFile = 28,
  kHdrExtWindowAttributes = 40,  // i16: the window attributes of the VI's kind
  kHdrExtDialogProc = 44,        // the filter procedure of a panel run as a dialog, 0 none
  kHdrExtDialogData = 48,        // the i32 its caller hands back to that procedure
};

// A long-lived holder's reference to a heap: disposing the heap clears the
// record instead of leaving it dangling.
struct ObjHeapRef {
  ObjHeap heap;
  ObjHeapRef *next;
};
static_assert(sizeof(ObjHeapRef) == 8);

// fn(heap, object) of CompactObjHeap (0x80000000 stops the walk) and of
// ObjHeapForEach (result unused).
typedef int32 (*ObjHeapObjectProc)(ObjHeap heap, int32 object);
// fn(heap, object, direction) of StandardizeObjHeap: 0, or an error that
// stops the conversion (the loader passes oStandardize, whose 74 refuses
// a damaged object).
typedef MgErr (*ObjHeapStandardizeProc)(ObjHeap heap, int32 object, int32 direction);
constexpr int32 kCompactStop = int32(0x80000000u);

// ---------------------------------------------------------------------
// Heaps

// A new heap of room for size + rootSize (each rounded up to 4) + 24 bytes
// of blocks, on the global list, with a root object of rootSize bytes and
// class rootClass when rootSize is not 0; NULL when memory runs out or a
// size is negative.
ZR_EXPORT [[nodiscard]] ObjHeap NewObjHeap(int32 size, uInt32 kind, int32 rootSize, int32 rootClass);
// Unlinks, clears the reference chain and frees a heap of the global list
// (the zone's dispose result); NULL and a handle that is no heap give 0,
// the second with an internal warning, leaving it allocated.
ZR_EXPORT MgErr DisposeObjHeap(ObjHeap heap);
ZR_EXPORT Bool32 IsObjHeap(ObjHeap heap);
ZR_EXPORT void ObjHeapRefAttach(ObjHeapRef *ref, ObjHeap heap);
ZR_EXPORT void ObjHeapRefDetach(ObjHeapRef *ref);

// ---------------------------------------------------------------------
// Objects

// The new object's offset (zeroed, class stored, scratch cell initialised
// as the heap's flags ask), growing the heap when needed; 0 on bad
// arguments or when memory runs out.
ZR_EXPORT [[nodiscard]] int32 NewObject(ObjHeap heap, int32 size, int32 classId);
ZR_EXPORT void DisposeObject(ObjHeap heap, int32 object);
// A copy of the object (same length and class) in destHeap; 0 on failure.
ZR_EXPORT [[nodiscard]] int32 ObjToObj(ObjHeap heap, int32 object, ObjHeap destHeap);
// The object's length: exactly the even length last asked for.
ZR_EXPORT int32 GetObjSize(ObjHeap heap, int32 object);
// Resizes in place or moves the object, updating *object: 0; 2 when no
// room could be found (the object unchanged); 1 on bad arguments.
ZR_EXPORT [[nodiscard]] MgErr SetObjSize(ObjHeap heap, int32 *object, int32 newSize);
ZR_EXPORT void SetObjClass(ObjHeap heap, int32 object, int32 classId);
ZR_EXPORT void ClearObj(ObjHeap heap, int32 object);
// Calls fn for every used block in address order and returns the last
// result (0 without objects); a result of kCompactStop ends the walk and
// is returned. Moves nothing despite its name; fn may allocate.
ZR_EXPORT int32 CompactObjHeap(ObjHeap heap, ObjHeapObjectProc fn);
// The same walk without results: 0, or 46 at a damaged block.
ZR_EXPORT MgErr ObjHeapForEach(ObjHeap heap, ObjHeapObjectProc fn);
// 1 when object is the offset of a used block's object in the heap, as a
// walk over the blocks from the start finds it (so an offset read from a
// file can be trusted); answered from an index of the heap's objects that
// the heap code's changes to its blocks renew.
Bool32 ObjHeapIsObject(ObjHeap heap, int32 object);
// The same question, answered with the object's length as GetObjSize gives
// it in *length (left alone for no object): for callers that go on to
// check an object's length, without the object looked up twice.
bool ObjHeapObjectLength(ObjHeap heap, int32 object, int32 *length);
// Converts a heap between the stored big-endian form (direction 0: to
// machine order) and machine order (any other direction: to stored),
// calling fn once per used object: 0, 46 at a damaged block, or the first
// error fn returns, which ends the conversion there (towards machine order
// the header and block words are then converted and the objects up to the
// failing one; towards stored order nothing after the failing object's
// conversion is touched).
ZR_EXPORT [[nodiscard]] MgErr StandardizeObjHeap(ObjHeap heap, ObjHeapStandardizeProc fn, int32 direction);

// ---------------------------------------------------------------------
// Heap images read from files

// 0 when the stored (big-endian) image of size bytes is a sound heap: a
// 56-byte header with first 56 and last + 1 = size, blocks chaining
// exactly to the end (multiples of 4, used blocks at least 12 bytes and
// holding a length that is not negative, free blocks at least 4), a free
// list that is ascending, inside the heap and on free blocks of at least
// 8 bytes, a root that is 0 or a used block's object (a class-126 root
// at least 148 bytes long), and on every used block a class id that names
// a class of the class table (so that dispatch on any object of a loaded
// heap finds a class). 74 for any damage.
[[nodiscard]] MgErr ObjHeapCheckImage(const uInt8 *image, int32 size);
// The load step of a stored image held in an AZ handle: checks it (74),
// clears the words that only mean something in memory (next, scratch,
// refs, flags 0x100, 0x200 and 0x2000: a pointer from a file is never
// followed), converts it to machine order calling fn for every object,
// clears the in-memory words of a class-126 root and links it into the
// global list. 1 for a handle that is already a heap; the first error fn
// returns (the loader's oStandardize: 74 for an object whose counts reach
// past its end). On an error the handle is left to the caller, off the
// heap list: untouched when the check refused it, partly converted when
// fn did.
[[nodiscard]] MgErr ObjHeapLoadImage(ObjHeap heap, ObjHeapStandardizeProc fn);

// ---------------------------------------------------------------------
// Object lists: objects of data {i32 count; count x i32 offsets}

ZR_EXPORT [[nodiscard]] MgErr ObjListInsert(ObjHeap heap, int32 *list, int32 object, int32 index);
ZR_EXPORT int32 ObjListDelete(ObjHeap heap, int32 list, int32 index);
ZR_EXPORT int32 ObjListIndexOf(ObjHeap heap, int32 list, int32 object);
ZR_EXPORT Bool32 ObjListSearch(ObjHeap heap, int32 list, int32 object);
ZR_EXPORT int32 ObjListReplace(ObjHeap heap, int32 list, int32 oldObject, int32 newObject);
ZR_EXPORT void ObjListCompact(ObjHeap heap, int32 *list);

// ---------------------------------------------------------------------
// Per-object scratch

// 1 when a new reservation level was opened (the caller releases it), 0
// when the top level already had this reason (its count went up).
ZR_EXPORT int32 ObjScratchReserve(ObjHeap heap, int32 reason);
// 1 when the level was closed, 0 when only its count dropped.
ZR_EXPORT int32 ObjScratchRelease(ObjHeap heap, int32 reason);
// Opens the loader's reservation (reason 16) keeping the words the
// stored image left: 0, or 2 when memory runs out (nothing reserved).
ZR_EXPORT [[nodiscard]] MgErr ObjScratchBeginLoad(ObjHeap heap);
ZR_EXPORT int32 ObjScratchReason(ObjHeap heap);
// The object's scratch cell for the current level. It may move when the
// heap grows or the reservations change.
ZR_EXPORT int32 *ObjGetScratch(ObjHeap heap, int32 object);

// ---------------------------------------------------------------------
// Heap-level object services

// The copy of object in destHeap, made once per reservation (scratch
// cells name copy and source); 0 when it cannot be allocated.
ZR_EXPORT [[nodiscard]] int32 ObjToObjMapped(ObjHeap heap, int32 object, ObjHeap destHeap);
// Disposes an object with everything that refers to it; always 0.
ZR_EXPORT MgErr OHDisposeObject(ObjHeap heap, int32 object);
// The VI that owns a heap: the owner word of a class-126 root; NULL for a
// heap without one.
VI *ObjHeapOwnerVI(ObjHeap heap);
// The heap-load guard: 1 when a load is already in progress.
typedef void (*ObjHeapErrorMethod)(void);
ZR_EXPORT int32 ReserveErrorMethod(ObjHeapErrorMethod callback);
ZR_EXPORT void ReleaseErrorMethod(void);
