// VI references held by a panel heap: panel objects (type definitions,
// subpanels) bound to a VI. Binding the reference is the record of the
// binding; what is refused here is a VI that the panel's own VI would
// contain, directly or through its callers, and a polymorphic VI, which
// no panel object can stand for.
#include "objheap/objheap_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/vi.h"

namespace {
constexpr char kSource[] = "linker";
constexpr int32 kWouldContainItselfFormat = 2023;  // 'STR ' of the engine's resources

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
    LinkMarkBad(ref);
    AlertWouldContainItself(vi);
    VIRefreshStateDisplay(panelVI);
  }
}

}  // namespace objheap
