// VI references held by a panel heap: panel objects (type definitions,
// subpanels) bound to a VI. Binding the reference is the record of the
// binding; what is refused here is a VI that the panel's own VI would
// contain, directly or through its callers, and a polymorphic VI, which
// no panel object can stand for.
#include "objheap/objheap_internal.h"
#include "zr/vi.h"

namespace {
constexpr char kSource[] = "linker";
}  // namespace

namespace objheap {

void LinkBindPanelObjects(LinkRef *ref, LinkObj *target) {
  VI *vi = static_cast<VI *>(target->value);
  VI *panelVI = LinkOwnerVI(ref->owner);
  if (!vi) return;
  if (vi->viFlags2 & kVI2Polymorphic) {
    OH_WARN("Typedefs should not be marked as Polymorphic");
    LinkMarkBad(ref);
  } else if (panelVI && VIOrCallerHasName(panelVI, VIName(vi))) {
    OH_PRINTF("\"%p\" would contain itself", VIName(vi));
    LinkMarkBad(ref);
  }
}

}  // namespace objheap
