// The VI-server nodes of a running VI: each node's work is a procedure
// that routine 438 runs on the main thread (request types 3 to 7 and 9 to
// 12). A procedure starts its VI-server operation (zr/vi_server_ops.h);
// an answer of 55 leaves the node pending, and the operation's completion
// stores the outputs and fires the node's occurrence, unless the calling
// VI or data space went away meanwhile.
#pragma once

#include "zr/path.h"
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/ui_proc_post.h"
#include "zr/vi_server_ops.h"

struct VI;

// Reference kinds of property, invoke and close nodes (any other value: an
// object reference). A reference of -1 is the local application (kind 1),
// the calling VI (kind 2) or the node's own object (object kinds).
enum : int32 { kRefKindApp = 1, kRefKindVI = 2 };
constexpr uInt32 kRefThis = 0xFFFFFFFFu;

// Open VI reference (type 3).
struct OpenVIRefNode {
  UIProcNode common;
  int32 byName;              // 1: by name, else by path
  LStrHandle name;
  Path path;
  uInt32 options;
  const TypeDesc *typeSpec;  // the expected connector type at +8, or null
  uInt32 appRef;             // -1: the local application
  VI *vi;                    // the calling VI
  uInt32 viRef;              // out
  MgErr error;               // out
};

// Property node (type 4) and invoke node (type 6). A property node's items
// are its properties; an invoke node has one item, its method.
struct PropertyNode {
  UIProcNode common;
  int32 refKind;
  uInt32 ref;          // in; -1 of kind 2 is replaced by the VI's own reference
  VI *vi;              // the calling VI
  int32 object;        // the node's own object in the VI's panel heap
  VIServerItem *items;
  int32 count;
  MgErr error;         // out
};

// Close reference (type 5).
struct CloseRefNode {
  UIProcNode common;
  int32 refKind;
  uInt32 ref;
  MgErr error;  // out
};

// Open application reference (type 7).
struct OpenAppRefNode {
  UIProcNode common;
  LStrHandle machine;  // empty: the local application
  int32 port;
  int32 timeout;
  uInt32 appRef;  // out
  MgErr error;    // out
};

// Open object reference (type 9).
struct OpenObjRefNode {
  UIProcNode common;
  uInt32 viRef;      // the VI whose panel holds the object
  LStrHandle name;   // the object's label
  uInt32 objRef;     // out
  MgErr error;       // out
};

// New VI from a template (type 10).
struct NewVINode {
  UIProcNode common;
  Path templatePath;
  uInt32 viRef;  // out
  MgErr error;   // out
};

// New VI object (type 11).
struct NewVIObjectNode {
  UIProcNode common;
  uInt32 owner;
  int32 classId;
  int32 style;
  int32 v, h;
  uInt32 objRef;  // out
  MgErr error;    // out
};

// Type cast of a reference (type 12).
struct TypeCastRefNode {
  UIProcNode common;
  uInt32 ref;
  const TypeDesc *target;  // the reference type cast to
  uInt32 out;              // out
  MgErr error;             // out
};

// Installs the procedures of types 3 to 7 and 9 to 12 (start-up).
void InstallVIServerNodeProcs(void);

// 1 while an open-VI-reference node's open runs.
Bool32 OpeningVIRef(void);
