/*
 * Builds a metafile in memory by turning calls into little-endian records appended to one buffer.
 * Drawing and state calls go through Record, which also tracks the largest record; calls that make
 * objects go on through CreateObject, which assigns a slot as a metafile player would. Build wraps
 * the buffer in a header computed from those totals and an end record, and Placeable puts a
 * checksummed prefix before that. Both leave the writer unchanged, so more records can follow and
 * the file be built again.
 */
#include "tests/support/wmf_writer.h"

#include <algorithm>

namespace wmf_writer {
namespace {
void Put16(Bytes &b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes &b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}
void Append(std::vector<uint16_t> &to, const std::vector<uint16_t> &words) {
  to.insert(to.end(), words.begin(), words.end());
}
}  // namespace

std::vector<uint16_t> WordsOf(const Bytes &bytes) {
  std::vector<uint16_t> words;
  // The first byte of a pair is the low half, so Put16 later restores the original byte order.
  // Bytes 41 42 43 (hex) become 0x4241 and 0x0043.
  for (size_t i = 0; i < bytes.size(); i += 2)
    words.push_back(uint16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
  return words;
}

std::vector<uint16_t> TextWords(const std::string &text) { return WordsOf(Bytes(text.begin(), text.end())); }

// Overwrites in place without growing the buffer: offset + 1 must already be inside it.
void Set16(Bytes &b, size_t offset, uint16_t v) {
  b[offset] = uint8_t(v);
  b[offset + 1] = uint8_t(v >> 8);
}
void Set32(Bytes &b, size_t offset, uint32_t v) {
  Set16(b, offset, uint16_t(v));
  Set16(b, offset + 2, uint16_t(v >> 16));
}

WmfWriter &WmfWriter::Record(uint16_t function, const std::vector<uint16_t> &words) {
  // The size counts the record's own prefix: two words for the size and one for the function. A
  // record with no parameters therefore has size 3.
  const uint32_t size = uint32_t(3 + words.size());
  Put32(records_, size);
  Put16(records_, function);
  for (uint16_t w : words) Put16(records_, w);
  largest_ = std::max(largest_, size);
  return *this;
}

WmfWriter &WmfWriter::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  return Record(0x061C,
                {uint16_t(height), uint16_t(width), uint16_t(bottom), uint16_t(right), uint16_t(top), uint16_t(left)});
}

WmfWriter &WmfWriter::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  return Record(0x0817, {uint16_t(y2), uint16_t(x2), uint16_t(y1), uint16_t(x1), uint16_t(bottom), uint16_t(right),
                         uint16_t(top), uint16_t(left)});
}

WmfWriter &WmfWriter::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  return Record(0x081A, {uint16_t(y2), uint16_t(x2), uint16_t(y1), uint16_t(x1), uint16_t(bottom), uint16_t(right),
                         uint16_t(top), uint16_t(left)});
}

WmfWriter &WmfWriter::PatBlt(int x, int y, int width, int height, uint32_t rop) {
  // A 32-bit parameter goes low word first, ahead of the reversed 16-bit arguments.
  std::vector<uint16_t> words = Long(rop);
  Append(words, {uint16_t(height), uint16_t(width), uint16_t(y), uint16_t(x)});
  return Record(0x061D, words);
}

WmfWriter &WmfWriter::SetPixel(int x, int y, uint32_t colour) {
  std::vector<uint16_t> words = Long(colour);
  Append(words, {uint16_t(y), uint16_t(x)});
  return Record(0x041F, words);
}

WmfWriter &WmfWriter::TextOut(int x, int y, const std::string &text) {
  // The count is the text's length in bytes, without the padding. "abc" stores 3, followed by two
  // words of text.
  std::vector<uint16_t> words{uint16_t(text.size())};
  Append(words, TextWords(text));
  Append(words, {uint16_t(y), uint16_t(x)});
  return Record(0x0521, words);
}

// Unlike TextOut, this record puts the position before the text. The spacing values follow the
// padded text, so they start on a word boundary.
WmfWriter &WmfWriter::ExtTextOut(int x, int y, uint16_t options, const int16_t rect[4], const std::string &text,
                                 const std::vector<int16_t> &dx) {
  std::vector<uint16_t> words{uint16_t(y), uint16_t(x), uint16_t(text.size()), options};
  // The rectangle is read only under this test, so it may be null when neither option bit is set.
  // Its four values keep the caller's order.
  if (options & 6)
    for (int i = 0; i < 4; ++i) words.push_back(uint16_t(rect[i]));
  Append(words, TextWords(text));
  for (int16_t d : dx) words.push_back(uint16_t(d));
  return Record(0x0A32, words);
}

WmfWriter &WmfWriter::Points(uint16_t function, const std::vector<Point16> &points) {
  std::vector<uint16_t> words{uint16_t(points.size())};
  // Points are not reversed: x comes before y, unlike the plain coordinate arguments of other
  // records.
  for (const Point16 &p : points) Append(words, {uint16_t(p.x), uint16_t(p.y)});
  return Record(function, words);
}

WmfWriter &WmfWriter::PolyPolygon(const std::vector<std::vector<Point16>> &polygons) {
  std::vector<uint16_t> words{uint16_t(polygons.size())};
  // All the point counts come before the first point. A triangle and a square give 2, 3, 4 and
  // then 14 coordinate words.
  for (const auto &polygon : polygons) words.push_back(uint16_t(polygon.size()));
  for (const auto &polygon : polygons)
    for (const Point16 &p : polygon) Append(words, {uint16_t(p.x), uint16_t(p.y)});
  return Record(0x0538, words);
}

WmfWriter &WmfWriter::DibBitBlt(int x, int y, int width, int height, int sourceX, int sourceY, uint32_t rop,
                                const wmf_writer::Bytes &dib) {
  std::vector<uint16_t> words = Long(rop);
  Append(words, {uint16_t(sourceY), uint16_t(sourceX), uint16_t(height), uint16_t(width), uint16_t(y), uint16_t(x)});
  Append(words, WordsOf(dib));
  return Record(0x0940, words);
}

WmfWriter &WmfWriter::DibBitBltNoBitmap(int x, int y, int width, int height, uint32_t rop) {
  std::vector<uint16_t> words = Long(rop);
  // The zeros are the source y, the source x and a reserved word. With the two words of the
  // operation this makes 9 parameter words, a record size of 12. Readers tell this form from the
  // one with a bitmap by that size, which equals the function's high byte plus 3.
  Append(words, {0, 0, 0, uint16_t(height), uint16_t(width), uint16_t(y), uint16_t(x)});
  return Record(0x0940, words);
}

WmfWriter &WmfWriter::DibStretchBlt(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                                    int sourceHeight, uint32_t rop, const wmf_writer::Bytes &dib) {
  std::vector<uint16_t> words = Long(rop);
  Append(words, {uint16_t(sourceHeight), uint16_t(sourceWidth), uint16_t(sourceY), uint16_t(sourceX), uint16_t(height),
                 uint16_t(width), uint16_t(y), uint16_t(x)});
  Append(words, WordsOf(dib));
  return Record(0x0B41, words);
}

WmfWriter &WmfWriter::StretchDib(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                                 int sourceHeight, uint16_t usage, uint32_t rop, const wmf_writer::Bytes &dib) {
  std::vector<uint16_t> words = Long(rop);
  Append(words, {usage, uint16_t(sourceHeight), uint16_t(sourceWidth), uint16_t(sourceY), uint16_t(sourceX),
                 uint16_t(height), uint16_t(width), uint16_t(y), uint16_t(x)});
  Append(words, WordsOf(dib));
  return Record(0x0F43, words);
}

WmfWriter &WmfWriter::Escape(uint16_t escape, const wmf_writer::Bytes &data) {
  // The byte count is the unpadded one, so an odd last byte can be told from its padding.
  std::vector<uint16_t> words{escape, uint16_t(data.size())};
  Append(words, WordsOf(data));
  return Record(0x0626, words);
}

// Reuses the lowest free slot before adding one. After slots 0 and 1 are taken and 0 is deleted,
// the next object gets 0 and the peak stays 2. Only taking a slot can raise the peak, so it is
// updated here alone.
int WmfWriter::TakeSlot() {
  size_t slot = 0;
  while (slot < slots_.size() && slots_[slot]) ++slot;
  if (slot == slots_.size()) slots_.push_back(false);
  slots_[slot] = true;
  mostSlots_ = std::max(mostSlots_, int(std::count(slots_.begin(), slots_.end(), true)));
  return int(slot);
}

int WmfWriter::CreateObject(uint16_t function, const std::vector<uint16_t> &words) {
  Record(function, words);
  return TakeSlot();
}

WmfWriter &WmfWriter::DeleteObject(int slot) {
  // The record is written even for a slot that was never taken, which lets a test delete a bad
  // index; only the bookkeeping needs the range check.
  if (slot >= 0 && size_t(slot) < slots_.size()) slots_[size_t(slot)] = false;
  return Record(0x01F0, {uint16_t(slot)});
}

int WmfWriter::CreatePenIndirect(uint16_t style, int16_t width, uint32_t colour) {
  // The pen's width is stored as a point, whose y is unused and left 0.
  std::vector<uint16_t> words{style, uint16_t(width), 0};
  Append(words, Long(colour));
  return CreateObject(0x02FA, words);
}

int WmfWriter::CreateBrushIndirect(uint16_t style, uint32_t colour, uint16_t hatch) {
  std::vector<uint16_t> words{style};
  Append(words, Long(colour));
  words.push_back(hatch);
  return CreateObject(0x02FC, words);
}

int WmfWriter::CreateFontIndirect(int16_t height, int16_t weight, uint8_t charSet, const std::string &face) {
  wmf_writer::Bytes b;
  Put16(b, uint16_t(height));
  Put16(b, 0);  // width
  Put16(b, 0);  // escapement
  Put16(b, 0);  // orientation
  Put16(b, uint16_t(weight));
  for (uint8_t v : {uint8_t(0), uint8_t(0), uint8_t(0), charSet, uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)})
    b.push_back(v);
  // The name field has a fixed size, so longer names are cut at 32 bytes. With the 18 bytes before
  // it the font takes 50 bytes, or 25 words.
  for (size_t i = 0; i < 32; ++i) b.push_back(i < face.size() ? uint8_t(face[i]) : 0);
  return CreateObject(0x02FB, WordsOf(b));
}

// Colours are given as 0xRRGGBB. 0x112233 becomes the words 0x2211 and 0x0033, stored as bytes 11
// 22 33 00.
int WmfWriter::CreatePalette(const std::vector<uint32_t> &rgb) {
  std::vector<uint16_t> words{0x0300, uint16_t(rgb.size())};
  for (uint32_t c : rgb) {
    // Red and green, then blue and no flags: bytes R, G, B, 0.
    words.push_back(uint16_t((c >> 16 & 0xFF) | (c & 0xFF00)));
    words.push_back(uint16_t(c & 0xFF));
  }
  return CreateObject(0x00F7, words);
}

int WmfWriter::DibCreatePatternBrush(uint16_t style, uint16_t usage, const wmf_writer::Bytes &dib) {
  std::vector<uint16_t> words{style, usage};
  Append(words, WordsOf(dib));
  return CreateObject(0x0142, words);
}

int WmfWriter::CreateRegion(const std::vector<RegionScan> &scans) {
  // Each scan: u16 count of x values, u16 top, u16 bottom, the x values
  // (left and right of each interval), u16 count again.
  std::vector<uint16_t> scanWords;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  size_t largest = 0;
  for (const RegionScan &s : scans) {
    const uint16_t count = uint16_t(2 * s.intervals.size());
    Append(scanWords, {count, uint16_t(s.top), uint16_t(s.bottom)});
    for (const auto &[from, to] : s.intervals) {
      Append(scanWords, {uint16_t(from), uint16_t(to)});
      // The box starts from the first interval rather than from zeros, which would stretch it to
      // the origin. A scan without intervals is still written but does not affect the box.
      if (first) {
        left = from, right = to, top = s.top, bottom = s.bottom;
        first = false;
      }
      left = std::min(left, from), right = std::max(right, to);
      top = std::min(top, s.top), bottom = std::max(bottom, s.bottom);
    }
    scanWords.push_back(count);
    // The 4 covers the top, the bottom and the count at both ends.
    largest = std::max(largest, size_t(count) + 4);
  }
  // nextInChain, object type 6, object count, region size in bytes, scan
  // count, largest scan in words, the bounding box.
  const uint32_t regionBytes = uint32_t(2 * (11 + scanWords.size()));
  // The 11 words in the size are these seven and the box's four. One scan with one interval adds 6
  // words, giving 34 bytes and a largest scan of 6.
  std::vector<uint16_t> words{0, 6, 0, 0, uint16_t(regionBytes), uint16_t(scans.size()), uint16_t(largest)};
  Append(words, {uint16_t(left), uint16_t(top), uint16_t(right), uint16_t(bottom)});
  Append(words, scanWords);
  return CreateObject(0x06FF, words);
}

wmf_writer::Bytes WmfWriter::Build() const {
  wmf_writer::Bytes b;
  // Counts the 9 header words, the records and the 3-word end record. With no records the file is
  // 12 words long.
  const uint32_t words = uint32_t(9 + records_.size() / 2 + 3);
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x0300);
  Put32(b, words);
  // Any declared count from 0 up wins, so a test can state fewer slots than are used; -1 means
  // none was declared.
  Put16(b, uint16_t(declaredObjects_ >= 0 ? declaredObjects_ : mostSlots_));
  Put32(b, largest_);
  Put16(b, 0);
  b.insert(b.end(), records_.begin(), records_.end());
  Put32(b, 3);
  Put16(b, 0);
  return b;
}

wmf_writer::Bytes WmfWriter::Placeable(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                       uint16_t unitsPerInch) const {
  wmf_writer::Bytes b;
  Put32(b, 0x9AC6CDD7);
  Put16(b, 0);
  for (int16_t v : {left, top, right, bottom}) Put16(b, uint16_t(v));
  Put16(b, unitsPerInch);
  Put32(b, 0);
  uint16_t checksum = 0;
  // Runs before the checksum is appended, so it covers exactly the 20 bytes written so far.
  for (size_t i = 0; i < b.size(); i += 2) checksum ^= uint16_t(b[i] | b[i + 1] << 8);
  Put16(b, checksum);
  const wmf_writer::Bytes body = Build();
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
}  // namespace wmf_writer
