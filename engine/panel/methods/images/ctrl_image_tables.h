// The control images' own store of the resource chain's images 8000 to
// 8999, released with the other panel images at shutdown.
#pragma once

void ReleaseResourceCtrlImages(void);
