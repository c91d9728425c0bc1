// Call by reference: compiled code calls a VI through a VI reference by
// filling a parameter table for the callee, prepared here before the
// callee is entered.
#pragma once

#include "zr/exec_abi.h"
#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/types.h"

constexpr MgErr kErrRecursiveCallByRef = 1042;

// The call record a node's parameter table points to (its word 6): the VI
// reference, a word the compiled code keeps, and the call's error.
struct CallByRefRecord {
  uInt32 viRef;
  uInt32 reserved;
  MgErr error;
};

// Control-word bits of a parameter-table entry.
enum : uInt32 {
  kParamNotWired = 0x80000000,
  kParamCalleeData = 0x40000000,
  kParamKeepOwn = 0x20000000,  // an input the preparation does not hand to its output partner
  kParamOffsetMask = 0x0FFFFFFF,
};

// Routine 625. Fills the call's parameter table from the node's for a call
// through viRef of the VI whose data space is callee, from the data space
// caller; the call record's error word gets 0, or 1042 when the call would
// enter a VI that is already running in the chain of callers (the native
// call through the reference is then finished and nothing is filled).
extern "C" void CBRPrepareCall(uInt32 viRef, UHandle callee, UPtr caller, uInt32 *callTable, uInt32 *nodeTable);

// The connectors of a VI: the function type that opens its connector-pane
// map; null when the map holds none.
const TypeDesc *VIConnectorType(const VI *vi);
// The connectors of the VI whose data space is ds.
const TypeDesc *DSConnectorType(UPtr ds);

// The object id (kind 8: the VI-server object type, then the data type it
// carries) of the strictly typed control reference of a panel object: a
// new AZ pointer block the caller disposes, or null when the object has
// no VI-server type, is no control, has a type flagged 0x01, or memory
// runs out. A generic control (a latched Boolean, or one holding one; a
// string, path, picture and the other classes whose values a reference
// does not type; a refnum control of an unnamed class) carries the void
// type; a Plug-in Control answers a copy of its own refnum's object id.
UPtr ControlRefType(ObjHeap heap, int32 object);

// The routine-table slots of call by reference (625, 626).
void FillCallByRefRoutineSlots(void **table);
