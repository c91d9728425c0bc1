// The small walks up the owner chain that panel code uses to find the
// data controller, array, refnum or type definition enclosing an object.
// Each goes through WalkOwners, which follows only owners that are objects
// of the heap and ends (reported) at a loop.
#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"

using namespace panelobj;

namespace {

bool ChainIsPage(ObjHeap heap, int32 object) { return ObjIsKindOf(heap, object, kClassPage) != 0; }

// The definition word of a Type Definition long enough to hold it.
VI *ChainTypeDefDefinition(ObjHeap heap, int32 typeDef) {
  if (!HoldsRecord(heap, typeDef, sizeof(PanelTypeDefinition))) return nullptr;
  return PanelRecord<PanelTypeDefinition>(heap, typeDef)->definition;
}

// Whether an owner below the nearest Page is a Type Definition that
// matches.
template <typename Matches>
bool ChainTypeDefBelowPage(ObjHeap heap, int32 object, const char *walk, Matches matches) {
  // Kept apart from the walk's result, because the walk also stops with true at a Page, and that
  // stop must not count as a match. A Type Definition that fails the test does not end the walk,
  // so one further out can still match.
  bool found = false;
  WalkOwners(heap, object, walk, [&](int32 owner, int32) {
    if (ChainIsPage(heap, owner)) return true;
    found = ObjIsKindOf(heap, owner, kClassTypeDefinition) && matches(owner);
    return found;
  });
  return found;
}

int16 ChainPartId(ObjHeap heap, int32 object) { return PanelPartOf(heap, object)->partId; }

}  // namespace

// The test starts at the object's owner, so a data controller passed in is never its own answer. 0
// when the chain ends without one.
int32 GetOwningFPDCO(ObjHeap heap, int32 object) {
  return WalkOwners(heap, object, "GetOwningFPDCO",
                    [&](int32 owner, int32) { return ObjIsKindOf(heap, owner, kClassFrontPanelDataController) != 0; });
}

int32 GetOwningArray(ObjHeap heap, int32 object) {
  return WalkOwners(heap, object, "GetOwningArray", [&](int32 owner, int32 below) {
    // Being inside an array is not enough: the walk must have come up through its element. From
    // another part of an inner array, that array is passed over, and an outer array whose element
    // is the inner one is returned.
    return ObjIsKindOf(heap, owner, kClassArray) && HoldsRecord(heap, owner, sizeof(PanelArray)) &&
           PanelRecord<PanelArray>(heap, owner)->element == below;
  });
}

int32 GetOwningRefNum(ObjHeap heap, int32 object) {
  return WalkOwners(heap, object, "GetOwningRefNum", [&](int32 owner, int32 below) {
    return ObjIsKindOf(heap, owner, kClassRefNum) && HoldsRecord(heap, owner, sizeof(PanelRefNum)) &&
           PanelRecord<PanelRefNum>(heap, owner)->element == below;
  });
}

Bool32 IsOwnedBy(ObjHeap heap, int32 ancestor, int32 object) {
  // An object does not count as owned by itself, since the walk compares owners only.
  if (object == 0 || ancestor == 0) return false;
  return WalkOwners(heap, object, "IsOwnedBy", [&](int32 owner, int32) { return owner == ancestor; }) != 0;
}

Bool32 IsInTypeDefInstance(ObjHeap heap, int32 object) {
  return ChainTypeDefBelowPage(heap, object, "IsInTypeDefInstance",
                               [&](int32 typeDef) { return ChainTypeDefDefinition(heap, typeDef) != nullptr; });
}

Bool32 IsInTypeDef(ObjHeap heap, int32 object) {
  return ChainTypeDefBelowPage(heap, object, "IsInTypeDef", [](int32) { return true; });
}

Bool32 IsInTypeDefContent(ObjHeap heap, int32 object) {
  const auto shown = [&](int32 o) { return IsControlFamily(heap, o) || IsDecorationFamily(heap, o); };
  if (!HoldsRecord(heap, object, sizeof(PanelPart)) || !shown(object)) return false;
  bool found = false;
  WalkOwners(heap, object, "IsInTypeDefContent", [&](int32 owner, int32 below) {
    // The part id can be read here because below is either the object, whose length was checked
    // before the walk, or an owner that passed the length check in the previous step.
    const int16 partId = ChainPartId(heap, below);
    // Every link up to the Type Definition must carry one of these two part ids; the first other
    // id ends the walk with found still false.
    if (partId != kPartTopLevel && partId != kPartTypeDefControl) return true;
    if (ChainIsPage(heap, owner) || !shown(owner) || !HoldsRecord(heap, owner, sizeof(PanelPart))) return true;
    // A null definition is also what a record too short to hold the word gives, so the length is
    // checked as well.
    found = ObjIsKindOf(heap, owner, kClassTypeDefinition) && ChainTypeDefDefinition(heap, owner) == nullptr &&
            HoldsRecord(heap, owner, sizeof(PanelTypeDefinition)) &&
            !(PanelPartOf(heap, owner)->flags & kTypeDefClassFlag);
    return found;
  });
  return found;
}

Bool32 IsTypeDefPartID(int32 partId) { return partId == kPartTypeDefControl || partId == kPartMeasurementContent; }

int32 GetTypeDefContent(ObjHeap heap, int32 object) {
  if (ObjIsKindOf(heap, object, kClassTypeDefinition)) return FindPart(heap, object, kPartTypeDefControl, 0);
  if (ObjIsKindOf(heap, object, kClassMeasurementData)) return FindPart(heap, object, kPartMeasurementContent, 0);
  return 0;
}

// Climbs from a part to the outermost object it stands for. With a control as the content of Type
// Definition A, itself the content of B, the loop goes from the control to A to B and returns B if
// B's part id is another one. A part with neither content id is returned unchanged.
int32 GetMainDDO(ObjHeap heap, int32 part) {
  if (!HoldsRecord(heap, part, sizeof(PanelPart))) return 0;
  // One step up from at, which must lead to an owner of the class.
  const auto up = [&](int32 at, int32 classId) {
    const int32 owner = PanelOwner(heap, at);
    if (owner == 0 || !ObjIsKindOf(heap, owner, classId) || !HoldsRecord(heap, owner, sizeof(PanelPart))) {
      DWarn("GetMainDDO: incorrect defproc ID");
      return 0;
    }
    return owner;
  };
  int32 at = part;
  if (ChainPartId(heap, at) == kPartMeasurementContent && (at = up(at, kClassMeasurementData)) == 0) return 0;
  for (int32 steps = 0; ChainPartId(heap, at) == kPartTypeDefControl; ++steps) {
    // This climb does not go through WalkOwners, so it needs its own bound against a looping
    // chain.
    if (steps > ChainBound(heap)) {
      ReportChainLoop("GetMainDDO", part);
      return 0;
    }
    if ((at = up(at, kClassTypeDefinition)) == 0) return 0;
  }
  return at;
}

Bool32 IsPanelControl(ObjHeap heap, int32 object) {
  if (!HoldsRecord(heap, object, sizeof(PanelPart)) || !IsControlFamily(heap, object)) return false;
  // The control family includes groupers, so these two classes are ruled out by their ids.
  const int32 classId = PanelObjClass(heap, object);
  if (classId == kClassScale || classId == kClassGrouperObject) return false;
  // Only the direct owner counts; a data controller further up the chain does not make this true.
  return IsDataController(heap, OwnerHolding(heap, object, sizeof(PanelDataController)));
}
