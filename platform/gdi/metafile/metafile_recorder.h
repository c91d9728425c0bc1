// The recording side of enhanced metafiles: the recorder a recording
// context keeps, and the calls of the drawing layer that write its records.
//
// Every call of gdi.h and fonts.h that draws or changes state on a context
// checks its arguments as on any context; on a recording context it then
// writes its records here instead of drawing, and a state call changes the
// context's state too, so the Get calls answer. A call that fails on an
// ordinary context writes nothing, or, when it would still have moved the
// current position, the record of that move alone: playback then makes
// only calls that succeed. A call whose records would make the metafile
// larger than kMaxEnhMetaFileBytes fails and writes nothing, so that every
// recorded metafile can be read back.
//
// Records that draw carry the device pixels (of the reference device,
// inclusive) the call can touch: its shape through the context's mapping,
// widened by half the pen's width, not cut by the clip. The header's
// bounds are their union; a metafile that drew nothing has the empty
// bounds (0, 0, -1, -1). Unless the caller gives a frame, the frame is the
// bounds in hundredths of a millimetre (metafile_format.h), or the one
// pixel at the origin, (0, 0, 0, 0), when nothing was drawn.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_format.h"
#include "platform/little_endian.h"

namespace platform::font_detail {
struct Font;
}

namespace platform::gdi_detail {

// ---- Writing fields ----------------------------------------------------------

// Writes a record's fields in order from a place in it, little-endian.
class FieldWriter {
 public:
  explicit FieldWriter(uint8_t *at) : at_(at) {}
  FieldWriter &U32(uint32_t v) {
    StoreLittle32(at_, v);
    at_ += 4;
    return *this;
  }
  FieldWriter &S32(int32_t v) { return U32(uint32_t(v)); }
  FieldWriter &U8(uint8_t v) {
    *at_++ = v;
    return *this;
  }
  FieldWriter &U16(uint16_t v) {
    StoreLittle16(at_, v);
    at_ += 2;
    return *this;
  }
  FieldWriter &Float(float v) {
    StoreLittleFloat(at_, v);
    at_ += 4;
    return *this;
  }
  FieldWriter &Point(POINT p) { return S32(p.x).S32(p.y); }
  FieldWriter &Rect(const RECT &r) { return S32(r.left).S32(r.top).S32(r.right).S32(r.bottom); }
  FieldWriter &Bytes(const void *bytes, size_t count) {
    if (count) std::memcpy(at_, bytes, count);
    at_ += count;
    return *this;
  }
  uint8_t *At() const { return at_; }

 private:
  uint8_t *at_;
};

constexpr size_t Padded4(size_t n) { return (n + 3) & ~size_t(3); }
// A 40-byte header of a bottom-up DIB without compression, its resolution
// and colour counts 0.
void PutInfoHeader(FieldWriter &out, int width, int height, int bitCount, uint64_t imageBytes);
// The transform of a blit's source: the identity (six floats).
inline void PutIdentityTransform(FieldWriter &out) { out.Float(1).Float(0).Float(0).Float(1).Float(0).Float(0); }

// ---- Bounds ------------------------------------------------------------------

// Nothing drawn: inclusive bounds whose right lies left of their left.
constexpr RECT kNoBounds{0, 0, -1, -1};
inline bool NoBounds(const RECT &r) { return r.right < r.left || r.bottom < r.top; }
// The inclusive bounds of the pixels [left, right) x [top, bottom) of a
// normalised device rect, widened by `reach` on every side.
RECT PixelBounds(const RECT &device, int reach);
// The inclusive bounds of device points (the pixels a path through them
// can touch), widened by `reach`.
RECT PointBounds(const POINT *device, int count, int reach);

// ---- The reference device --------------------------------------------------

// GetDeviceCaps indices lie below this.
constexpr int kDeviceCapsCount = 128;
// The device a recording context answers for, read from the reference
// device when recording starts.
struct ReferenceDevice {
  std::array<int, kDeviceCapsCount> caps{};
  SIZE pixels{};
  SIZE millimetres{};
  SIZE micrometres{};
};

// ---- The recorder ------------------------------------------------------------

class MetaRecorder {
 public:
  // `file`, when open, is the held file (its full name) the metafile is
  // written into when the recording closes; a recording that ends without
  // a metafile removes it.
  MetaRecorder(const ReferenceDevice &device, const RECT *frame, const std::u16string &description, FILE *file,
               std::string fileName);
  ~MetaRecorder();
  MetaRecorder(const MetaRecorder &) = delete;
  MetaRecorder &operator=(const MetaRecorder &) = delete;

  // Held by each call that writes records: objects may be deleted, and
  // their slots freed, on another thread.
  std::unique_lock<std::mutex> Hold() { return std::unique_lock<std::mutex>(lock_); }
  const ReferenceDevice &Device() const { return device_; }

  // True when `more` bytes of records, and `morePalette` entries of the
  // palette, still fit the size limit with the end-of-file record; never
  // once the recording is finished.
  bool Fits(uint64_t more, uint64_t morePalette = 0) const;
  // A new record of `size` bytes (a multiple of 4): its type and size
  // written, the rest zero, to be filled from byte 8 on. Null when it does
  // not fit.
  uint8_t *Add(EnhRecordType type, size_t size);
  // Widens the metafile's bounds by a call's bounds.
  void Touch(const RECT &bounds);

  // Object slots (index 1 on; 0 is no object). An object keeps its slot
  // until it is deleted; freed slots are taken again lowest first.
  uint32_t SlotOf(HGDIOBJ object) const;
  // A slot for the object; 0 when the header could count no more.
  uint32_t TakeSlot(HGDIOBJ object);
  // Forgets the object's slot; `reuse`: the slot may be taken again.
  void FreeSlot(HGDIOBJ object, bool reuse);

  // The palette of the metafile (its header's count, its end-of-file
  // record's entries): the entries of every palette but the default one
  // selected while recording, each palette once, in order of first
  // selection, an entry already there left out. Answers how many entries a palette
  // would add, and adds them.
  size_t NewPaletteEntries(HPALETTE palette, const std::vector<PALETTEENTRY> &entries) const;
  void AddPalette(HPALETTE palette, const std::vector<PALETTEENTRY> &entries);

  // The metafile's bytes: the header filled in, the end-of-file record
  // added. Called once, when the recording closes.
  std::vector<uint8_t> Finish();
  // The open file the metafile is to be written into (null when it is
  // kept in memory), which the caller then closes, and its full name. The
  // recorder holds the file until it gives it up to the metafile.
  FILE *TakeFile();
  const std::string &FileName() const { return fileName_; }
  void GiveUpFile() { fileName_.clear(); }

 private:
  static uint64_t EofSize(uint64_t paletteEntries) { return kEofBaseSize + 4 * paletteEntries; }

  std::mutex lock_;
  ReferenceDevice device_;
  bool hasFrame_ = false;
  RECT frame_{};
  std::vector<uint8_t> bytes_;  // the header (filled in last), then the records
  uint32_t headerSize_ = 0;
  uint32_t descriptionUnits_ = 0;
  uint32_t records_ = 1;
  RECT bounds_ = kNoBounds;
  std::unordered_map<HGDIOBJ, uint32_t> slots_;
  std::set<uint32_t> freeSlots_;
  uint32_t slotCount_ = 0;  // the highest slot taken
  std::unordered_set<HPALETTE> palettes_;
  std::unordered_set<uint32_t> paletteColours_;
  std::vector<PALETTEENTRY> palette_;
  FILE *file_ = nullptr;
  std::string fileName_;
  bool finished_ = false;
};

// A recording context for the recorder, answering as a device of that
// depth (gdi_dc.cpp); 0 when the table is full.
HDC AddRecordingDc(std::unique_ptr<MetaRecorder, MetaRecorderDeleter> recorder, int bitsPerPixel);
// The live recorders, which hear of objects deleted: a recorded object's
// slot is freed with an EMR_DELETEOBJECT record.
void RegisterRecorder(MetaRecorder *recorder);
void UnregisterRecorder(MetaRecorder *recorder);
void ForgetRecordedObject(HGDIOBJ object);
// The metafile's index of a pen, brush, font or palette that a record
// `following` bytes long names: a stock object's index with
// kEnhStockObject, else its slot, its creation record written first when
// it has none. The record and `morePalette` entries of the palette are
// sure to fit after it. 0 when they do not.
uint32_t IndexForUse(MetaRecorder &recorder, HGDIOBJ object, uint64_t following, uint64_t morePalette);
// GetDeviceCaps of a recording context.
int RecordingDeviceCaps(const Dc &dc, int index);
// The device rect of a recording context: its clip without a clip region.
RECT RecordingDeviceRect(const Dc &dc);

// Text as UTF-16: each character below 0x10000 one unit, others a
// surrogate pair.
std::u16string Utf16Of(const std::u32string &codes);

// A region's RGNDATA: a 32-byte header (its size, type 1, the count of
// rects, their bytes, the region's box) and its rects, right and bottom
// exclusive.
constexpr size_t kRgnDataHeaderBytes = 32, kRgnDataRectBytes = 16;
size_t RgnDataSize(const Region &region);
void PutRgnData(FieldWriter &out, const Region &region);
// The most rects a region can have in any record: the RGNDATA of more
// passes kMaxEnhMetaFileBytes alone, so every record of it is refused.
constexpr size_t kMaxRecordedRegionRects = (kMaxEnhMetaFileBytes - kRgnDataHeaderBytes) / kRgnDataRectBytes;

// ---- The records of the calls ------------------------------------------------
// Each answers false, having written nothing, when the records do not fit.

// Records of one 32-bit value (SETROP2, SETBKCOLOR, SETMAPMODE, ...) or of
// two (MOVETOEX, SETBRUSHORGEX, SETWINDOWORGEX, SETVIEWPORTEXTEX, ...).
bool RecordValue(Dc &dc, EnhRecordType type, uint32_t value);
bool RecordPair(Dc &dc, EnhRecordType type, int32_t x, int32_t y);
bool RecordSaveDc(Dc &dc);
bool RecordRestoreDc(Dc &dc, int relative);  // negative: that many back
bool RecordRealizePalette(Dc &dc);
// The clip region in device coordinates; null: none.
bool RecordClip(Dc &dc, const Region *region);

// Pens, brushes and fonts: the object's creation record when it has no
// slot yet, then EMR_SELECTOBJECT.
bool RecordSelectObject(Dc &dc, HGDIOBJ object);
bool RecordSelectPalette(Dc &dc, HPALETTE palette);

// Lines: the current position moves as on any context. A path a wide pen
// could not stroke (past the shape limit) fails as it does there, the
// line's move recorded alone.
bool RecordLineTo(Dc &dc, POINT to);
bool RecordPolyline(Dc &dc, const POINT *points, int count);
// Closed shapes, recorded after the checks of the call: `bounds` from the
// device geometry. Polygons: one, or several filled together
// (DrawPolygons).
bool RecordPolygons(Dc &dc, const POINT *points, const int *counts, int polygons, const RECT &bounds);
bool RecordBox(Dc &dc, EnhRecordType type, const RECT &box, const RECT &bounds);  // RECTANGLE, ELLIPSE
bool RecordRoundRect(Dc &dc, const RECT &box, SIZE corner, const RECT &bounds);
bool RecordArc(Dc &dc, EnhRecordType type, const RECT &box, POINT start, POINT end, const RECT &bounds);  // ARC, PIE
bool RecordPatBlt(Dc &dc, int x, int y, int width, int height, uint32_t rop);
bool RecordInvertRect(Dc &dc, const RECT &rect);
bool RecordSetPixel(Dc &dc, int x, int y, COLORREF colour);
// FILLRGN, FRAMERGN, PAINTRGN, INVERTRGN of a region (its own
// coordinates); `brush` for FILLRGN and FRAMERGN, `stroke` for FRAMERGN.
bool RecordRegionPaint(Dc &dc, EnhRecordType type, const Region &region, HBRUSH brush, SIZE stroke, const RECT &bounds);

// Blits. The source rect is on the source's surface, the source's pixels
// taken from the part of it inside the surface: the destination pixels
// whose source lies outside are left alone on playback as on any context.
struct BlitRecord {
  int x, y, width, height;  // logical, on the recording context
  const Dc *source;
  RECT sourceRect;  // on the source's surface
  uint32_t rop;     // three operands, or the four of a mask blit
  HBITMAP mask;     // a mask blit's: 0 for none
  POINT maskAt;
};
bool RecordBlit(Dc &dc, const BlitRecord &blit);
bool RecordAlphaBlend(Dc &dc, int x, int y, int width, int height, const Dc &source, const RECT &sourceRect,
                      BLENDFUNCTION blend);
// StretchDIBits: the caller's header block and rows, as ReadDibFormat
// read them into `format`.
struct DibRecord {
  int x = 0, y = 0, width = 0, height = 0;                          // the destination, logical
  int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;  // (0, 0) the top-left pixel
  const void *info = nullptr;
  const void *bits = nullptr;
  const DibFormat *format = nullptr;
  uint32_t rop = 0;
  RECT bounds = kNoBounds;
};
bool RecordStretchDIBits(Dc &dc, const DibRecord &dib);

// Text, as ExtTextOutA or ExtTextOutW decoded it.
bool RecordTextOut(Dc &dc, font_detail::Font &font, int x, int y, uint32_t options, const RECT *rect,
                   std::u32string codes, const int *dx);
}  // namespace platform::gdi_detail
