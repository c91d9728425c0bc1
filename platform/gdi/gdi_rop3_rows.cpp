// Raster operations of three operands over rows of pixels.
//
// For one pattern pixel P the truth table of bit (P << 2 | S << 1 | D)
// leaves a function of source and destination alone, four minterm masks
// m0 to m3, one per (S, D): each bit of m_k is the table's bit for that
// bit of P. The result is then
//   (S & ((D & m3) | (~D & m2))) | (~S & ((D & m1) | (~D & m0))),
// any code in a handful of operations a pixel. A solid brush needs one set
// of masks; a pattern one set per cell. The codes the drawing of images
// uses most have loops of their own.
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
constexpr uint32_t kRopColourBits = 0x00FFFFFF;
uint32_t SpreadBit(uint32_t bit) { return bit ? kRopColourBits : 0; }
}  // namespace

Rop3Rows::Minterms Rop3Rows::MintermsOf(uint32_t rop, uint32_t p) {
  const uint32_t bits = rop >> 16 & 0xFF;
  Minterms out;
  for (int k = 0; k < 4; ++k) out.m[k] = (p & SpreadBit(bits >> (4 + k) & 1)) | (~p & SpreadBit(bits >> k & 1));
  return out;
}

Rop3Rows::Rop3Rows(uint32_t rop, const Source &pattern, POINT origin) {
  switch (rop & 0x00FF0000) {
    case SRCCOPY & 0x00FF0000: kind_ = Kind::kCopy; break;
    case SRCAND & 0x00FF0000: kind_ = Kind::kAnd; break;
    case SRCPAINT & 0x00FF0000: kind_ = Kind::kOr; break;
    case SRCINVERT & 0x00FF0000: kind_ = Kind::kXor; break;
    case MERGEPAINT & 0x00FF0000: kind_ = Kind::kNotSourceOr; break;
    case 0x00220000: kind_ = Kind::kNotSourceAnd; break;
    case 0x00EA0000: kind_ = pattern.pattern ? Kind::kTable : Kind::kSourceAndPatternOr; break;
    default: kind_ = Kind::kTable;
  }
  patternPixel_ = pattern.pixel & kRopColourBits;
  if (kind_ != Kind::kTable) return;
  patterned_ = pattern.pattern && (((rop >> 16) ^ (rop >> 20)) & 0x0F);
  if (!patterned_) {
    solid_ = MintermsOf(rop, patternPixel_);
    return;
  }
  origin_ = {origin.x + pattern.origin.x, origin.y + pattern.origin.y};
  for (int i = 0; i < 64; ++i) cells_[i] = MintermsOf(rop, pattern.cells[i] & kRopColourBits);
}

void Rop3Rows::Apply(uint32_t *d, const uint32_t *s, int count, int x, int y) const {
  switch (kind_) {
    case Kind::kCopy: std::memmove(d, s, size_t(count) * sizeof *d); return;
    case Kind::kAnd:
      for (int i = 0; i < count; ++i) d[i] &= s[i];
      return;
    case Kind::kOr:
      for (int i = 0; i < count; ++i) d[i] |= s[i];
      return;
    case Kind::kXor:
      for (int i = 0; i < count; ++i) d[i] ^= s[i];
      return;
    case Kind::kNotSourceOr:
      for (int i = 0; i < count; ++i) d[i] = (~s[i] | d[i]) & kRopColourBits;
      return;
    case Kind::kNotSourceAnd:
      for (int i = 0; i < count; ++i) d[i] &= ~s[i];
      return;
    case Kind::kSourceAndPatternOr:
      for (int i = 0; i < count; ++i) d[i] |= s[i] & patternPixel_;
      return;
    case Kind::kTable: break;
  }
  auto combine = [](const Minterms &m, uint32_t sp, uint32_t dp) {
    return ((sp & ((dp & m.m[3]) | (~dp & m.m[2]))) | (~sp & ((dp & m.m[1]) | (~dp & m.m[0])))) & kRopColourBits;
  };
  if (!patterned_) {
    for (int i = 0; i < count; ++i) d[i] = combine(solid_, s[i], d[i]);
    return;
  }
  const Minterms *row = cells_ + ((y - origin_.y) & 7) * 8;
  int column = (x - origin_.x) & 7;
  for (int i = 0; i < count; ++i) {
    d[i] = combine(row[column], s[i], d[i]);
    column = (column + 1) & 7;
  }
}
}  // namespace platform::gdi_detail
