// Enhanced metafiles for tests, written straight from the format and
// independent of the drawing layer's recorder: a header, records appended
// field by field (little-endian, at the offsets the format gives), and the
// end-of-file record. Finishing fixes up the header's byte count, record
// count and handle count (one more than the highest object index a record
// made, unless the test sets it).
//
//   emf_writer::EmfWriter w = emf_writer::EmfWriter::ForPixels(16, 8);
//   w.CreateBrush(1, 0, 0x0000FF);
//   w.SelectObject(1);
//   w.Box(emf_writer::kRectangle, {2, 1, 10, 5});
//   std::vector<uint8_t> bytes = w.Finish();
//
// The reference device is 1000 x 1000 pixels on 100 x 100 millimetres
// unless a test names another, so a pixel is ten hundredths of a
// millimetre and ForPixels' frame covers exactly the pixels asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emf_writer {
using Bytes = std::vector<uint8_t>;

struct Point {
  int32_t x, y;
};
struct Rect {
  int32_t left, top, right, bottom;
};
// A blit's rectangle as its records give it: corner and extents.
struct Area {
  int32_t x, y, width, height;
};

// Record types the helpers write.
constexpr uint32_t kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
                   kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11,
                   kSetViewportOrg = 12, kSetBrushOrg = 13, kEof = 14, kSetPixel = 15, kSetMapMode = 17,
                   kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20, kSetTextAlign = 22, kSetTextColor = 24,
                   kSetBkColor = 25, kOffsetClip = 26, kMoveTo = 27, kExcludeClip = 29, kIntersectClip = 30,
                   kScaleViewportExt = 31, kScaleWindowExt = 32, kSaveDc = 33, kRestoreDc = 34, kSetWorldTransform = 35,
                   kModifyWorldTransform = 36, kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39,
                   kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45, kChord = 46,
                   kPie = 47, kSelectPalette = 48, kCreatePalette = 49, kSetPaletteEntries = 50, kRealizePalette = 52,
                   kLineTo = 54, kComment = 70, kFillRgn = 71, kFrameRgn = 72, kInvertRgn = 73, kPaintRgn = 74,
                   kSelectClipRgn = 75, kBitBlt = 76, kStretchBlt = 77, kMaskBlt = 78, kSetDiBitsToDevice = 80,
                   kStretchDiBits = 81, kCreateFont = 82, kTextOutA = 83, kTextOutW = 84, kPolyBezier16 = 85,
                   kPolygon16 = 86, kPolyline16 = 87, kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90,
                   kPolyPolygon16 = 91, kCreateMonoBrush = 93, kCreateDibPatternBrush = 94, kExtCreatePen = 95,
                   kAlphaBlend = 114;
// Object indices of stock objects.
constexpr uint32_t Stock(uint32_t which) { return 0x80000000u | which; }

// A record's fields, appended in order.
class Fields {
 public:
  Fields &U8(uint8_t v);
  Fields &U16(uint16_t v);
  Fields &U32(uint32_t v);
  Fields &S32(int32_t v) { return U32(uint32_t(v)); }
  Fields &F32(float v);
  Fields &At(Point p) { return S32(p.x).S32(p.y); }
  Fields &At16(Point p) { return U16(uint16_t(p.x)).U16(uint16_t(p.y)); }
  Fields &Box(Rect r) { return S32(r.left).S32(r.top).S32(r.right).S32(r.bottom); }
  Fields &Raw(const Bytes &b);
  Fields &Pad4();  // zero bytes up to a multiple of 4
  const Bytes &bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

// A device-independent bitmap as records carry it: the header block
// (header and colour table) and the rows.
struct Dib {
  Bytes info;
  Bytes bits;
};

// A world transform: m11, m12, m21, m22, dx, dy.
struct Xform {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

struct Reference {
  int32_t widthPixels = 1000, heightPixels = 1000;
  int32_t widthMillimetres = 100, heightMillimetres = 100;
  bool micrometres = true;  // a header of 108 bytes that gives the size in micrometres too
  int32_t widthMicrometres = 100000, heightMicrometres = 100000;
};

class EmfWriter {
 public:
  // Frame in hundredths of a millimetre, bounds in pixels (both inclusive).
  EmfWriter(Rect frame, Rect bounds, Reference reference = {});
  // A picture of the pixels (0, 0) to (width - 1, height - 1) of the
  // default reference device.
  static EmfWriter ForPixels(int width, int height);

  // Any record: its type, then the fields; the size is written between.
  EmfWriter &Add(uint32_t type, const Fields &fields);
  // Counts an index a record made, for the header's handle count.
  void NoteObject(uint32_t index);
  void SetHandles(uint16_t handles) { handles_ = handles; }

  // Records of one value (modes, colours, indices, RESTOREDC's level) and
  // of two (origins, extents, points).
  EmfWriter &Value(uint32_t type, uint32_t value) { return Add(type, Fields().U32(value)); }
  EmfWriter &Pair(uint32_t type, int32_t x, int32_t y) { return Add(type, Fields().S32(x).S32(y)); }
  EmfWriter &SelectObject(uint32_t index) { return Value(kSelectObject, index); }

  // Lines and shapes. Poly writes 16-bit points for the "16" types.
  EmfWriter &Poly(uint32_t type, const std::vector<Point> &points);
  EmfWriter &PolyPoly(uint32_t type, const std::vector<std::vector<Point>> &lists);
  EmfWriter &Box(uint32_t type, Rect box);  // kRectangle, kEllipse
  EmfWriter &RoundRect(Rect box, int32_t cornerWidth, int32_t cornerHeight);
  EmfWriter &ArcLike(uint32_t type, Rect box, Point from, Point to);  // kArc, kChord, kPie
  EmfWriter &SetPixel(Point at, uint32_t colour);

  // Objects.
  EmfWriter &CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colour);
  EmfWriter &ExtCreatePen(uint32_t index, uint32_t style, uint32_t width, uint32_t colour);
  EmfWriter &CreateBrush(uint32_t index, uint32_t style, uint32_t colour);
  EmfWriter &CreatePatternBrush(uint32_t type, uint32_t index, const Dib &dib);  // mono or DIB pattern
  EmfWriter &CreateFont(uint32_t index, int32_t height, int32_t weight, const std::u16string &face);
  EmfWriter &CreatePalette(uint32_t index, const std::vector<uint32_t> &entries);  // R, G, B, flags as 0xFFBBGGRR
  EmfWriter &SetPaletteEntries(uint32_t index, uint32_t start, const std::vector<uint32_t> &entries);

  // Mapping.
  EmfWriter &WorldTransform(const Xform &x);
  EmfWriter &ModifyWorldTransform(const Xform &x, uint32_t mode);
  EmfWriter &ScaleExtent(uint32_t type, int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom);

  // Clip: rects in logical units, a region in device units.
  EmfWriter &ClipRect(uint32_t type, Rect r) { return Add(type, Fields().Box(r)); }
  EmfWriter &SelectClipRegion(uint32_t mode, const std::vector<Rect> &boxes);
  // kFillRgn and kFrameRgn with a brush (and a frame's width and height),
  // kInvertRgn and kPaintRgn without.
  EmfWriter &RegionPaint(uint32_t type, const std::vector<Rect> &boxes, uint32_t brush = 0, int32_t frameWidth = 0,
                         int32_t frameHeight = 0);

  // Blits. A Dib with an empty header block writes no source.
  EmfWriter &BitBlt(Area destination, uint32_t rop, Point source, const Dib &dib, const Xform &sourceXform = {});
  EmfWriter &StretchBlt(Area destination, uint32_t rop, Area source, const Dib &dib);
  EmfWriter &MaskBlt(Area destination, uint32_t rop4, Point source, const Dib &dib, Point maskAt, const Dib &mask);
  EmfWriter &AlphaBlend(Area destination, uint32_t blend, Area source, const Dib &dib);
  // The source's y counts from the bottom row of a bottom-up image.
  EmfWriter &StretchDiBits(Area destination, Area source, uint32_t rop, const Dib &dib);
  EmfWriter &SetDiBitsToDevice(Point at, Area source, uint32_t startScan, uint32_t scans, const Dib &dib);

  // Text at the reference point, with advances when `dx` is not empty.
  EmfWriter &TextOutW(Point at, const std::u16string &text, uint32_t options = 0, Rect box = {0, 0, 0, 0},
                      const std::vector<int32_t> &dx = {});
  EmfWriter &TextOutA(Point at, const std::string &text, uint32_t options = 0, Rect box = {0, 0, 0, 0},
                      const std::vector<int32_t> &dx = {});

  // The metafile with its end-of-file record (and its palette, entries as
  // for CreatePalette). Called once, last.
  Bytes Finish(const std::vector<uint32_t> &palette = {});

 private:
  EmfWriter &Text(uint32_t type, Point at, const Bytes &text, uint32_t count, uint32_t options, Rect box,
                  const std::vector<int32_t> &dx);
  // The fields of a blit's source: transform, background colour, usage,
  // then the offsets and sizes of the bitmap placed at `dibAt`.
  static void SourceFields(Fields &f, const Xform &x, const Dib &dib, uint32_t dibAt);

  Rect frame_, bounds_;
  Reference reference_;
  Bytes records_;
  uint32_t recordCount_ = 0;
  uint32_t highestObject_ = 0;
  int handles_ = -1;
};
}  // namespace emf_writer
