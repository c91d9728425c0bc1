// Windows metafiles for tests, written straight from the format, record by
// record, independent of the platform's reader and converter:
//
//   header (18 bytes): u16 type 1, u16 header words 9, u16 version 0x0300,
//     u32 size in words, u16 object slots, u32 largest record in words,
//     u16 0
//   record: u32 size in words, u16 function, parameter words (for most
//     records the call's arguments in reverse order: y before x, bottom
//     before top)
//   end: the record of function 0 (3 words)
//
// A placeable metafile has 22 bytes before the header: u32 key 0x9AC6CDD7,
// u16 0, i16 left, top, right, bottom, u16 units an inch, u32 0, u16 the
// XOR of the ten words before it.
//
// Objects take the lowest free slot when made, as the format's reader
// assumes; the header's slot count is the most slots in use at once
// unless one is given.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wmf_writer {
using Bytes = std::vector<uint8_t>;

struct Point16 {
  int16_t x, y;
};
// A band of a region: rows top to bottom (exclusive), and its intervals
// left to right (right exclusive).
struct RegionScan {
  int16_t top, bottom;
  std::vector<std::pair<int16_t, int16_t>> intervals;
};

class WmfWriter {
 public:
  // A record of any function with these parameter words.
  WmfWriter &Record(uint16_t function, const std::vector<uint16_t> &words);

  // State.
  WmfWriter &SetMapMode(int mode) { return Record(0x0103, {uint16_t(mode)}); }
  WmfWriter &SetWindowOrg(int x, int y) { return Pair(0x020B, x, y); }
  WmfWriter &SetWindowExt(int x, int y) { return Pair(0x020C, x, y); }
  WmfWriter &SetViewportOrg(int x, int y) { return Pair(0x020D, x, y); }
  WmfWriter &SetViewportExt(int x, int y) { return Pair(0x020E, x, y); }
  WmfWriter &OffsetWindowOrg(int dx, int dy) { return Pair(0x020F, dx, dy); }
  WmfWriter &SetBkColor(uint32_t colour) { return Record(0x0201, Long(colour)); }
  WmfWriter &SetTextColor(uint32_t colour) { return Record(0x0209, Long(colour)); }
  WmfWriter &SetBkMode(int mode) { return Record(0x0102, {uint16_t(mode), 0}); }
  WmfWriter &SetROP2(int rop2) { return Record(0x0104, {uint16_t(rop2), 0}); }
  WmfWriter &SetPolyFillMode(int mode) { return Record(0x0106, {uint16_t(mode), 0}); }
  WmfWriter &SetStretchBltMode(int mode) { return Record(0x0107, {uint16_t(mode), 0}); }
  WmfWriter &SetTextCharExtra(int extra) { return Record(0x0108, {uint16_t(extra)}); }
  WmfWriter &SaveDC() { return Record(0x001E, {}); }
  WmfWriter &RestoreDC(int saved) { return Record(0x0127, {uint16_t(saved)}); }
  WmfWriter &IntersectClipRect(int left, int top, int right, int bottom) {
    return Box(0x0416, left, top, right, bottom);
  }
  WmfWriter &ExcludeClipRect(int left, int top, int right, int bottom) { return Box(0x0415, left, top, right, bottom); }

  // Drawing.
  WmfWriter &MoveTo(int x, int y) { return Pair(0x0214, x, y); }
  WmfWriter &LineTo(int x, int y) { return Pair(0x0213, x, y); }
  WmfWriter &Rectangle(int left, int top, int right, int bottom) { return Box(0x041B, left, top, right, bottom); }
  WmfWriter &Ellipse(int left, int top, int right, int bottom) { return Box(0x0418, left, top, right, bottom); }
  WmfWriter &RoundRect(int left, int top, int right, int bottom, int width, int height);
  WmfWriter &Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
  WmfWriter &Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
  WmfWriter &PatBlt(int x, int y, int width, int height, uint32_t rop);
  WmfWriter &SetPixel(int x, int y, uint32_t colour);
  WmfWriter &TextOut(int x, int y, const std::string &text);
  // `rect` is written when the options ask for one (2 or 4); `dx` when not
  // empty.
  WmfWriter &ExtTextOut(int x, int y, uint16_t options, const int16_t rect[4], const std::string &text,
                        const std::vector<int16_t> &dx);
  WmfWriter &Polygon(const std::vector<Point16> &points) { return Points(0x0324, points); }
  WmfWriter &Polyline(const std::vector<Point16> &points) { return Points(0x0325, points); }
  WmfWriter &PolyPolygon(const std::vector<std::vector<Point16>> &polygons);
  // A packed device-independent bitmap: header, colour table, rows.
  WmfWriter &DibBitBlt(int x, int y, int width, int height, int sourceX, int sourceY, uint32_t rop, const Bytes &dib);
  // The form without a bitmap, which paints with the brush.
  WmfWriter &DibBitBltNoBitmap(int x, int y, int width, int height, uint32_t rop);
  WmfWriter &DibStretchBlt(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                           int sourceHeight, uint32_t rop, const Bytes &dib);
  WmfWriter &StretchDib(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight, uint16_t usage, uint32_t rop, const Bytes &dib);
  WmfWriter &Escape(uint16_t escape, const Bytes &data);

  // Objects: each answers the slot it takes.
  int CreatePenIndirect(uint16_t style, int16_t width, uint32_t colour);
  int CreateBrushIndirect(uint16_t style, uint32_t colour, uint16_t hatch);
  // Height, width, escapement, orientation, weight, italic, underline,
  // strike-out, character set, then four zero bytes and the face name in
  // 32 bytes, NUL-padded.
  int CreateFontIndirect(int16_t height, int16_t weight, uint8_t charSet, const std::string &face);
  // Palette entries red, green, blue, flags.
  int CreatePalette(const std::vector<uint32_t> &rgb);
  int DibCreatePatternBrush(uint16_t style, uint16_t usage, const Bytes &dib);
  int CreateRegion(const std::vector<RegionScan> &scans);
  // An object record of any bytes (for malformed ones): takes a slot.
  int CreateObject(uint16_t function, const std::vector<uint16_t> &words);
  WmfWriter &SelectObject(int slot) { return Record(0x012D, {uint16_t(slot)}); }
  WmfWriter &SelectPalette(int slot) { return Record(0x0234, {uint16_t(slot)}); }
  WmfWriter &RealizePalette() { return Record(0x0035, {}); }
  WmfWriter &DeleteObject(int slot);
  WmfWriter &SelectClipRegion(int slot) { return Record(0x012C, {uint16_t(slot)}); }
  WmfWriter &FillRegion(int region, int brush) { return Record(0x0228, {uint16_t(region), uint16_t(brush)}); }
  WmfWriter &FrameRegion(int region, int brush, int width, int height) {
    return Record(0x0429, {uint16_t(region), uint16_t(brush), uint16_t(height), uint16_t(width)});
  }
  WmfWriter &InvertRegion(int region) { return Record(0x012A, {uint16_t(region)}); }
  WmfWriter &PaintRegion(int region) { return Record(0x012B, {uint16_t(region)}); }

  // Declares the header's slot count instead of the one counted.
  WmfWriter &DeclareObjects(int count) {
    declaredObjects_ = count;
    return *this;
  }
  // The header, the records and the end record.
  wmf_writer::Bytes Build() const;
  // The placeable header (units an inch, the box) before Build().
  wmf_writer::Bytes Placeable(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch) const;

 private:
  WmfWriter &Pair(uint16_t function, int x, int y) { return Record(function, {uint16_t(y), uint16_t(x)}); }
  WmfWriter &Box(uint16_t function, int left, int top, int right, int bottom) {
    return Record(function, {uint16_t(bottom), uint16_t(right), uint16_t(top), uint16_t(left)});
  }
  WmfWriter &Points(uint16_t function, const std::vector<Point16> &points);
  static std::vector<uint16_t> Long(uint32_t v) { return {uint16_t(v), uint16_t(v >> 16)}; }
  int TakeSlot();

  wmf_writer::Bytes records_;
  uint32_t largest_ = 3;
  std::vector<bool> slots_;
  int mostSlots_ = 0;
  int declaredObjects_ = -1;
};

// Words of text bytes, padded with a NUL to an even length.
std::vector<uint16_t> TextWords(const std::string &text);
// Words of bytes (an even count, or padded with a NUL).
std::vector<uint16_t> WordsOf(const Bytes &bytes);
// Little-endian stores into bytes already there.
void Set16(Bytes &b, size_t offset, uint16_t v);
void Set32(Bytes &b, size_t offset, uint32_t v);
}  // namespace wmf_writer
