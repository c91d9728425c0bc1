// Enhanced metafiles written record by record: see emf_writer.h.
#include "tests/support/emf_writer.h"

#include <algorithm>
#include <cstring>

namespace emf_writer {
namespace {
// U32 writes the low byte first, so the file holds 20 45 4D 46.
constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kVersion = 0x00010000;
constexpr uint32_t kRegionHeaderSize = 32;
constexpr uint32_t kRectangles = 1;

// Points of the "16" records are pairs of 16-bit numbers.
void PutPoint(Fields &f, uint32_t type, Point p) {
  // The range test relies on the 16-bit types being numbered without a gap, 85 to 91. At16 keeps
  // only the low half of each coordinate, so these records need values that fit in 16 bits.
  if (type >= kPolyBezier16 && type <= kPolyPolygon16)
    f.At16(p);
  else
    f.At(p);
}

// The inclusive box of the points; all zero for none.
Rect BoundsOf(const std::vector<Point> &points) {
  // Must come first, since the box starts from points[0].
  if (points.empty()) return {0, 0, 0, 0};
  Rect r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point &p : points) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

// The far edges are inclusive, hence the - 1: x = 2 with width 8 ends at 9.
Rect BoundsOfArea(Area a) { return {a.x, a.y, a.x + a.width - 1, a.y + a.height - 1}; }

// Region data: its header (size, type, count, bytes of rectangles, box),
// then the rectangles.
Fields RegionData(const std::vector<Rect> &boxes) {
  Fields f;
  Rect box{0, 0, 0, 0};
  if (!boxes.empty()) {
    // Starting from the first box, not from zeros, keeps the origin out of the result: a lone box
    // at (10, 10) must not stretch to (0, 0).
    box = boxes[0];
    for (const Rect &b : boxes)
      box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
             std::max(box.bottom, b.bottom)};
  }
  // A rectangle takes 16 bytes, so two boxes give a count of 2, 32 bytes of rectangles and 64
  // bytes in all. With no boxes the header stands alone with zero counts and a zero box.
  f.U32(kRegionHeaderSize).U32(kRectangles).U32(uint32_t(boxes.size())).U32(uint32_t(16 * boxes.size())).Box(box);
  for (const Rect &b : boxes) f.Box(b);
  return f;
}

void PutEntries(Fields &f, const std::vector<uint32_t> &entries) {
  for (uint32_t e : entries) f.U32(e);
}
}  // namespace

Fields &Fields::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
// Low byte first by shifting, whatever the host's byte order: 0x1234 becomes 34 12. U32 builds on
// this, low half first.
Fields &Fields::U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
Fields &Fields::U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
Fields &Fields::F32(float v) {
  uint32_t bits;
  // Copies the float's bit pattern instead of converting its value: 1.0f goes out as 0x3F800000.
  std::memcpy(&bits, &v, sizeof bits);
  return U32(bits);
}
Fields &Fields::Raw(const Bytes &b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}
Fields &Fields::Pad4() {
  while (bytes_.size() % 4) bytes_.push_back(0);
  return *this;
}

EmfWriter::EmfWriter(Rect frame, Rect bounds, Reference reference)
    : frame_(frame), bounds_(bounds), reference_(reference) {}

// ForPixels(16, 8) gives bounds {0, 0, 15, 7} and frame {0, 0, 150, 70}.
EmfWriter EmfWriter::ForPixels(int width, int height) {
  // Ten hundredths of a millimetre a pixel on the default reference device.
  return EmfWriter(Rect{0, 0, (width - 1) * 10, (height - 1) * 10}, Rect{0, 0, width - 1, height - 1});
}

// The size counts the 8 bytes of type and size as well as the fields, so a SelectObject record
// with one value says 12. Nothing is padded here: callers whose fields may end off a multiple of 4
// call Pad4 first.
EmfWriter &EmfWriter::Add(uint32_t type, const Fields &fields) {
  Fields record;
  record.U32(type).U32(uint32_t(8 + fields.size())).Raw(fields.bytes());
  records_.insert(records_.end(), record.bytes().begin(), record.bytes().end());
  ++recordCount_;
  return *this;
}

// Stock indices have the top bit set and take no slot in the handle table. Counting one would ruin
// the handle count that Finish derives from the highest index.
void EmfWriter::NoteObject(uint32_t index) {
  if (!(index & 0x80000000u)) highestObject_ = std::max(highestObject_, index);
}

EmfWriter &EmfWriter::Poly(uint32_t type, const std::vector<Point> &points) {
  Fields f;
  f.Box(BoundsOf(points)).U32(uint32_t(points.size()));
  for (const Point &p : points) PutPoint(f, type, p);
  return Add(type, f.Pad4());
}

// The points of all lists are written as one run after the counts, and a reader splits them by
// those counts. Lists of 3 and 4 points give 2, 7, 3, 4 and then seven points.
EmfWriter &EmfWriter::PolyPoly(uint32_t type, const std::vector<std::vector<Point>> &lists) {
  std::vector<Point> all;
  for (const auto &list : lists) all.insert(all.end(), list.begin(), list.end());
  Fields f;
  f.Box(BoundsOf(all)).U32(uint32_t(lists.size())).U32(uint32_t(all.size()));
  for (const auto &list : lists) f.U32(uint32_t(list.size()));
  for (const Point &p : all) PutPoint(f, type, p);
  return Add(type, f.Pad4());
}

EmfWriter &EmfWriter::Box(uint32_t type, Rect box) { return Add(type, Fields().Box(box)); }

EmfWriter &EmfWriter::RoundRect(Rect box, int32_t cornerWidth, int32_t cornerHeight) {
  return Add(kRoundRect, Fields().Box(box).S32(cornerWidth).S32(cornerHeight));
}

EmfWriter &EmfWriter::ArcLike(uint32_t type, Rect box, Point from, Point to) {
  return Add(type, Fields().Box(box).At(from).At(to));
}

EmfWriter &EmfWriter::SetPixel(Point at, uint32_t colour) { return Add(kSetPixel, Fields().At(at).U32(colour)); }

EmfWriter &EmfWriter::CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colour) {
  NoteObject(index);
  // The pen's width is a point in the format; its y is unused and written as 0.
  return Add(kCreatePen, Fields().U32(index).U32(style).S32(width).S32(0).U32(colour));
}

EmfWriter &EmfWriter::ExtCreatePen(uint32_t index, uint32_t style, uint32_t width, uint32_t colour) {
  NoteObject(index);
  // No bitmap; a solid brush of the colour; no style runs.
  return Add(kExtCreatePen,
             Fields().U32(index).U32(0).U32(0).U32(0).U32(0).U32(style).U32(width).U32(0).U32(colour).U32(0).U32(0));
}

EmfWriter &EmfWriter::CreateBrush(uint32_t index, uint32_t style, uint32_t colour) {
  NoteObject(index);
  // The last field is the hatch, fixed at 0, so a hatched style gets horizontal lines.
  return Add(kCreateBrush, Fields().U32(index).U32(style).U32(colour).U32(0));
}

EmfWriter &EmfWriter::CreatePatternBrush(uint32_t type, uint32_t index, const Dib &dib) {
  NoteObject(index);
  // Type and size (8 bytes) plus six 4-byte fields. Offsets count from the start of the record, so
  // a 48-byte info block sits at 32 and the rows at 80.
  constexpr uint32_t kFixed = 32;
  // Usage: the colour table's own colours, or (one-bit patterns) none.
  const uint32_t usage = type == kCreateMonoBrush ? 2 : 0;
  Fields f;
  f.U32(index).U32(usage).U32(kFixed).U32(uint32_t(dib.info.size())).U32(kFixed + uint32_t(dib.info.size()));
  f.U32(uint32_t(dib.bits.size())).Raw(dib.info).Raw(dib.bits);
  return Add(type, f.Pad4());
}

EmfWriter &EmfWriter::CreateFont(uint32_t index, int32_t height, int32_t weight, const std::u16string &face) {
  NoteObject(index);
  Fields f;
  f.U32(index).S32(height).S32(0).S32(0).S32(0).S32(weight);
  f.U8(0).U8(0).U8(0).U8(1).U8(0).U8(0).U8(0).U8(0);  // styles, DEFAULT_CHARSET, precisions, quality, pitch
  // The face field is 32 units whatever the name's length, which keeps the record at 104 bytes.
  // Longer names are cut, and a name needs at most 31 units to leave a closing zero.
  for (size_t i = 0; i < 32; ++i) f.U16(i < face.size() ? uint16_t(face[i]) : 0);
  return Add(kCreateFont, f);
}

EmfWriter &EmfWriter::CreatePalette(uint32_t index, const std::vector<uint32_t> &entries) {
  NoteObject(index);
  Fields f;
  // The two 16-bit values fill one 4-byte slot, so the entries stay aligned and no Pad4 is needed.
  f.U32(index).U16(0x300).U16(uint16_t(entries.size()));
  PutEntries(f, entries);
  return Add(kCreatePalette, f);
}

// No NoteObject here: the record changes a palette that its creation already counted.
EmfWriter &EmfWriter::SetPaletteEntries(uint32_t index, uint32_t start, const std::vector<uint32_t> &entries) {
  Fields f;
  f.U32(index).U32(start).U32(uint32_t(entries.size()));
  PutEntries(f, entries);
  return Add(kSetPaletteEntries, f);
}

EmfWriter &EmfWriter::WorldTransform(const Xform &x) {
  return Add(kSetWorldTransform, Fields().F32(x.m11).F32(x.m12).F32(x.m21).F32(x.m22).F32(x.dx).F32(x.dy));
}

EmfWriter &EmfWriter::ModifyWorldTransform(const Xform &x, uint32_t mode) {
  return Add(kModifyWorldTransform, Fields().F32(x.m11).F32(x.m12).F32(x.m21).F32(x.m22).F32(x.dx).F32(x.dy).U32(mode));
}

EmfWriter &EmfWriter::ScaleExtent(uint32_t type, int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
  return Add(type, Fields().S32(xNum).S32(xDenom).S32(yNum).S32(yDenom));
}

EmfWriter &EmfWriter::SelectClipRegion(uint32_t mode, const std::vector<Rect> &boxes) {
  // No boxes means a data size of 0 and no region header at all, unlike RegionPaint, which writes
  // the header even for an empty list.
  if (boxes.empty()) return Add(kSelectClipRgn, Fields().U32(0).U32(mode));
  const Fields data = RegionData(boxes);
  return Add(kSelectClipRgn, Fields().U32(uint32_t(data.size())).U32(mode).Raw(data.bytes()));
}

EmfWriter &EmfWriter::RegionPaint(uint32_t type, const std::vector<Rect> &boxes, uint32_t brush, int32_t frameWidth,
                                  int32_t frameHeight) {
  const Fields data = RegionData(boxes);
  Fields f;
  f.Box(Rect{0, 0, 0, 0}).U32(uint32_t(data.size()));
  // The type decides the layout. The brush, and then a frame's width and height, stand between the
  // data size and the region data; for the other types these arguments are dropped.
  if (type == kFillRgn || type == kFrameRgn) f.U32(brush);
  if (type == kFrameRgn) f.S32(frameWidth).S32(frameHeight);
  return Add(type, f.Raw(data.bytes()));
}

// Writes 48 bytes. The caller must append the info block and then the rows so that the info block
// starts exactly `dibAt` bytes into the record, since the offsets here are computed before the
// bitmap is written.
void EmfWriter::SourceFields(Fields &f, const Xform &x, const Dib &dib, uint32_t dibAt) {
  // An empty info block zeroes both offsets, which marks a blit without a source. The rows should
  // then be empty too, because their size is still written.
  const bool any = !dib.info.empty();
  const uint32_t infoSize = uint32_t(dib.info.size()), bitsSize = uint32_t(dib.bits.size());
  f.F32(x.m11).F32(x.m12).F32(x.m21).F32(x.m22).F32(x.dx).F32(x.dy);
  f.U32(0x00FFFFFF).U32(0);  // background colour, usage: the table's own colours
  f.U32(any ? dibAt : 0).U32(infoSize).U32(any ? dibAt + infoSize : 0).U32(bitsSize);
}

EmfWriter &EmfWriter::BitBlt(Area d, uint32_t rop, Point source, const Dib &dib, const Xform &sourceXform) {
  Fields f;
  f.Box(BoundsOfArea(d)).S32(d.x).S32(d.y).S32(d.width).S32(d.height).U32(rop).At(source);
  // The bitmap starts at 100: 8 for type and size, 16 for bounds, 16 for the destination, 4 for
  // rop, 8 for the source point and 48 from SourceFields.
  SourceFields(f, sourceXform, dib, 100);
  return Add(kBitBlt, f.Raw(dib.info).Raw(dib.bits).Pad4());
}

EmfWriter &EmfWriter::StretchBlt(Area d, uint32_t rop, Area source, const Dib &dib) {
  Fields f;
  f.Box(BoundsOfArea(d)).S32(d.x).S32(d.y).S32(d.width).S32(d.height).U32(rop).S32(source.x).S32(source.y);
  // 108, not BitBlt's 100, because the source's width and height follow these fields and come
  // before the bitmap.
  SourceFields(f, Xform{}, dib, 108);
  f.S32(source.width).S32(source.height);
  return Add(kStretchBlt, f.Raw(dib.info).Raw(dib.bits).Pad4());
}

EmfWriter &EmfWriter::MaskBlt(Area d, uint32_t rop4, Point source, const Dib &dib, Point maskAt, const Dib &mask) {
  constexpr uint32_t kFixed = 128;
  // The mask follows the whole colour bitmap: 48 bytes of info and 32 of rows put it at 208. No
  // padding goes between them, so the rows' size should be a multiple of 4.
  const uint32_t maskAt0 = kFixed + uint32_t(dib.info.size() + dib.bits.size());
  Fields f;
  f.Box(BoundsOfArea(d)).S32(d.x).S32(d.y).S32(d.width).S32(d.height).U32(rop4).At(source);
  SourceFields(f, Xform{}, dib, kFixed);
  f.At(maskAt).U32(0);
  f.U32(maskAt0).U32(uint32_t(mask.info.size())).U32(maskAt0 + uint32_t(mask.info.size()));
  f.U32(uint32_t(mask.bits.size()));
  return Add(kMaskBlt, f.Raw(dib.info).Raw(dib.bits).Raw(mask.info).Raw(mask.bits).Pad4());
}

// Same layout as StretchBlt, with the blend value in the place of the raster operation.
EmfWriter &EmfWriter::AlphaBlend(Area d, uint32_t blend, Area source, const Dib &dib) {
  Fields f;
  f.Box(BoundsOfArea(d)).S32(d.x).S32(d.y).S32(d.width).S32(d.height).U32(blend).S32(source.x).S32(source.y);
  SourceFields(f, Xform{}, dib, 108);
  f.S32(source.width).S32(source.height);
  return Add(kAlphaBlend, f.Raw(dib.info).Raw(dib.bits).Pad4());
}

EmfWriter &EmfWriter::StretchDiBits(Area d, Area s, uint32_t rop, const Dib &dib) {
  constexpr uint32_t kFixed = 80;
  const uint32_t infoSize = uint32_t(dib.info.size());
  Fields f;
  // Only the destination's corner goes here; its width and height close the fixed part, after the
  // raster operation.
  f.Box(BoundsOfArea(d)).S32(d.x).S32(d.y).S32(s.x).S32(s.y).S32(s.width).S32(s.height);
  f.U32(infoSize ? kFixed : 0).U32(infoSize).U32(infoSize ? kFixed + infoSize : 0).U32(uint32_t(dib.bits.size()));
  f.U32(0).U32(rop).S32(d.width).S32(d.height);
  return Add(kStretchDiBits, f.Raw(dib.info).Raw(dib.bits).Pad4());
}

EmfWriter &EmfWriter::SetDiBitsToDevice(Point at, Area s, uint32_t startScan, uint32_t scans, const Dib &dib) {
  constexpr uint32_t kFixed = 76;
  const uint32_t infoSize = uint32_t(dib.info.size());
  Fields f;
  // This record does not scale, so the source's size also gives the bounds at the destination.
  f.Box(Rect{at.x, at.y, at.x + s.width - 1, at.y + s.height - 1}).At(at).S32(s.x).S32(s.y).S32(s.width);
  f.S32(s.height).U32(kFixed).U32(infoSize).U32(kFixed + infoSize).U32(uint32_t(dib.bits.size()));
  f.U32(0).U32(startScan).U32(scans);
  return Add(kSetDiBitsToDevice, f.Raw(dib.info).Raw(dib.bits).Pad4());
}

EmfWriter &EmfWriter::Text(uint32_t type, Point at, const Bytes &text, uint32_t count, uint32_t options, Rect box,
                           const std::vector<int32_t> &dx) {
  constexpr uint32_t kFixed = 76;
  // The text's size rounded up to 4, which must agree with the Pad4 below or the advances' offset
  // points to the wrong place. Five bytes round to 8, so the advances start at 84.
  const uint32_t textBytes = uint32_t((text.size() + 3) / 4 * 4);
  Fields f;
  f.Box(Rect{0, 0, 0, 0}).U32(1).F32(1).F32(1);  // bounds, compatible graphics mode, scales
  // `count` is in characters, not bytes: three UTF-16 units take 6 bytes but count 3. An offset of
  // 0 says that there are no advances.
  f.At(at).U32(count).U32(kFixed).U32(options).Box(box).U32(dx.empty() ? 0 : kFixed + textBytes);
  f.Raw(text).Pad4();
  for (int32_t d : dx) f.S32(d);
  return Add(type, f);
}

// Works in UTF-16 units, so a surrogate pair counts as two characters and needs two advances.
EmfWriter &EmfWriter::TextOutW(Point at, const std::u16string &text, uint32_t options, Rect box,
                               const std::vector<int32_t> &dx) {
  Fields units;
  for (char16_t c : text) units.U16(uint16_t(c));
  return Text(kTextOutW, at, units.bytes(), uint32_t(text.size()), options, box, dx);
}

EmfWriter &EmfWriter::TextOutA(Point at, const std::string &text, uint32_t options, Rect box,
                               const std::vector<int32_t> &dx) {
  return Text(kTextOutA, at, Bytes(text.begin(), text.end()), uint32_t(text.size()), options, box, dx);
}

Bytes EmfWriter::Finish(const std::vector<uint32_t> &palette) {
  Fields eof;
  // The entries start 16 bytes in, after type, size, count and this offset.
  eof.U32(uint32_t(palette.size())).U32(palette.empty() ? 0 : 16);
  PutEntries(eof, palette);
  // 8 for type and size, the fields so far, and 4 for this value itself: 20 without a palette, 28
  // with two entries.
  eof.U32(uint32_t(8 + eof.size() + 4));  // the record's size again, last
  // Must come before the header is built, whose byte and record counts include this record. It
  // also changes the writer, so a second Finish would add a second end record.
  EmfWriter &self = Add(kEof, eof);

  const uint32_t headerSize = reference_.micrometres ? 108 : 88;
  // Slot 0 belongs to the metafile itself, so a file without objects has 1 handle and one whose
  // highest index is 1 has 2. Since -1 means unset, SetHandles(0) is honoured.
  const uint32_t handles = handles_ >= 0 ? uint32_t(handles_) : highestObject_ + 1;
  Fields h;
  h.U32(kHeader).U32(headerSize).Box(bounds_).Box(frame_).U32(kSignature).U32(kVersion);
  // The + 1 is the header, which Add never counted. The brush, select, rectangle and end records
  // of the example in emf_writer.h take 24 + 12 + 24 + 20 = 80 bytes, so the header says 188
  // bytes, 5 records and 2 handles.
  h.U32(uint32_t(headerSize + self.records_.size())).U32(self.recordCount_ + 1).U16(uint16_t(handles)).U16(0);
  h.U32(0).U32(0).U32(uint32_t(palette.size()));  // no description
  h.S32(reference_.widthPixels).S32(reference_.heightPixels);
  h.S32(reference_.widthMillimetres).S32(reference_.heightMillimetres);
  // These five fields are the 20 bytes between the 88-byte and the 108-byte header, so this test
  // must match the one that chose headerSize.
  if (reference_.micrometres) {
    h.U32(0).U32(0).U32(0);  // no pixel format, no OpenGL
    h.S32(reference_.widthMicrometres).S32(reference_.heightMicrometres);
  }
  Bytes out = h.bytes();
  out.insert(out.end(), records_.begin(), records_.end());
  return out;
}
}  // namespace emf_writer
