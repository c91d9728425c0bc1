// Gray-out: dims a rectangle towards a colour. A deep port fades it, each
// pixel keeping 0.4 of itself; a port of 8 bits or fewer, or any port
// once the configuration asks for it, stipples it instead: every other
// pixel, in a checkerboard, becomes the colour.
#include "draw/screen_gray_out.h"

#include <string>

#include "draw/pen_internal.h"
#include "draw/render/render.h"
#include "draw/screen_primitives.h"
#include "platform/gdi/gdi.h"
#include "zr/config.h"
#include "zr/pens.h"

namespace {
enum class GrayOutMethod { kUndecided, kFade, kStipple };
GrayOutMethod gGrayOutMethod = GrayOutMethod::kUndecided;

constexpr double kGrayOutKeep = 0.4;

// The method the configuration names: "stipple", or fade for "fade", a
// missing key and any other text. "auto" is to time one fade of a 64 x 64
// off-screen pixmap and stipple when it takes longer than 100 ms; until
// pixmaps can be made and drawn into, it keeps the default.
GrayOutMethod ConfiguredGrayOutMethod() {
  uInt8 text[256] = {0};
  uInt8 *buffer = text;
  if (CfgGetDefaultC(kCfgPStrInPlace, "grayOutMethod", &buffer) != kErrNone) return GrayOutMethod::kFade;
  const std::string method(reinterpret_cast<const char *>(text + 1), text[0]);
  return method == "stipple" ? GrayOutMethod::kStipple : GrayOutMethod::kFade;
}

// The gray-out pen's checkerboard: its 1 pixels are first cleared to black
// (destination and pattern, the pattern black on white), then given the
// colour (destination or pattern, the pattern the colour on black).
void StippleRect(const Rect *rect, DColor colour) {
  if (!gPens.table || !IGetPortWindow()) DAbort("You need to select a pen/window before drawing.");
  SavedPen saved{};
  DSaveCurPen(&saved);
  DSelectPen(kGrayOutPen, 0xFFFFFF, 0x000000);
  const auto dc = platform::HDC(gPort.hdc);
  const Rect r = DMapRectToOS(rect);
  const int32 width = r.right - r.left, height = r.bottom - r.top;
  const platform::COLORREF black = platform::RGB(0, 0, 0), white = platform::RGB(255, 255, 255);
  const platform::COLORREF text = platform::SetTextColor(dc, black);
  const platform::COLORREF background = platform::SetBkColor(dc, white);
  (void)platform::PatBlt(dc, r.left, r.top, width, height, platform::DPa);
  (void)platform::SetTextColor(dc, DColorToColorRef(colour));
  (void)platform::SetBkColor(dc, black);
  (void)platform::PatBlt(dc, r.left, r.top, width, height, platform::DPo);
  (void)platform::SetTextColor(dc, text);
  (void)platform::SetBkColor(dc, background);
  DRestoreCurPen(&saved);
}
}  // namespace

void DForgetGrayOutMethod(void) { gGrayOutMethod = GrayOutMethod::kUndecided; }

void HostGrayOutRect(const Rect *rect, DColor colour) {
  if (BadParameter(rect) || Recorded(kOpGrayOutRect, rect, colour) || gPens.penTransparent) return;
  (void)DResolveColor(&colour);
  if (gGrayOutMethod == GrayOutMethod::kUndecided) gGrayOutMethod = ConfiguredGrayOutMethod();
  if (gGrayOutMethod != GrayOutMethod::kStipple && gPort.depth > 8) {
    (void)RMFadeRect(rect, colour, kGrayOutKeep);
    return;
  }
  StippleRect(rect, colour);
}
