// The text records of a recording: a line of text as EMR_EXTTEXTOUTW, its
// characters in UTF-16 and the advance of each as the line was laid out,
// the context's character extra included. Playing the record lays the
// line out from those advances alone, so it lands exactly where the call
// would have drawn it.
#include <climits>

#include "platform/font_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
namespace record_text {
namespace {
constexpr uint32_t kCompatibleGraphics = 1;  // GM_COMPATIBLE
constexpr uint64_t kFixedBytes = 76;

bool TextEmpty(const RECT &r) { return r.left >= r.right || r.top >= r.bottom; }
RECT TextUnion(const RECT &a, const RECT &b) {
  if (TextEmpty(a)) return b;
  if (TextEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
RECT TextIntersection(const RECT &a, const RECT &b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The device pixels the line can paint: its glyphs and lines, its cell
// under an opaque background, cut by a clipping rect; and an opaque rect.
RECT TextBounds(const Dc &dc, font_detail::Font &font, POINT at, const font_detail::TextLayout &layout,
                uint32_t options, const RECT *rect) {
  const font_detail::LineStyle style{font.logical.lfUnderline != 0, font.logical.lfStrikeOut != 0};
  RECT touched = font_detail::InkBox(*font.real, at, layout, style);
  if (dc.state.bkMode == OPAQUE) {
    const int width = layout.positions.back();
    touched = TextUnion(touched, RECT{at.x + std::min(0, width), at.y, at.x + std::max(0, width),
                                      at.y + font.real->Metrics().tmHeight});
  }
  if (rect && (options & ETO_CLIPPED)) touched = TextIntersection(touched, ToDeviceRect(dc, *rect));
  if (rect && (options & ETO_OPAQUE)) touched = TextUnion(touched, ToDeviceRect(dc, *rect));
  return PixelBounds(touched, 0);
}
}  // namespace
}  // namespace record_text

using namespace record_text;

// Bounds, the graphics mode, the scales (hundredths of a millimetre a
// pixel), then the text: its reference point, count, place, options, rect
// and the place of its advances; the UTF-16 units; the advances. A
// character of two units has its advance on the first and 0 on the
// second. Without a rect the options that need one are left out.
bool RecordTextOut(Dc &dc, font_detail::Font &font, int x, int y, uint32_t options, const RECT *rect,
                   std::u32string codes, const int *dx) {
  font_detail::TextLayout layout;
  font_detail::LayOut(*font.real, std::move(codes), dx, dc.state.charExtra, &layout);
  const std::u16string text = Utf16Of(layout.codes);
  const RECT bounds = TextBounds(dc, font, ToDevice(dc, POINT{x, y}), layout, options, rect);
  const uint64_t count = text.size(), stringBytes = Padded4(size_t(2 * count));
  const uint64_t size = kFixedBytes + stringBytes + 4 * count;
  const ReferenceDevice &device = dc.recorder->Device();
  const float xScale = float(device.micrometres.cx) / float(10 * device.pixels.cx);
  const float yScale = float(device.micrometres.cy) / float(10 * device.pixels.cy);

  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  if (!r.Fits(size)) return false;
  FieldWriter out(r.Add(EMR_EXTTEXTOUTW, size_t(size)) + 8);
  out.Rect(bounds).U32(kCompatibleGraphics).Float(xScale).Float(yScale);
  out.S32(x).S32(y).U32(uint32_t(count)).U32(uint32_t(kFixedBytes));
  out.U32(rect ? options : options & ~(ETO_OPAQUE | ETO_CLIPPED)).Rect(rect ? *rect : RECT{});
  out.U32(uint32_t(kFixedBytes + stringBytes));
  for (char16_t unit : text) out.U16(uint16_t(unit));
  if (count % 2) out.U16(0);
  for (size_t i = 0; i < layout.codes.size(); ++i) {
    out.S32(layout.positions[i + 1] - layout.positions[i]);
    if (layout.codes[i] >= 0x10000) out.S32(0);
  }
  r.Touch(bounds);
  return true;
}
}  // namespace platform::gdi_detail
