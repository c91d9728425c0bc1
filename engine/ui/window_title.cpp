// Window titles, kept in the window records. The event-handler and root
// windows have no title of their own and answer with their kind.
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/strings.h"

void WSetTitle(WindHandle window, ConstPStr title) {
  uInt8 *kept = WRecordTitle(window);
  if (!kept) {
    DWarn("WSetTitle of an unknown window");
    return;
  }
  if (title) PStrCpy(kept, title);
  else kept[0] = 0;
}

void WGetTitle(WindHandle window, PStr title) {
  title[0] = 0;
  const uInt8 *kept = WRecordTitle(window);
  if (!kept) {
    DWarn("WGetTitle of an unknown window");
    return;
  }
  const int32 style = WGetStyle(window);
  if (style & kWStyleEventHandler) CToPStr("Event handler", title);
  else if (style & kWStyleRoot) CToPStr("Root window", title);
  else PStrCpy(title, kept);
}
