// Application references and VI references, and the utilities that open
// and close them, read a property of a VI file without loading it and
// convert rectangles and points for the VI-server interfaces.
//
// A reference is a record with an operation table; its id (a cookie of
// the application-reference or the VI-reference jar) is what callers and
// compiled code hold. The local application ("ThisApp") is a static
// record registered when the reference layer is set up; it opens VI
// references on the VIs in memory (by name) or on VIs opened by path.
#pragma once

#include <cstddef>

#include "zr/geometry.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/types.h"

struct ThMutex;
struct VI;
struct ZRAppRef;
struct ZRVIRef;

constexpr MgErr kErrBadAppRef = 1025;   // invalid application reference
constexpr MgErr kErrBadVIRef = 1026;    // invalid VI reference
constexpr MgErr kErrViNotLoaded = 1124;  // the VI could not be loaded

// ---------------------------------------------------------------------
// Records

// Operations of an application reference (slots 0, 1 and 7 of its table).
// The open operations return 0 with *ref a registered VI reference, or an
// error; options, a, b and c are the caller's, passed on unchanged.
struct ZRAppRefOps {
  MgErr (*openVIRefByName)(uInt32 appRef, ConstPStr viName, uInt32 options, int32 a, int32 b, ZRVIRef **ref,
                           PStr nameBuffer, int32 c);
  MgErr (*openVIRefByPath)(uInt32 appRef, Path path, uInt32 options, int32 a, int32 b, ZRVIRef **ref,
                           PStr nameBuffer, int32 c);
  MgErr (*close)(ZRAppRef *ref);
};

struct ZRAppRef {
  const ZRAppRefOps *ops;
  ConstPStr name;  // "ThisApp" for the local application
  uInt32 id;       // its cookie in the application-reference jar, 0 while not registered
  uInt32 reserved[4];
};

// Operations of a VI reference (slot 2 of its table closes it and frees
// the record).
struct ZRVIRefOps {
  MgErr (*close)(ZRVIRef *ref);
};

// Flag bits of a VI reference.
enum : uInt32 {
  kVIRefClosing = 0x10000,      // being closed
  kVIRefNotClosedHere = 0x8100000,  // either bit: CloseVIRef leaves it alone
};

struct ZRVIRef {
  const ZRVIRefOps *ops;  // word 0
  uInt32 flags;           // word 1
  uInt32 id;              // word 2: its cookie in the VI-reference jar
  int32 useCount;         // calls in progress; the reference closes at once only at 0
  VI *vi;                 // the VI it names (the local application's references)
  void *proxyCaller = nullptr;  // its proxy caller (zr/vi_ref_param_table.h), made on first use
  int32 reservation = 0;        // 0 idle, 2 reserved for running (zr/vi_ref_reservation.h)
};
static_assert(offsetof(ZRVIRef, flags) == 4 && offsetof(ZRVIRef, id) == 8 && offsetof(ZRVIRef, useCount) == 12);

// ---------------------------------------------------------------------
// The reference layer (set up after the linker, torn down before the VIs)

// Creates the two jars and the lock "gVIRefMutex" and registers "ThisApp":
// 0, or 2 with nothing left behind.
[[nodiscard]] MgErr InitVIRefs(void);
// Closes every VI reference still open and disposes the jars and the lock.
void FinishVIRefs(void);
// Closes the VI references open on a VI that is being disposed; they no
// longer name it (a later CloseVIRef of their ids gives 1026).
void DisposeVIRefList(VI *vi);
// The lock "gVIRefMutex" (NULL before InitVIRefs).
ThMutex *VIRefMutex(void);

// The local application reference, and its id (0 before InitVIRefs).
ZRAppRef *ThisApp(void);
uInt32 ThisAppRefId(void);

// The record of an id; NULL when it names none.
ZRAppRef *ResolveZRAppRef(uInt32 id);
ZRVIRef *ResolveVIRef(uInt32 id);

// Registering records made by the reference classes: 0 with the record's
// id set, or 2. Unregistering forgets the id (the caller frees the record).
[[nodiscard]] MgErr ZRAppRefRegister(ZRAppRef *ref);
void ZRAppRefUnregister(ZRAppRef *ref);
[[nodiscard]] MgErr ZRVIRefRegister(ZRVIRef *ref);
void ZRVIRefUnregister(ZRVIRef *ref);

// The one-word accessors of the application-reference classes' tables.
void AppRefSetId(ZRAppRef *ref, uInt32 id);
uInt32 AppRefId(const ZRAppRef *ref);

// ---------------------------------------------------------------------
// Opening and closing

// The application reference's close operation; 1 when the id names none.
MgErr CloseAppRef(uInt32 appRef);
// Opens a VI reference through the application reference: *viRef and the
// name buffer (256 bytes; NULL: a local one) are cleared first; 1 for an
// empty name, 1025 for an unknown application reference, else the open
// operation's result (0 with *viRef the new reference's id).
MgErr AppOpenVIRefByName(uInt32 appRef, ConstPStr viName, uInt32 options, int32 a, int32 b, uInt32 *viRef,
                         PStr nameBuffer, int32 c);
MgErr AppOpenVIRefByPath(uInt32 appRef, Path path, uInt32 options, int32 a, int32 b, uInt32 *viRef,
                         PStr nameBuffer, int32 c);
// Closes a VI reference: 1026 for an unknown id or a reference already
// closing; 0 and nothing done for one flagged kVIRefNotClosedHere; else it
// is marked closing and, when no call is using it, its close operation
// runs (outside the lock) and its result is returned; with calls in
// progress 0 (the last call closes it). The close operation runs on the
// main thread: from another thread it is posted there and 0 (or the
// post's error) returned (zr/vi_ref_holds.h).
MgErr CloseVIRef(uInt32 viRef);

// ---------------------------------------------------------------------
// VI-file properties and the VI-server geometry

enum : int32 {
  kVIFilePropVersion = 2041,      // the version the VI was saved with (number and text)
  kVIFilePropTitle = 2053,        // the VI's title ('TITL')
  kVIFilePropDescription = 2054,  // the VI's description ('STRG')
};

// Reads one property of the VI file at path without loading the VI: 0;
// 1059 for a file that is not a VI; 7 when it cannot be opened; the
// resource manager's error for a missing resource; 74 for a resource too
// short for what it says it holds. text (may be NULL) is set to the text;
// number (may be NULL) gets the version.
[[nodiscard]] MgErr GetVIFileProperty(Path path, int32 property, uInt32 *number, LStrHandle *text);

// {top, left, bottom, right} <-> {left, top, right, bottom}; in and out may
// be the same record.
void RectSwapHV(const Rect *in, Rect *out);
void LRectSwapHV(const LRect *in, LRect *out);
// A point {v, h} as v << 16 | h (h's 16 bits).
int32 PointToLong(Point point);
uInt32 PointToULong(Point point);

// The routine-table slots of this family (CloseAppRef, CloseVIRef).
void FillVIRefRoutineSlots(void **table);
