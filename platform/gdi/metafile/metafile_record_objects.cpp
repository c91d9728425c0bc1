// The objects of a recording: pens, brushes, fonts and palettes written
// into the metafile's object slots when they are first used, selected,
// and deleted; stock objects named by their stock index.
#include <atomic>
#include <cstring>

#include "platform/font_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
namespace record_objects {
namespace {
// The header counts handles in 16 bits, slot 0 among them.
constexpr uint32_t kMostSlots = 0xFFFE;

struct Recorders {
  std::mutex lock;
  std::vector<MetaRecorder *> live;
  std::atomic<int> count{0};  // read unlocked, so deleting objects costs nothing while none records
};

Recorders &TheRecorders() {
  static Recorders *recorders = new Recorders;
  return *recorders;
}

// The GetStockObject index of a stock pen, brush, font or palette; -1 for
// another object.
int StockIndexOf(HGDIOBJ object) {
  static constexpr int kBrushes[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH};
  static constexpr int kPens[] = {WHITE_PEN, BLACK_PEN, NULL_PEN};
  static constexpr int kFonts[] = {ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT};
  static constexpr int kPalettes[] = {DEFAULT_PALETTE};
  const auto find = [object](const auto &indices) {
    for (int i : indices)
      if (GetStockObject(i) == object) return i;
    return -1;
  };
  switch (TypeOf(object)) {
    case GdiType::kBrush: return find(kBrushes);
    case GdiType::kPen: return find(kPens);
    case GdiType::kFont: return find(kFonts);
    case GdiType::kPalette: return find(kPalettes);
    default: return -1;
  }
}

// The record that makes an object, and its size; false for an object a
// metafile cannot make.
struct Creation {
  EnhRecordType type;
  uint64_t size;
};

constexpr uint64_t kPatternInfoBytes = kInfoHeaderSize + 2 * 4;  // two colours
constexpr uint64_t kPatternRowsBytes = 8 * 4;                    // eight rows of one padded byte
constexpr uint64_t kColourPatternBytes = 8 * 8 * 4;              // eight rows of eight pixels of 32 bits

bool CreationOf(HGDIOBJ object, Creation *out) {
  switch (TypeOf(object)) {
    case GdiType::kPen:
      *out = Find<Pen>(object)->extended ? Creation{EMR_EXTCREATEPEN, 52} : Creation{EMR_CREATEPEN, 28};
      return true;
    case GdiType::kBrush:
      switch (Find<Brush>(object)->style) {
        case BS_PATTERN: *out = {EMR_CREATEMONOBRUSH, 32 + kPatternInfoBytes + kPatternRowsBytes}; break;
        case BS_DIBPATTERNPT: *out = {EMR_CREATEDIBPATTERNBRUSHPT, 32 + kInfoHeaderSize + kColourPatternBytes}; break;
        default: *out = {EMR_CREATEBRUSHINDIRECT, 24}; break;
      }
      return true;
    case GdiType::kFont: *out = {EMR_EXTCREATEFONTINDIRECTW, 12 + 92}; return true;
    case GdiType::kPalette:
      *out = {EMR_CREATEPALETTE, 16 + 4 * uint64_t(Find<Palette>(object)->entries.size())};
      return true;
    default: return false;
  }
}

void WritePen(FieldWriter &out, const Pen &pen) {
  if (!pen.extended) {
    out.U32(pen.style).S32(pen.width).S32(0).U32(pen.colour);  // LOGPEN: style, width as a point, colour
    return;
  }
  // No brush bitmap; EXTLOGPEN: style, width, a solid brush of the
  // colour, no hatch, no style entries.
  out.U32(0).U32(0).U32(0).U32(0);
  out.U32(pen.style).U32(uint32_t(pen.width)).U32(BS_SOLID).U32(pen.colour).U32(0).U32(0);
}

// Pattern brushes as bottom-up DIBs of 8 x 8 after the colour use and the
// places and sizes of header and rows: of one bit, 0 bits black (the text
// colour) and 1 bits white (the background colour); or of 32 bits, a
// pattern of its own colours (as playback makes one).
void WriteBrush(FieldWriter &out, const Brush &brush) {
  const uint32_t infoAt = 32;
  switch (brush.style) {
    case BS_PATTERN: {
      const uint32_t bitsAt = uint32_t(infoAt + kPatternInfoBytes);
      out.U32(DIB_RGB_COLORS).U32(infoAt).U32(uint32_t(kPatternInfoBytes)).U32(bitsAt);
      out.U32(uint32_t(kPatternRowsBytes));
      PutInfoHeader(out, 8, 8, 1, kPatternRowsBytes);
      out.U32(0x000000).U32(0xFFFFFF);
      for (int row = 7; row >= 0; --row) out.U8(brush.pattern[row]).U8(0).U8(0).U8(0);
      return;
    }
    case BS_DIBPATTERNPT: {
      const uint32_t bitsAt = infoAt + kInfoHeaderSize;
      out.U32(DIB_RGB_COLORS).U32(infoAt).U32(kInfoHeaderSize).U32(bitsAt).U32(uint32_t(kColourPatternBytes));
      PutInfoHeader(out, 8, 8, 32, kColourPatternBytes);
      for (int row = 7; row >= 0; --row)
        for (int x = 0; x < 8; ++x) out.U32(brush.cells[row * 8 + x]);
      return;
    }
    default: out.U32(brush.style).U32(brush.colour).U32(0);  // LOGBRUSH32: style, colour, hatch
  }
}

// LOGFONTW: the LOGFONTA's numbers, its face name in UTF-16 (from the
// engine's code page), NUL-padded to 32 units.
void WriteFont(FieldWriter &out, HFONT font) {
  LOGFONTA logical{};
  FontInfo(font, int(sizeof logical), &logical);
  out.S32(logical.lfHeight).S32(logical.lfWidth).S32(logical.lfEscapement).S32(logical.lfOrientation);
  out.S32(logical.lfWeight).U8(logical.lfItalic).U8(logical.lfUnderline).U8(logical.lfStrikeOut);
  out.U8(logical.lfCharSet).U8(logical.lfOutPrecision).U8(logical.lfClipPrecision).U8(logical.lfQuality);
  out.U8(logical.lfPitchAndFamily);
  std::u32string codes;
  font_detail::DecodeCodePage(font_detail::ActiveCodePage(), logical.lfFaceName,
                              strnlen(logical.lfFaceName, LF_FACESIZE), &codes);
  std::u16string face = Utf16Of(codes);
  face.resize(LF_FACESIZE - 1);  // cut, or padded with NULs
  for (char16_t unit : face) out.U16(uint16_t(unit));
  out.U16(0);
}

void WritePalette(FieldWriter &out, const Palette &palette) {
  out.U16(0x300).U16(uint16_t(palette.entries.size()));  // LOGPALETTE: version, count, entries
  for (const PALETTEENTRY &e : palette.entries) out.U8(e.peRed).U8(e.peGreen).U8(e.peBlue).U8(e.peFlags);
}

void WriteCreation(uint8_t *record, uint32_t slot, HGDIOBJ object) {
  FieldWriter out(record + 8);
  out.U32(slot);
  switch (TypeOf(object)) {
    case GdiType::kPen: WritePen(out, *Find<Pen>(object)); break;
    case GdiType::kBrush: WriteBrush(out, *Find<Brush>(object)); break;
    case GdiType::kFont: WriteFont(out, object); break;
    case GdiType::kPalette: WritePalette(out, *Find<Palette>(object)); break;
    default: break;
  }
}

uint32_t PaletteKey(const PALETTEENTRY &e) {
  return uint32_t(e.peRed) | uint32_t(e.peGreen) << 8 | uint32_t(e.peBlue) << 16 | uint32_t(e.peFlags) << 24;
}
}  // namespace
}  // namespace record_objects

using namespace record_objects;

void RegisterRecorder(MetaRecorder *recorder) {
  Recorders &r = TheRecorders();
  std::lock_guard<std::mutex> hold(r.lock);
  r.live.push_back(recorder);
  r.count.fetch_add(1);
}

void UnregisterRecorder(MetaRecorder *recorder) {
  Recorders &r = TheRecorders();
  std::lock_guard<std::mutex> hold(r.lock);
  r.live.erase(std::find(r.live.begin(), r.live.end(), recorder));
  r.count.fetch_sub(1);
}

void ForgetRecordedObject(HGDIOBJ object) {
  Recorders &r = TheRecorders();
  if (r.count.load() == 0) return;
  std::lock_guard<std::mutex> hold(r.lock);
  for (MetaRecorder *recorder : r.live) {
    auto held = recorder->Hold();
    const uint32_t slot = recorder->SlotOf(object);
    if (!slot) continue;
    // A slot whose deletion cannot be recorded is never taken again.
    uint8_t *record = recorder->Add(EMR_DELETEOBJECT, 12);
    if (record) FieldWriter(record + 8).U32(slot);
    recorder->FreeSlot(object, record != nullptr);
  }
}

uint32_t MetaRecorder::SlotOf(HGDIOBJ object) const {
  const auto found = slots_.find(object);
  return found == slots_.end() ? 0 : found->second;
}

uint32_t MetaRecorder::TakeSlot(HGDIOBJ object) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = *freeSlots_.begin();
    freeSlots_.erase(freeSlots_.begin());
  } else if (slotCount_ < kMostSlots) {
    slot = ++slotCount_;
  } else {
    return 0;
  }
  slots_[object] = slot;
  return slot;
}

void MetaRecorder::FreeSlot(HGDIOBJ object, bool reuse) {
  const auto found = slots_.find(object);
  if (found == slots_.end()) return;
  if (reuse) freeSlots_.insert(found->second);
  slots_.erase(found);
}

size_t MetaRecorder::NewPaletteEntries(HPALETTE palette, const std::vector<PALETTEENTRY> &entries) const {
  if (palettes_.count(palette)) return 0;
  std::unordered_set<uint32_t> added;
  for (const PALETTEENTRY &e : entries)
    if (!paletteColours_.count(PaletteKey(e))) added.insert(PaletteKey(e));
  return added.size();
}

void MetaRecorder::AddPalette(HPALETTE palette, const std::vector<PALETTEENTRY> &entries) {
  if (!palettes_.insert(palette).second) return;
  for (const PALETTEENTRY &e : entries)
    if (paletteColours_.insert(PaletteKey(e)).second) palette_.push_back(e);
}

uint32_t IndexForUse(MetaRecorder &recorder, HGDIOBJ object, uint64_t following, uint64_t morePalette) {
  const GdiObject *found = FindObject(object, TypeOf(object));
  if (!found) return 0;
  if (found->stock) {
    const int index = StockIndexOf(object);
    return index >= 0 && recorder.Fits(following, morePalette) ? kEnhStockObject | uint32_t(index) : 0;
  }
  if (const uint32_t slot = recorder.SlotOf(object)) return recorder.Fits(following, morePalette) ? slot : 0;
  Creation creation;
  if (!CreationOf(object, &creation) || !recorder.Fits(creation.size + following, morePalette)) return 0;
  const uint32_t slot = recorder.TakeSlot(object);
  if (slot) WriteCreation(recorder.Add(creation.type, size_t(creation.size)), slot, object);
  return slot;
}

bool RecordSelectObject(Dc &dc, HGDIOBJ object) {
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  const uint32_t index = IndexForUse(r, object, 12, 0);
  if (!index) return false;
  FieldWriter(r.Add(EMR_SELECTOBJECT, 12) + 8).U32(index);
  return true;
}

bool RecordSelectPalette(Dc &dc, HPALETTE palette) {
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  const Palette *p = Find<Palette>(palette);
  // The default palette gives the metafile's palette nothing.
  const bool counted = p && !p->stock;
  const size_t added = counted ? r.NewPaletteEntries(palette, p->entries) : 0;
  const uint32_t index = IndexForUse(r, palette, 12, added);
  if (!index) return false;
  FieldWriter(r.Add(EMR_SELECTPALETTE, 12) + 8).U32(index);
  if (counted) r.AddPalette(palette, p->entries);
  return true;
}
}  // namespace platform::gdi_detail
