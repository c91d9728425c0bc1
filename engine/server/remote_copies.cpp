// Remote copies of panels served by another engine: the VI record's flag
// says so. This engine makes no remote copies yet, so none is under the
// control of its remote side.
#include "zr/server.h"
#include "zr/vi.h"

Bool32 VIIsRemoteCopy(const VI *vi) { return vi && (vi->viFlags2 & kVI2RemoteCopy) != 0; }

Bool32 VIIsRemoteCopyRemoteCtl(const VI *) { return 0; }
