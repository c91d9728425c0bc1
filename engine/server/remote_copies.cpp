// Remote copies of panels served by another engine: the VI record's flag
// says so; the copy is operated from its remote side while the head of
// its observer list is of kinds 2 to 4.
#include "zr/server.h"
#include "zr/vi.h"

Bool32 VIIsRemoteCopy(const VI *vi) { return vi && (vi->viFlags2 & kVI2RemoteCopy) != 0; }

Bool32 VIIsRemoteCopyRemoteCtl(const VI *vi) {
  if (!VIIsRemoteCopy(vi)) return 0;
  const PanelObserver *head = vi->panelObservers.At(0);
  return head && head->kind >= 2 && head->kind <= 4 ? 1 : 0;
}
