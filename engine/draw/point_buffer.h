// The one buffer of device points that polylines and polygons share, so
// that drawing them allocates nothing per call. Main thread only.
#pragma once

#include "platform/gdi/gdi.h"
#include "zr/types.h"

// Makes the buffer hold n points (0 frees it): 0, or the memory manager's
// error, 2 when it could not be made at all; a count beyond the largest
// handle is refused the same way. A failure says "WPoint memory allocation
// failed" in an alert and leaves the buffer as it was.
[[nodiscard]] MgErr DSizePointBuffer(int64 n);
// The buffer's points (valid until it is sized again).
platform::POINT *DPointBuffer(void);
