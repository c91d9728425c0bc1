// Slot 417: whether a value is a live refnum of a given kind. Each kind is
// asked of the table or list that hands such refnums out; kinds whose
// subsystem keeps no such table here (run-time menus, data-sharing
// connections) have no live refnum and answer 0.
#include "exec/queues/queues_internal.h"
#include "zr/automation.h"
#include "zr/debug.h"
#include "zr/event_struct.h"
#include "zr/file_prims.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/ref_objects.h"
#include "zr/server.h"
#include "zr/vi_refs.h"

namespace {
// VI-server object types with references of their own.
constexpr int32 kObjTypeApplication = 1;
constexpr int32 kObjTypeVI = 2;

bool LiveMechUnit(MechFactory *factory, uInt32 refnum) {
  return factory && factory->Lookup(int32(refnum)) != nullptr;
}

// A registered reference object whose record kind is one of the two given.
bool LiveRefObj(uInt32 refnum, int32 kindA, int32 kindB) {
  if (!refnum) return false;
  const void *record = reinterpret_cast<const void *>(uintptr_t(refnum));
  RefObjLock();
  int32 position = 0;
  bool live = RefObjListIndexOf(record, 0, &position);
  if (live) {
    const int32 kind = static_cast<const RefObj *>(record)->kind;
    live = kind == kindA || kind == kindB;
  }
  RefObjUnlock();
  return live;
}

bool LiveServerRef(uInt32 refnum, int32 objectType) {
  if (objectType == kObjTypeApplication) return ResolveZRAppRef(refnum) != nullptr;
  if (objectType == kObjTypeVI) return ResolveVIRef(refnum) != nullptr;
  if (ZRObjTypeKnown(uInt16(objectType))) {
    ObjRefRecord record{};
    return ZRObjRefResolve(refnum, &record) == kErrNone;
  }
  DWarn("bad kZRObjRefNumKind %d", int(objectType));
  return false;
}
}  // namespace

int32 IsRefNumOfKind(uInt32 refnum, int32 kind, int32 objectType) {
  switch (kind) {
    case 0: case 24:
      return 0;
    case 1: case 2:
      return FIsARefNum(refnum);
    case 3: case 11:
      return refnum != 0;
    case 4:
      return OccurIsLive(refnum);
    case 5: case 16: case 19: case 31:
      return NCIsConnID(NCConnID(refnum)) ? 1 : 0;
    case 7:
      return IsAutomationRefnum(refnum) ? 1 : 0;
    case 8:
      return LiveServerRef(refnum, objectType);
    case 9: case 13:
      return 0;
    case 14: case 15:
      return LiveRefObj(refnum, kRefObjKindSession14, kRefObjKindSession15);
    case 17:
      return LiveMechUnit(QueueFactory(), refnum);
    case 18:
      return LiveMechUnit(NotifierFactory(), refnum);
    case 20: case 21: case 26: case 28: case 29:
      return LiveRefObj(refnum, kRefObjKindGeneric, kRefObjKindGeneric);
    case 23:
      return IsRegistrationRefnum(refnum) ? 1 : 0;
    case 25:
      return IsUserEventRefnum(refnum) ? 1 : 0;
    default:
      DWarn("bad refnum kind %d", int(kind));
      return 0;
  }
}
