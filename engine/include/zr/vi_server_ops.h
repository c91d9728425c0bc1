// The VI-server operations that the nodes of a running VI start on the
// main thread: opening application and object references, properties and
// methods of applications, VIs and panel objects, reference casts and new

// later: it then keeps the pending record that the node set up for it and
// completes it through VIServerPendingComplete, which calls the node's
// completion callback.
#pragma once

#include "zr/errors.h"
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/types.h"

struct VI;

constexpr MgErr kErrOpPending = kNCErrPending;  // the operation completes later


// ---------------------------------------------------------------------
// Operations that complete later

struct VIServerPending;
typedef void (*VIServerCallback)(VIServerPending *pending, void *request);

// What the node and the operation share while the operation is pending.
struct VIServerPending {
  void *request;              // the node's request record (set by the node)
  MgErr result;               // the operation's error
  VIServerCallback callback;  // the node's completion procedure (set by the node)
  uInt32 value;               // the reference or value produced
  UHandle values;             // further values (property or method data): a DS handle the record owns
};

// Makes a cleared record current for the operation about to start; null
// without memory. Main thread only; operations do not nest.
VIServerPending *VIServerPendingBegin(void);
// The record of the operation running now, null outside one: an operation
// that completes later keeps it and answers 55.
VIServerPending *VIServerPendingCurrent(void);
// Ends the current operation with its answer: for 55 the record stays with
// the operation and is returned; otherwise it is disposed and null
// returned.
VIServerPending *VIServerPendingEnd(MgErr answer);
// Completes a kept record: stores result and value, calls the callback
// with the record and its request, then disposes the record and its
// values.
void VIServerPendingComplete(VIServerPending *pending, MgErr result, uInt32 value);

// ---------------------------------------------------------------------
// VI references

// Routine 626: one native call through the reference less; when it was the
// last and the reference is closing, the main thread is asked to destroy
// it (VI event code 22). 0; 42 for an unknown reference.
extern "C" MgErr VIRefFinishNativeCall(uInt32 viRef);

// Properties of VIs (kind 2 of property nodes) that the engine reads.
enum : int32 {
  kVIPropName = 500,                // the VI's name: a long string (the slot gets a new DS handle)
  kVIPropReservation = 504,         // the reference's reservation (i32, zr/vi_ref_reservation.h); read and written
  kVIPropConnectorInternal = 547,   // the VI's connector type descriptor, copied into a 512-byte buffer
};
constexpr int32 kVIPropBufferSize = 512;

// Reads one property of the VI a reference names into data: 0; 1026 for
// an unknown or closing reference; 1 when the value does not fit; 53 for
// a property the engine does not read.
[[nodiscard]] MgErr VIRefGetAttrChecked(uInt32 viRef, int32 property, void *data);
// Writes one property through a reference: 0 or the property's error;
// 1026 for an unknown or closing reference; 1029 for a property that
// cannot be written.
[[nodiscard]] MgErr VIRefSetAttrChecked(uInt32 viRef, int32 property, const void *data);
constexpr MgErr kErrReadOnlyProperty = 1029;

// The position of the element of a cluster (or terminal of a function
// type) whose name equals name byte for byte; -1 when none has it. offset
// (may be null) gets the byte offset of that element's descriptor.
int32 ZRTDElementIndexByName(const TypeDesc *td, ConstPStr name, int32 *offset);

// ---------------------------------------------------------------------
// The operations of the nodes. A property or method list names ids and
// points at each one's data; writes are answered 53 (no property of this
// engine can be written yet).
struct VIServerItem {
  int32 id;
  int32 write;  // 1: the node writes the value
  void *data;
  MgErr error;  // the item's own error
};

// Application (kind 1; reference kLocalAppRef the local application):
// 1025 unknown.
constexpr uInt32 kLocalAppRef = 0xFFFFFFFFu;
[[nodiscard]] MgErr AppPropertyOp(uInt32 appRef, VIServerItem *items, int32 count);
[[nodiscard]] MgErr AppMethodOp(uInt32 appRef, VIServerItem *method);
// VI (kind 2): 1026 unknown.
[[nodiscard]] MgErr VIPropertyOp(uInt32 viRef, VIServerItem *items, int32 count);
[[nodiscard]] MgErr VIRefDoMethodChecked(uInt32 viRef, VIServerItem *method);
// Panel objects (other kinds): 1055 unknown.
[[nodiscard]] MgErr ZRObjAttrOp(uInt32 objRef, VIServerItem *items, int32 count);
[[nodiscard]] MgErr ZRObjMethOp(uInt32 objRef, VIServerItem *method);

// An application reference to the engine on machine (a long string) at
// port, waiting at most timeout ms. An empty name gives the local
// application's -1 at once.
[[nodiscard]] MgErr NewAppRefObjByTCP(LStrHandle machine, int32 port, int32 timeout, uInt32 *appRef);
// An object reference to the panel object of the VI that viRef names whose
// label is name (a Pascal string); nameBuffer (512 bytes) gets the name
// found. 1026 for an unknown VI reference, 1055 when no object has that
// label.
[[nodiscard]] MgErr ZRObjRefOpen(uInt32 viRef, ConstPStr name, uInt32 *objRef, PStr nameBuffer);
// Casts an object reference to the object reference type target: the same
// reference when it names an object; 1055 otherwise.
[[nodiscard]] MgErr ZRRefTypeCast(uInt32 objRef, const TypeDesc *target, uInt32 *out);
// A new object of class classId on the panel of the VI that owner names.
[[nodiscard]] MgErr NewVIObjectOp(uInt32 owner, int32 classId, int32 style, int32 v, int32 h, uInt32 *objRef,
                                  PStr nameBuffer);
// The template copy service: not in this engine (53).
MgErr CINCopyWizardTemplate(void);
