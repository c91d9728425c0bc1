// Remote copies of panels served by another engine: the VI record's flag
// says so. This engine makes no remote copies yet.
#include "zr/server.h"
#include "zr/vi.h"

Bool32 VIIsRemoteCopy(const VI *vi) { return vi && (vi->viFlags2 & kVI2RemoteCopy) != 0; }
