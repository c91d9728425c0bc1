// Least form of drawing into an image until image ports are built: IOpen
// makes the image the port of the current window, keeping the caller's
// port image and clip, and IClose gives them back. Until the port can
// select a pixmap's bitmap, what is drawn into a pixmap goes nowhere.
#include "draw/images/image_entries.h"
#include "zr/debug.h"
#include "zr/draw_port.h"

void IOpen(ImageID image, ImagePortSave *out) {
  ImageID current = 0;
  WindHandle window = 0;
  IGetPort(&current, &window);
  if (!window) {
    DWarn("no gCurWind in IOpen");
    return;
  }
  if (!current) {
    DWarn("gPort.image not exist !!");
    return;
  }
  (void)IValidEntry(image);
  if (!out) return;
  *out = ImagePortSave{current, gPort.clipRect};
  ISetGPort(image, window);
}

int32 IClose(ImageID image, ImagePortSave *saved) {
  if (image == 0) return 0;
  (void)IValidEntry(image);
  const WindHandle window = IGetPortWindow();
  if (!window) {
    DWarn(" no wind in IClose");
    return 0;
  }
  if (!saved || !saved->image) return 0;
  ISetGPort(saved->image, window);
  DSetClipRect(&saved->clip);
  return 0;
}
