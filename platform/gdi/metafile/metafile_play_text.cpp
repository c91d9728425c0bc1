// Text of the metafile: EMR_EXTTEXTOUTW (UTF-16) and EMR_EXTTEXTOUTA
// (bytes of the font's code page), their text and advances found through
// the offsets of the record's text block.
//
// The reference point goes through the mapping; the text alignment the
// records set places the text's cell on it (left, right or centre; top,
// baseline or bottom). Advances are mapped as positions from the first
// character, so rounding never adds up along a line. Text drawn in glyph
// indices names no characters and is passed over, and the current
// position is not used or moved: text is placed at its reference point.
#include <cmath>
#include <string>

#include "platform/fonts.h"
#include "platform/gdi/metafile/metafile_player.h"
#include "platform/little_endian.h"

namespace platform::gdi_detail::emf_play {
namespace text_records {
// Options of the text block beyond the target's two: advances given as
// pairs (across, down), and text of glyph indices.
constexpr uint32_t kAdvancePairs = 0x2000;
constexpr uint32_t kGlyphIndices = 0x0010;
// A record's line longer than this is refused: its advances, and the
// room it takes, stay well within 32 bits.
constexpr uint32_t kMaxUnits = uint32_t(kMaxShapeSide);

// Field offsets of the text block.
constexpr uint32_t kReference = 36, kCount = 44, kTextAt = 48, kOptions = 52, kBox = 56, kAdvancesAt = 72;

// Device pixels per logical unit of the target, across.
double TargetDeviceScale(const Dc &dc) {
  const DcState &s = dc.state;
  return s.mapMode == MM_ANISOTROPIC ? double(s.viewportExtent.cx) / s.windowExtent.cx : 1.0;
}

// Logical units of the target of a length in its device pixels.
POINT TargetLogicalOf(const Dc &dc, int x, int y) {
  const DcState &s = dc.state;
  if (s.mapMode != MM_ANISOTROPIC) return {x, y};
  return {int32_t(std::lround(double(x) * s.windowExtent.cx / s.viewportExtent.cx)),
          int32_t(std::lround(double(y) * s.windowExtent.cy / s.viewportExtent.cy))};
}

bool HasSurrogates(const std::u16string &text) {
  for (char16_t c : text)
    if (c >= 0xD800 && c <= 0xDFFF) return true;
  return false;
}
}  // namespace text_records

bool Player::TextRecord(Record &r) {
  using namespace text_records;
  const bool wide = r.Type() == EMR_EXTTEXTOUTW;
  const uint32_t count = r.U32(kCount), textAt = r.U32(kTextAt), options = r.U32(kOptions);
  const uint32_t advancesAt = r.U32(kAdvancesAt);
  const uint32_t advanceBytes = options & kAdvancePairs ? 8 : 4;
  if (count > kMaxUnits || !r.Holds(textAt, count, wide ? 2 : 1) ||
      (advancesAt != 0 && !r.Holds(advancesAt, count, advanceBytes)))
    return false;
  if (options & kGlyphIndices) return true;

  std::u16string wideText;
  std::string text;
  if (wide) {
    wideText.resize(count);
    for (uint32_t i = 0; i < count; ++i) wideText[i] = char16_t(LoadLittle16(r.At(textAt + 2 * i)));
  } else {
    text.assign(reinterpret_cast<const char *>(r.At(textAt)), count);
  }
  // Advances as device pixels of the target: each character's position
  // from the first is mapped, and the advance is the step between them.
  // The target refuses advances for characters of two units: those are
  // laid out by the font.
  std::vector<int> advances;
  int width = 0;
  if (advancesAt != 0 && !(wide && HasSurrogates(wideText))) {
    const double scale = toTarget_.sx * TargetDeviceScale(target_);
    advances.resize(count);
    int64_t position = 0;
    int previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
      position += r.S32(advancesAt + advanceBytes * i);
      const int next = int(std::lround(std::clamp(double(position) * scale, -kCoordinateReach, kCoordinateReach)));
      // Places lie within the reach either way, so a step may be one more
      // than an int holds: it is held at the largest.
      advances[i] = int(std::min<int64_t>(int64_t(next) - previous, INT32_MAX));
      previous = next;
    }
    width = previous;
  } else {
    SIZE extent{};
    const bool measured = wide ? GetTextExtentPoint32W(dc_, wideText.data(), int(count), &extent)
                               : GetTextExtentPoint32A(dc_, text.data(), int(count), &extent);
    if (!measured) return false;
    width = extent.cx;
  }
  TEXTMETRICA metrics{};
  if (!GetTextMetricsA(dc_, &metrics) || std::abs(width) > kMaxShapeSide) return false;

  // The cell's top-left corner, from the reference point and the alignment.
  int shiftX = 0, shiftY = 0;
  const uint32_t across = textAlign_ & kAlignHorizontal, down = textAlign_ & kAlignVertical;
  if (across == kAlignRight) shiftX = -width;
  if (across == kAlignCenter) shiftX = -width / 2;
  if (down == kAlignBottom) shiftY = -metrics.tmHeight;
  if (down == kAlignBaseline) shiftY = -metrics.tmAscent;
  const POINT reference = Target(r.Point(kReference));
  const POINT shift = TargetLogicalOf(target_, shiftX, shiftY);
  const POINT at{reference.x + shift.x, reference.y + shift.y};

  const uint32_t drawn = options & (ETO_OPAQUE | ETO_CLIPPED);
  RECT box{};
  if (drawn) {
    const RECT t = TargetRect(r.Rect(kBox));
    box = {std::min(t.left, t.right), std::min(t.top, t.bottom), std::max(t.left, t.right), std::max(t.top, t.bottom)};
  }
  const POINT reach[4] = {at, reference, drawn ? POINT{box.left, box.top} : at,
                          drawn ? POINT{box.right, box.bottom} : at};
  if (!PointsWithin(reach, 4)) return false;
  const int *dx = advances.empty() ? nullptr : advances.data();
  if (wide) return ExtTextOutW(dc_, at.x, at.y, drawn, drawn ? &box : nullptr, wideText.data(), count, dx);
  return ExtTextOutA(dc_, at.x, at.y, drawn, drawn ? &box : nullptr, text.data(), count, dx);
}
}  // namespace platform::gdi_detail::emf_play
