// VI references held by a panel heap: panel objects (type definitions,
// subpanels) bound to a VI. The reference, bound, is the record of the
// binding of the objects at its offsets; the objects carry what the panel
// shows of it: flag 0x40000 on an object bound as none because its VI
// would contain the panel's own VI. Offsets come from the panel's link
// info, so each must name an object of the heap before it is touched.
#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/panel_object.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
constexpr int32 kWouldContainItselfFormat = 2023;  // 'STR ' of the engine's resources

// Object flag bits of a panel object bound to a VI.
constexpr uInt32 kPanelObjRefreshOnBind = 0x10000;  // the VI's state display follows the binding
constexpr uInt32 kPanelObjBoundAsNone = 0x40000;    // its VI would contain the panel's own VI

// Tells the user that the panel of a VI cannot hold vi: the engine's
// format filled with vi's name.
void AlertWouldContainItself(const VI *vi) {
  uInt8 format[256], message[256];
  if (RGetPStr(EngineResChain(), kWouldContainItselfFormat, format) != kErrNone) {
    OH_PRINTF("\"%p\" would contain itself", VIName(vi));
    return;
  }
  PPrintfp(message, format, VIName(vi));
  char text[260];
  SPrintf(text, "%p", message);
  OneButtonAlert(text, "OK");
}

ObjHeap PanelHeapOf(const LinkRef *ref) { return static_cast<ObjHeap>(ref->owner->value); }

// Calls fn(object) for each object at the reference's offsets (or offset
// number index). The relation-only offset -1 names no object; any other
// offset that names no object of the heap is reported and skipped, and
// marks the reference bad (what says which operation).
template <class Fn>
void ForEachObject(LinkRef *ref, int32 index, const char *what, Fn fn) {
  ObjHeap heap = PanelHeapOf(ref);
  const int32 count = LinkRefOffsetCount(ref);
  for (int32 i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1) && i < count; ++i) {
    const int32 object = LinkRefOffsetAt(ref, i);
    if (object == kLinkRelationOnly) continue;
    if (!heap || !ObjHeapIsObject(heap, object) || GetObjSize(heap, object) < int32(sizeof(PanelPart))) {
      OH_WARN("%s", what);
      objheap::LinkMarkBad(ref);
      continue;
    }
    fn(PanelPartOf(heap, object));
  }
}
}  // namespace

namespace objheap {

void LinkBindPanelObjects(LinkRef *ref, LinkObj *target, int32 index) {
  VI *vi = static_cast<VI *>(target->value);
  VI *panelVI = LinkOwnerVI(ref->owner);
  if (!vi) return;
  if (vi->viFlags2 & kVI2Polymorphic) {
    OH_WARN("Typedefs should not be marked as Polymorphic");
    LinkMarkBad(ref);
    return;
  }
  const bool containsItself = panelVI && VIOrCallerHasName(panelVI, VIName(vi));
  bool refresh = containsItself;
  ForEachObject(ref, index, "binding panel object at bad offset", [&](PanelPart *part) {
    if (part->flags & kPanelObjRefreshOnBind) refresh = true;
    if (containsItself)
      part->flags |= kPanelObjBoundAsNone;
    else
      part->flags &= ~kPanelObjBoundAsNone;
  });
  if (containsItself) {
    LinkMarkBad(ref);
    AlertWouldContainItself(vi);
  }
  if (refresh && panelVI) VIRefreshStateDisplay(panelVI);
}

void LinkUnbindPanelObjects(LinkRef *ref, int32 index) {
  // Only the offsets are checked: the binding's record is the reference,
  // which the caller unbinds or loses the offset from.
  ForEachObject(ref, index, "UnPatching panel object at bad offset", [](PanelPart *) {});
}

}  // namespace objheap

VI *LinkPanelObjectVI(ObjHeap heap, int32 object) {
  const LinkObj *panel = heap ? LinkHeapPublic(heap) : nullptr;
  if (!panel || object == kLinkRelationOnly || !ObjHeapIsObject(heap, object)) return nullptr;
  if (PanelPartOf(heap, object)->flags & kPanelObjBoundAsNone) return nullptr;
  for (int32 i = 0; i < LinkObjRefCount(panel); ++i) {
    const LinkRef *ref = LinkObjRefAt(panel, i);
    if (!ref->target || !objheap::LinkIsVIClass(ref->linkClass)) continue;
    for (int32 k = 0; k < LinkRefOffsetCount(ref); ++k)
      if (LinkRefOffsetAt(ref, k) == object) return static_cast<VI *>(ref->target->value);
  }
  return nullptr;
}

#undef OH_SOURCE
