// The metafile's objects: pens, brushes, fonts and palettes made from its
// records into the slots of its own object table, selected into the
// target and deleted again.
//
// Slots run from 1 to the header's handle count less one (0 is never an
// object); an index with the top bit set names a stock object. The player
// deletes every object it made when playback ends; one the metafile
// deletes while the target still holds it (selected, or in a saved state)
// is deleted then too.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/fonts.h"
#include "platform/gdi/metafile/metafile_player.h"
#include "platform/locale/utf8_text.h"

namespace platform::gdi_detail::emf_play {
namespace object_records {
// Pen styles of the records beyond those the target offers: the inside
// frame (drawn solid), dots on every other pixel (drawn dotted) and a
// style of the caller's runs (drawn solid).
constexpr uint32_t kInsideFrame = 6;
constexpr uint32_t kUserStyle = 7;
constexpr uint32_t kAlternate = 8;
constexpr uint32_t kSquareEnds = 0x100;
constexpr uint32_t kHatched = 2;  // a brush of lines, drawn as its colour

bool PenKind(uint32_t style, uint32_t *kind) {
  const uint32_t k = style & PS_STYLE_MASK;
  if (k <= PS_NULL) {
    *kind = k;
  } else if (k == kInsideFrame || k == kUserStyle) {
    *kind = PS_SOLID;
  } else if (k == kAlternate) {
    *kind = PS_DOT;
  } else {
    return false;
  }
  return true;
}

// The top-left 8 x 8 pixels of an image (the image repeated when smaller),
// row by row: pixels 0x00RRGGBB, or for a one-bit image its bits as they
// stand (1 or 0), whatever its colour table says.
bool PatternCells(const RecordDib &dib, bool rawBits, uint32_t (&cells)[64]) {
  DibFormat f;
  if (!ReadDibFormat(dib.info, dib.infoSize, true, &f) || dib.bitsSize / f.rowBytes < size_t(f.height)) return false;
  if (rawBits && f.bitCount != 1) return false;
  const int columns = std::min(f.width, 8);
  uint32_t row[8];
  for (int y = 0; y < 8; ++y) {
    const int seen = y % f.height;
    const uint8_t *line = dib.bits + size_t(f.topDown ? seen : f.height - 1 - seen) * f.rowBytes;
    if (rawBits) {
      for (int x = 0; x < columns; ++x) row[x] = line[x / 8] >> (7 - x % 8) & 1;
    } else {
      DecodeDibRow(f, line, 0, columns, row);
    }
    for (int x = 0; x < 8; ++x) cells[y * 8 + x] = row[x % columns];
  }
  return true;
}

HBRUSH PatternBrush(const RecordDib &dib, bool mono) {
  uint32_t cells[64];
  if (!PatternCells(dib, mono, cells)) return 0;
  auto brush = std::make_unique<Brush>();
  if (mono) {
    brush->style = BS_PATTERN;
    for (int y = 0; y < 8; ++y) {
      uint8_t bits = 0;
      for (int x = 0; x < 8; ++x) bits = uint8_t(bits << 1 | cells[y * 8 + x]);
      brush->pattern[y] = bits;
    }
  } else {
    brush->style = BS_DIBPATTERNPT;
    std::copy(std::begin(cells), std::end(cells), brush->cells);
  }
  return AddObject(std::move(brush));
}

// A face name of UTF-16 units, NUL-terminated within its 32 units, as the
// font set takes it: UTF-8, cut at a character so it ends within 31 bytes.
void FaceNameOf(Record &r, uint32_t offset, char (&face)[LF_FACESIZE]) {
  std::u16string units;
  for (uint32_t i = 0; i < LF_FACESIZE; ++i) {
    const char16_t unit = char16_t(r.U16(offset + 2 * i));
    if (unit == 0) break;
    units.push_back(unit);
  }
  std::string utf8 = WideToUtf8(units.data(), units.size());
  size_t length = std::min<size_t>(utf8.size(), LF_FACESIZE - 1);
  while (length > 0 && length < utf8.size() && (uint8_t(utf8[length]) & 0xC0) == 0x80) --length;
  std::fill(std::begin(face), std::end(face), '\0');
  std::copy_n(utf8.begin(), length, face);
}
}  // namespace object_records

bool ReadRecordDib(Record &r, uint32_t fieldsAt, RecordDib *out) {
  const uint32_t infoAt = r.U32(fieldsAt), infoSize = r.U32(fieldsAt + 4);
  const uint32_t bitsAt = r.U32(fieldsAt + 8), bitsSize = r.U32(fieldsAt + 12);
  *out = RecordDib{};
  if (infoSize == 0) return !r.Bad();
  if (!r.Holds(infoAt, 1, infoSize) || !r.Holds(bitsAt, 1, bitsSize)) return false;
  *out = RecordDib{r.At(infoAt), infoSize, r.At(bitsAt), bitsSize};
  return true;
}

bool Player::CreationIndex(Record &r, uint32_t offset, uint32_t *index) {
  *index = r.U32(offset);
  if (*index == 0 || *index >= metafile_.info.header.nHandles) return false;
  // A slot made again gives up what it held.
  const auto held = objects_.find(*index);
  if (held != objects_.end()) {
    Discard(held->second);
    objects_.erase(held);
  }
  return true;
}

bool Player::Keep(uint32_t index, HGDIOBJ object) {
  if (!object) return false;
  objects_[index] = object;
  return true;
}

HGDIOBJ Player::ObjectAt(uint32_t index) const {
  if (index & kEnhStockObject) {
    const uint32_t which = index & ~kEnhStockObject;
    return which <= uint32_t(DEFAULT_GUI_FONT) ? GetStockObject(int(which)) : 0;
  }
  const auto it = objects_.find(index);
  return it == objects_.end() ? 0 : it->second;
}

void Player::Discard(HGDIOBJ object) {
  if (!DeleteObject(object)) discarded_.push_back(object);
}

void Player::DeleteObjects() {
  for (const auto &[index, object] : objects_) DeleteObject(object);
  for (HGDIOBJ object : discarded_) DeleteObject(object);
  objects_.clear();
  discarded_.clear();
}

bool Player::CreatePenRecord(Record &r) {
  using namespace object_records;
  uint32_t index, kind;
  if (!CreationIndex(r, 8, &index)) return false;
  if (r.Type() == EMR_CREATEPEN) {
    const int32_t width = r.S32(16);
    if (!PenKind(r.U32(12), &kind) || width < 0) return false;
    return Keep(index, CreatePen(kind, TargetWidth(width), r.U32(24)));
  }
  // An extended pen: its style runs are dropped with the style that uses
  // them, square ends become flat ones and every join is round; any brush
  // draws as its colour.
  const uint32_t style = r.U32(28), width = r.U32(32), brushStyle = r.U32(36), styleRuns = r.U32(48);
  if (!r.Holds(52, styleRuns, 4) || !PenKind(style, &kind) || width > uint32_t(INT32_MAX)) return false;
  const uint32_t type = style & PS_TYPE_MASK;
  if (type != PS_COSMETIC && type != PS_GEOMETRIC) return false;
  if (brushStyle == BS_NULL) kind = PS_NULL;
  uint32_t caps = style & PS_ENDCAP_MASK;
  caps = caps == PS_ENDCAP_ROUND ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT;
  const LOGBRUSH brush{BS_SOLID, r.U32(40), 0};
  if (type == PS_COSMETIC) return Keep(index, ExtCreatePen(PS_COSMETIC | kind, 1, &brush, 0, nullptr));
  const uint32_t scaled = uint32_t(std::min(TargetWidth(int(width)), 0x7FFF));
  return Keep(index, ExtCreatePen(PS_GEOMETRIC | caps | kind, scaled, &brush, 0, nullptr));
}

bool Player::CreateBrushRecord(Record &r) {
  using namespace object_records;
  uint32_t index;
  if (!CreationIndex(r, 8, &index)) return false;
  if (r.Type() == EMR_CREATEBRUSHINDIRECT) {
    const uint32_t style = r.U32(12);
    const COLORREF colour = r.U32(16);
    if (style == BS_SOLID || style == kHatched) return Keep(index, CreateSolidBrush(colour));
    if (style != BS_NULL) return false;
    const LOGBRUSH none{BS_NULL, 0, 0};
    return Keep(index, CreateBrushIndirect(&none));
  }
  // A pattern of a one-bit image takes the text and background colours;
  // an image pattern keeps its own, which its colour table gives.
  const bool mono = r.Type() == EMR_CREATEMONOBRUSH;
  RecordDib dib;
  if (!ReadRecordDib(r, 16, &dib) || !dib.Present()) return false;
  if (!mono && r.U32(12) != DIB_RGB_COLORS) return false;
  return Keep(index, PatternBrush(dib, mono));
}

// The logical font scaled as the mapping scales: heights by the vertical
// scale, average widths by the horizontal one.
bool Player::CreateFontRecord(Record &r) {
  uint32_t index;
  if (!CreationIndex(r, 8, &index)) return false;
  LOGFONTA font{};
  font.lfHeight = TargetHeight(r.S32(12));
  const int32_t width = r.S32(16);
  if (width != 0) {
    const double across = std::clamp(std::round(std::fabs(double(width) * ScaleX())), 1.0, double(1 << 20));
    font.lfWidth = width < 0 ? -int32_t(across) : int32_t(across);
  }
  font.lfEscapement = r.S32(20);
  font.lfOrientation = r.S32(24);
  font.lfWeight = r.S32(28);
  font.lfItalic = r.U8(32);
  font.lfUnderline = r.U8(33);
  font.lfStrikeOut = r.U8(34);
  font.lfCharSet = r.U8(35);
  font.lfOutPrecision = r.U8(36);
  font.lfClipPrecision = r.U8(37);
  font.lfQuality = r.U8(38);
  font.lfPitchAndFamily = r.U8(39);
  object_records::FaceNameOf(r, 40, font.lfFaceName);
  return Keep(index, CreateFontIndirectA(&font));
}

bool Player::PaletteRecord(Record &r) {
  switch (r.Type()) {
    case EMR_CREATEPALETTE: {
      uint32_t index;
      const uint32_t count = r.U16(14);
      if (!CreationIndex(r, 8, &index) || count == 0 || !r.Holds(16, count, 4)) return false;
      // A LOGPALETTE: version and count, then the entries red, green, blue, flags.
      std::vector<uint32_t> block(1 + count);
      std::memcpy(block.data(), r.At(12), 4 + 4 * size_t(count));
      return Keep(index, CreatePalette(reinterpret_cast<const LOGPALETTE *>(block.data())));
    }
    case EMR_SETPALETTEENTRIES: {
      Palette *palette = Find<Palette>(ObjectAt(r.U32(8)));
      const uint32_t start = r.U32(12), count = r.U32(16);
      if (!palette || palette->stock || !r.Holds(20, count, 4)) return false;
      // Entries past the palette's end are left out, as setting them would.
      const size_t size = palette->entries.size();
      for (uint32_t i = 0; i < count && size_t(start) + i < size; ++i) {
        const uint8_t *e = r.At(20 + 4 * i);
        palette->entries[start + i] = PALETTEENTRY{e[0], e[1], e[2], e[3]};
      }
      return true;
    }
    case EMR_SELECTPALETTE: {
      const HGDIOBJ palette = ObjectAt(r.U32(8));
      return palette && SelectPalette(dc_, palette, false) != 0;
    }
    case EMR_REALIZEPALETTE: RealizePalette(dc_); return true;
    default: return false;
  }
}

bool Player::ObjectRecord(Record &r) {
  switch (r.Type()) {
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: return CreatePenRecord(r);
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: return CreateBrushRecord(r);
    case EMR_EXTCREATEFONTINDIRECTW: return CreateFontRecord(r);
    case EMR_SELECTOBJECT: {
      const HGDIOBJ object = ObjectAt(r.U32(8));
      return object && SelectObject(dc_, object) != 0;
    }
    case EMR_DELETEOBJECT: {
      const uint32_t index = r.U32(8);
      if (index & kEnhStockObject) return true;  // stock objects stay
      const auto held = objects_.find(index);
      if (held == objects_.end()) return false;
      Discard(held->second);
      objects_.erase(held);
      return true;
    }
    default: return PaletteRecord(r);
  }
}
}  // namespace platform::gdi_detail::emf_play
