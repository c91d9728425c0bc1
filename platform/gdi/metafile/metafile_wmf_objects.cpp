// The converter's object table: records that make pens, brushes, fonts,
// palettes and regions, select them and delete them, and the records that
// use regions.
//
// A made object takes the lowest free slot below the header's slot count,
// as the records that name it assume; a record that makes something the
// layer cannot make still takes its slot, so later indices stay right.
// The table grows with the slots taken, never to the header's count
// unread.
#include <cstring>

#include "platform/fonts.h"
#include "platform/gdi/metafile/metafile_wmf.h"

namespace platform::gdi_detail::wmf {
namespace {
constexpr uint16_t kPenInsideFrame = 6;  // drawn as a solid pen
constexpr uint32_t kBrushHatched = 2;    // drawn as a solid brush of its colour
// Words of the fixed fields of a font record before its face name.
constexpr uint32_t kFontFixedWords = 9;
// A pattern brush takes the top-left 8 x 8 pixels of its bitmap.
constexpr int kPatternSide = 8;

WmfObject MadeOf(WmfObject::Kind kind, HGDIOBJ handle) {
  WmfObject object;
  object.kind = handle ? kind : WmfObject::Kind::kNothing;
  object.handle = handle;
  return object;
}

WmfObject PenOf(const WmfRecord &r) {
  uint16_t style = r.U16(0);
  if ((style & PS_STYLE_MASK) == kPenInsideFrame) style = uint16_t((style & ~PS_STYLE_MASK) | PS_SOLID);
  return MadeOf(WmfObject::Kind::kPen, CreatePen(style, r.S16(1), r.U32(3)));
}

WmfObject BrushOf(const WmfRecord &r) {
  LOGBRUSH brush{r.U16(0), r.U32(1), 0};
  if (brush.lbStyle == kBrushHatched) brush.lbStyle = BS_SOLID;
  if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL) return MadeOf(WmfObject::Kind::kBrush, 0);
  return MadeOf(WmfObject::Kind::kBrush, CreateBrushIndirect(&brush));
}

// The pattern of a device-independent bitmap: the nearer of black and
// white for each of the top-left 8 x 8 pixels, the bitmap repeated when it
// is smaller. The layer's pattern brushes are of one bit: 0 bits paint the
// text colour and 1 bits the background colour.
HBRUSH PatternBrushOf(const uint8_t *dib, size_t size) {
  size_t infoSize = 0;
  DibFormat format;
  if (!PackedDibInfoSize(dib, size, &infoSize) || !ReadDibFormat(dib, infoSize, true, &format)) return 0;
  const size_t rows = size - infoSize;
  const int height = std::min(format.height, kPatternSide);
  if (format.rowBytes == 0 || rows / format.rowBytes < size_t(format.height)) return 0;
  uint16_t bits[kPatternSide] = {};  // rows of whole 16-bit words, leftmost pixel in the high bit
  uint32_t pixels[kPatternSide];
  const int width = std::min(format.width, kPatternSide);
  for (int y = 0; y < kPatternSide; ++y) {
    const int line = format.topDown ? y % height : format.height - 1 - y % height;
    DecodeDibRow(format, dib + infoSize + size_t(line) * format.rowBytes, 0, width, pixels);
    uint8_t row = 0;
    for (int x = 0; x < kPatternSide; ++x)
      if (MonoOf(pixels[x % width])) row |= uint8_t(0x80 >> x);
    bits[y] = uint16_t(row);  // the row's first byte, low byte first in memory
  }
  const HBITMAP bitmap = CreateBitmap(kPatternSide, kPatternSide, 1, 1, bits);
  if (!bitmap) return 0;
  const HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

// Height, width, escapement, orientation and weight, eight bytes of
// style, character set and precision, then the face name.
bool FontOf(const WmfRecord &r, WmfObject *object) {
  if (!r.Has(kFontFixedWords)) return false;
  LOGFONTA font{};
  font.lfHeight = r.S16(0);
  font.lfWidth = r.S16(1);
  font.lfEscapement = r.S16(2);
  font.lfOrientation = r.S16(3);
  font.lfWeight = r.S16(4);
  const uint8_t *bytes = r.BytesAt(5);
  font.lfItalic = bytes[0];
  font.lfUnderline = bytes[1];
  font.lfStrikeOut = bytes[2];
  font.lfCharSet = bytes[3];
  font.lfOutPrecision = bytes[4];
  font.lfClipPrecision = bytes[5];
  font.lfQuality = bytes[6];
  font.lfPitchAndFamily = bytes[7];
  const size_t faceBytes = std::min(r.BytesFrom(kFontFixedWords), size_t(LF_FACESIZE - 1));
  const uint8_t *face = r.BytesAt(kFontFixedWords);
  for (size_t i = 0; i < faceBytes && face[i]; ++i) font.lfFaceName[i] = char(face[i]);
  *object = MadeOf(WmfObject::Kind::kFont, CreateFontIndirectA(&font));
  return true;
}

// Palette entries are red, green, blue and flags, after the version and
// the entry count.
bool PaletteOf(const WmfRecord &r, WmfObject *object) {
  if (!r.Has(2)) return false;
  const uint32_t count = r.U16(1);
  if (!r.Has(2 + uint64_t(count) * 2)) return false;
  std::vector<uint8_t> bytes(4 + 4 * size_t(std::max<uint32_t>(count, 1)));
  auto *palette = reinterpret_cast<LOGPALETTE *>(bytes.data());
  palette->palVersion = r.U16(0);
  palette->palNumEntries = uint16_t(count);
  std::memcpy(palette->palPalEntry, r.BytesAt(2), 4 * size_t(count));
  *object = MadeOf(WmfObject::Kind::kPalette, CreatePalette(palette));
  return true;
}

// A region: 11 words of header (the scan count at word 5), then scans of
// a count of x values, top, bottom, the x values and the count again.
bool RegionOf(const WmfRecord &r, WmfObject *object) {
  constexpr uint32_t kRegionHeaderWords = 11, kScanCountAt = 5, kScanFixedWords = 4;
  if (!r.Has(kRegionHeaderWords)) return false;
  const uint32_t scans = r.U16(kScanCountAt);
  object->kind = WmfObject::Kind::kRegion;
  uint32_t at = kRegionHeaderWords;
  for (uint32_t i = 0; i < scans; ++i) {
    if (!r.Has(uint64_t(at) + kScanFixedWords)) return false;
    const uint32_t count = r.U16(at);
    if (count % 2 || !r.Has(uint64_t(at) + kScanFixedWords + count) || r.U16(at + 3 + count) != count) return false;
    const int top = r.S16(at + 1), bottom = r.S16(at + 2);
    for (uint32_t k = 0; k < count; k += 2)
      object->rects.push_back(RECT{r.S16(at + 3 + k), top, r.S16(at + 4 + k), bottom});
    at += kScanFixedWords + count;
  }
  return true;
}
}  // namespace

bool PackedDibInfoSize(const uint8_t *dib, size_t size, size_t *infoSize) {
  DibFormat format;
  if (!ReadDibFormat(dib, size, false, &format)) return false;
  *infoSize = format.tableOffset + size_t(format.colours) * (format.coreTable ? 3 : 4);
  return *infoSize <= size;
}

bool WmfConverter::Place(WmfObject object) {
  size_t slot = 0;
  while (slot < objects_.size() && objects_[slot].kind != WmfObject::Kind::kEmpty) ++slot;
  if (slot >= slots_) {
    // No slot left: the object is not made, and the records naming it find
    // nothing.
    if (object.handle) DeleteObject(object.handle);
    return true;
  }
  if (slot == objects_.size()) objects_.emplace_back();
  objects_[slot] = std::move(object);
  return true;
}

bool WmfConverter::CreateRecord(const WmfRecord &r) {
  WmfObject object;
  switch (r.Function()) {
    case META_CREATEPENINDIRECT:
      if (!r.Has(5)) return false;
      object = PenOf(r);
      break;
    case META_CREATEBRUSHINDIRECT:
      if (!r.Has(4)) return false;
      object = BrushOf(r);
      break;
    case META_CREATEFONTINDIRECT:
      if (!FontOf(r, &object)) return false;
      break;
    case META_CREATEPALETTE:
      if (!PaletteOf(r, &object)) return false;
      break;
    case META_DIBCREATEPATTERNBRUSH:
      if (!r.Has(2)) return false;
      object = MadeOf(WmfObject::Kind::kBrush,
                      r.U16(1) == DIB_RGB_COLORS ? PatternBrushOf(r.BytesAt(2), r.BytesFrom(2)) : 0);
      break;
    default:
      if (!RegionOf(r, &object)) return false;
  }
  return Place(std::move(object));
}

const WmfObject *WmfConverter::Object(uint32_t slot, WmfObject::Kind kind) const {
  return slot < objects_.size() && objects_[slot].kind == kind ? &objects_[slot] : nullptr;
}

bool WmfConverter::SelectRecord(const WmfRecord &r) {
  if (r.Function() == META_REALIZEPALETTE) {
    RealizePalette(dc_);
    return true;
  }
  if (!r.Has(1)) return false;
  const uint32_t slot = r.U16(0);
  if (r.Function() == META_SELECTPALETTE) {
    if (const WmfObject *palette = Object(slot, WmfObject::Kind::kPalette)) SelectPalette(dc_, palette->handle, false);
    return true;
  }
  if (slot >= objects_.size()) return true;
  const WmfObject &object = objects_[slot];
  switch (object.kind) {
    case WmfObject::Kind::kPen:
    case WmfObject::Kind::kBrush:
    case WmfObject::Kind::kFont: SelectObject(dc_, object.handle); break;
    case WmfObject::Kind::kRegion: ClipTo(&object); break;
    default: break;
  }
  return true;
}

bool WmfConverter::DeleteRecord(const WmfRecord &r) {
  if (!r.Has(1)) return false;
  const uint32_t slot = r.U16(0);
  if (slot >= objects_.size()) return true;
  WmfObject &object = objects_[slot];
  // One the context still holds goes when the recording ends.
  if (object.handle && !DeleteObject(object.handle)) leftover_.push_back(object.handle);
  object = WmfObject();
  return true;
}

void WmfConverter::DeleteObjects() {
  for (WmfObject &object : objects_)
    if (object.handle) DeleteObject(object.handle);
  for (HGDIOBJ handle : leftover_) DeleteObject(handle);
  objects_.clear();
  leftover_.clear();
}

void WmfConverter::ClipTo(const WmfObject *region) {
  hasClip_ = region != nullptr;
  clip_ = region ? InDevice(region->rects) : Region();
  SelectClip();
}

Region WmfConverter::InDevice(const std::vector<RECT> &rects) const {
  SpanSet spans;
  for (const RECT &rect : rects) {
    const RECT device = ToDeviceRect(Context(), rect);
    spans.AddRect(device.left, device.top, device.right, device.bottom);
  }
  return spans.Take();
}

HRGN RegionHandle(Region region) {
  auto object = std::make_unique<RegionObject>();
  object->region = std::move(region);
  return AddObject(std::move(object));
}

bool WmfConverter::RegionRecord(const WmfRecord &r) {
  const uint32_t function = r.Function();
  const uint32_t words = function == META_FRAMEREGION ? 4 : function == META_FILLREGION ? 2 : 1;
  if (!r.Has(words)) return false;
  const WmfObject *region = Object(r.U16(0), WmfObject::Kind::kRegion);
  if (function == META_SELECTCLIPREGION) {
    // A slot of no region selects none: the clip is removed.
    ClipTo(region);
    return true;
  }
  const WmfObject *brush = words >= 2 ? Object(r.U16(1), WmfObject::Kind::kBrush) : nullptr;
  if (!region || (words >= 2 && !brush)) return true;
  // The layer's region calls map the region from logical coordinates.
  SpanSet spans;
  for (const RECT &rect : region->rects) spans.AddRect(rect.left, rect.top, rect.right, rect.bottom);
  const HRGN handle = RegionHandle(spans.Take());
  if (!handle) return true;
  switch (function) {
    case META_FILLREGION: FillRgn(dc_, handle, brush->handle); break;
    case META_FRAMEREGION: FrameRgn(dc_, handle, brush->handle, r.S16(3), r.S16(2)); break;
    case META_INVERTREGION: InvertRgn(dc_, handle); break;
    default: PaintRgn(dc_, handle);
  }
  DeleteObject(handle);
  return true;
}
}  // namespace platform::gdi_detail::wmf
