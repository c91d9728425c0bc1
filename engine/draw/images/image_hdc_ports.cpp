// Drawing into a device context that belongs to someone else (a printer
// driver's, a control host's): the port keeps its image and points at the
// context through the screen table, and is put back afterwards. The
// context stands in hdc, ownedDC and windowDC at once, so a plain port
// switch meanwhile would release it: only IOpen/IClose, which save and
// clear those fields, may switch the port in between. Nothing is released
// here.
#include "draw/pen_internal.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/images.h"
#include "zr/window_port.h"

namespace {
constexpr char kNoSavedTable[] = "Somebody didn't pass in savedFuncTable";

void SavePort(HDCPortSave *out) {
  out->image = gPort.image;
  out->originH = gPort.originH;
  out->originV = gPort.originV;
  out->depth = int16(gPort.depth);
  out->bw = int16(gPort.bw);
  out->hdc = gPort.hdc;
  out->ownedDC = gPort.ownedDC;
  out->windowDC = gPort.windowDC;
  WSetClipRect(nullptr, &out->clip);
}

void RestorePort(const HDCPortSave &saved) {
  gPort.image = saved.image;
  gPort.originH = saved.originH;
  gPort.originV = saved.originV;
  gPort.depth = saved.depth;
  gPort.bw = saved.bw;
  gPort.hdc = saved.hdc;
  gPort.ownedDC = saved.ownedDC;
  gPort.windowDC = saved.windowDC;
  WRestoreClip(&saved.clip);
}

HDCPortSave FromFlat(const ImagePortSave &flat) {
  return HDCPortSave{flat.hdc,   flat.ownedDC, flat.windowDC, flat.originH, flat.originV,
                     flat.image, flat.depth,   flat.bw,       flat.clip};
}

void ToFlat(const HDCPortSave &port, ImagePortSave *flat) {
  flat->hdc = port.hdc;
  flat->ownedDC = port.ownedDC;
  flat->windowDC = port.windowDC;
  flat->originH = port.originH;
  flat->originV = port.originV;
  flat->image = port.image;
  flat->depth = port.depth;
  flat->bw = port.bw;
  flat->clip = port.clip;
}
}  // namespace

// Without somewhere to keep the table, the port is left as it is: the
// caller, told of the failure, would never restore it, and the port would
// keep a context its owner may delete.
int32 ISetupToHDC(uintptr_t dc, HDCPortSave *out, DrawFuncTable **savedTable) {
  if (!savedTable || !out) {
    DWarn(kNoSavedTable);
    return 1;
  }
  SavePort(out);
  gPort.hdc = gPort.ownedDC = gPort.windowDC = dc;
  const auto hdc = platform::HDC(dc);
  gPort.depth = platform::GetDeviceCaps(hdc, platform::BITSPIXEL) * platform::GetDeviceCaps(hdc, platform::PLANES);
  *savedTable = DCurrentDrawFuncTable();
  DSelectDrawFuncTable(DScreenDrawFuncTable());
  DForgetCurPen();
  return 0;
}

int32 IRestoreFromHDC(HDCPortSave *saved, DrawFuncTable **savedTable) {
  if (!savedTable || !saved) {
    DWarn(kNoSavedTable);
    return 1;
  }
  RestorePort(*saved);
  DSelectDrawFuncTable(*savedTable);
  return 0;
}

int32 ISetupToHDCFlat(uintptr_t dc, ImagePortSave *out, DrawFuncTable **savedTable) {
  if (!out) return ISetupToHDC(dc, nullptr, savedTable);
  HDCPortSave port{};
  const int32 result = ISetupToHDC(dc, &port, savedTable);
  if (result == 0) ToFlat(port, out);
  return result;
}

int32 IRestoreFromHDCFlat(ImagePortSave *saved, DrawFuncTable **savedTable) {
  if (!saved) return IRestoreFromHDC(nullptr, savedTable);
  HDCPortSave port = FromFlat(*saved);
  return IRestoreFromHDC(&port, savedTable);
}
