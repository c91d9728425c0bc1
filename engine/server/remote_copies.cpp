// Remote copies of panels served by another engine: the VI record's flag
// says so. This engine makes no remote copies and serves no remote panels
// yet, so no panel has a controlling remote observer.
#include "zr/server.h"
#include "zr/vi.h"

Bool32 VIIsRemoteCopy(const VI *vi) { return vi && (vi->viFlags2 & kVI2RemoteCopy) != 0; }

Bool32 VIIsRemoteCopyRemoteCtl(const VI *) { return 0; }

void *VIFindRemoteObserver(const VI *, void **connection) {
  if (connection) *connection = nullptr;
  return nullptr;
}
