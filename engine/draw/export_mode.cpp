// The image module's export mode: front-panel image export sets it while
// it renders and puts 0 back; drawing of images, text, 3-D pixels and
// picture playback read it.
#include "draw/draw_services.h"

namespace {
int32 gExportMode;
}  // namespace

int32 IGetExportMode(void) { return gExportMode; }
void ISetExportMode(int32 mode) { gExportMode = mode; }
