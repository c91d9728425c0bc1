// What the files of the drawing layer share: the region value, the object
// table, surfaces, device contexts, and the contracts between the calls of
// gdi.h and the rasterisers that turn shapes into the pixels they cover.
//
// Every rasteriser works in device coordinates and answers a region of
// pixels; the device context then paints that region once, through its
// clip, with a colour or a pattern under a raster operation. Painting each
// pixel once is what lets a shape drawn with XOR be undone by drawing it
// again.
#pragma once

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printer_job.h"

namespace platform::gdi_detail {

// A set of pixels: a pixman region of 32-bit boxes, owned by value.
class Region {
 public:
  Region() { pixman_region32_init(&r_); }
  explicit Region(const RECT &rect);  // empty when the rect is
  Region(const Region &other) : Region() { pixman_region32_copy(&r_, &other.r_); }
  Region(Region &&other) noexcept : Region() { Swap(other); }
  Region &operator=(const Region &other) {
    if (this != &other) pixman_region32_copy(&r_, &other.r_);
    return *this;
  }
  Region &operator=(Region &&other) noexcept {
    Swap(other);
    return *this;
  }
  ~Region() { pixman_region32_fini(&r_); }

  pixman_region32_t *get() { return &r_; }
  const pixman_region32_t *get() const { return &r_; }
  // pixman keeps no pointer into the region record itself, so swapping
  // the records moves the regions.
  void Swap(Region &other) noexcept { std::swap(r_, other.r_); }

  bool Empty() const { return !pixman_region32_not_empty(&r_); }
  bool Contains(int x, int y) const { return pixman_region32_contains_point(&r_, x, y, nullptr); }
  RECT Box() const;  // all zero when empty
  const pixman_box32_t *Extents() const { return &r_.extents; }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  // The boxes, top to bottom and left to right within a band. Read from
  // the region record pixman declares: a region of one box keeps it as its
  // extents and no data.
  const pixman_box32_t *Boxes(int *count) const {
    if (!r_.data) {
      *count = r_.extents.x1 < r_.extents.x2 ? 1 : 0;
      return &r_.extents;
    }
    *count = int(r_.data->numRects);
    return reinterpret_cast<const pixman_box32_t *>(r_.data + 1);
  }
  // The same pixels: empty regions are equal whatever extents the
  // operation that emptied them left behind.
  bool operator==(const Region &other) const {
    return Empty() ? other.Empty() : pixman_region32_equal(&r_, &other.r_);
  }

  void Clear() { pixman_region32_clear(&r_); }
  void SetRect(const RECT &rect);
  void Offset(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
  void Intersect(const Region &other) { pixman_region32_intersect(&r_, &r_, &other.r_); }
  // Intersect(Region(rect)), without making the rect's region when this
  // one is a single box.
  void IntersectRect(const RECT &rect);
  void Unite(const Region &other) { pixman_region32_union(&r_, &r_, &other.r_); }
  void Subtract(const Region &other) { pixman_region32_subtract(&r_, &r_, &other.r_); }
  void Xor(const Region &other);

 private:
  pixman_region32_t r_;
};

// Collects the pixels of a shape as spans, in any order and overlapping,
// and answers their union.
class SpanSet {
 public:
  void Add(int y, int x0, int x1) {  // the pixels x0 <= x < x1 of row y
    if (x0 < x1) boxes_.push_back({x0, y, x1, y + 1});
  }
  void AddRect(int x0, int y0, int x1, int y1) {
    if (x0 < x1 && y0 < y1) boxes_.push_back({x0, y0, x1, y1});
  }
  bool Empty() const { return boxes_.empty(); }
  Region Take();

 private:
  std::vector<pixman_box32_t> boxes_;
};

// Pen and brush colours are resolved to pixels 0x00RRGGBB.
inline uint32_t PixelOf(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
inline COLORREF ColorOfPixel(uint32_t p) { return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF); }

// ---- Styles of lines -------------------------------------------------------

// The on and off runs of a pen style, repeated: in pixels for cosmetic
// pens, in pen widths for wider ones. Solid: one endless on run.
//   dash 18 on 6 off, dot 3 3, dash-dot 9 6 3 6, dash-dot-dot 9 3 3 3 3 3
//   (wider pens: 3 1, 1 1, 3 1 1 1, 3 1 1 1 1 1)
// Walks a style pixel by pixel along a path; a path's style goes on from
// segment to segment.
class DashWalker {
 public:
  DashWalker(uint32_t style, int width);
  bool On() const { return solid_ || index_ % 2 == 0; }
  // Moves one pixel (or one pixel's length along a wide pen) on.
  void Step();
  // Moves as `Step` does, that many times (pixels >= 0).
  void Skip(int64_t pixels);

 private:
  bool solid_ = true;
  int runs_[6] = {};
  int count_ = 0;
  int index_ = 0;
  int left_ = 0;    // pixels left in the current run
  int64_t period_ = 0;  // pixels of all the runs
};

// How a pen strokes, in device pixels.
struct Stroke {
  uint32_t style = PS_SOLID;  // PS_SOLID to PS_DASHDOTDOT (PS_NULL never reaches a rasteriser)
  int width = 1;              // 1: the thin line of the pixel rules
  bool flatCaps = false;      // wider pens: flat ends, else round ends; joins are round
};

// The pixels a stroke paints: on in the pen's colour, off the gaps of its
// style (painted in the background colour when the background is opaque).
struct StrokePixels {
  Region on;
  Region off;
};

// Strokes the path through `count` points (closed: back to the first one).
// A thin pen leaves out the last pixel of an open path; the style goes on
// through `dash`, so a caller may stroke a path in parts. Only the pixels
// within the box `within` are made (the rasterisers below keep to it too):
// a caller passes the part of the device that can be drawn on, so that
// the work follows the pixels that can be seen, not the size of the path.
void StrokePath(const POINT *points, int count, bool closed, const Stroke &stroke, DashWalker &dash,
                const RECT &within, StrokePixels *out);
// The box that lets a rasteriser make every pixel: nothing is cut.
inline constexpr RECT kWholePlane{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// ---- Filled shapes ---------------------------------------------------------

// Shapes that fill (polygons, ellipses, round rectangles, arcs, pies and
// the strokes of wider pens) are made row by row and span by span: one
// whose box has a side longer than this is refused, as no surface is that
// large. Thin lines have no such limit.
constexpr int64_t kMaxShapeSide = int64_t(1) << 16;
inline bool FitsShapeLimit(const RECT &box) {
  return int64_t(box.right) - box.left <= kMaxShapeSide && int64_t(box.bottom) - box.top <= kMaxShapeSide;
}
inline bool PointsFitShapeLimit(const POINT *points, int count, int margin) {
  if (count <= 0) return true;
  RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return margin <= kMaxShapeSide && int64_t(box.right) - box.left + margin <= kMaxShapeSide &&
         int64_t(box.bottom) - box.top + margin <= kMaxShapeSide;
}

// The pixels whose points lie inside the polygons (`counts[i]` points
// each, closed), by the even-odd rule (ALTERNATE) or non-zero winding;
// only those within the box `within` are made, in work that follows the
// box's rows, not the polygons' height.
Region FillPolygons(const POINT *points, const int *counts, int polygons, int fillMode, const RECT &within);
// The same region, or nothing once it is known to hold more than
// `mostBoxes` boxes (as Region::Boxes counts them): the rows below the one
// where it passes them are not walked.
std::optional<Region> FillPolygonsUpTo(const POINT *points, const int *counts, int polygons, int fillMode,
                                       const RECT &within, size_t mostBoxes);
// The pixels an ellipse or round rectangle in the box covers (the box
// normalised: left <= right, top <= bottom; empty when it is); only those
// within the box `within` are made, in work that follows its rows.
Region FillEllipse(const RECT &box, const RECT &within = kWholePlane);
Region FillRoundRect(const RECT &box, int cornerWidth, int cornerHeight, const RECT &within = kWholePlane);
// The pixels of a shape that have a side neighbour outside it.
Region OutlineOf(const Region &shape);

enum class ShapeKind { kEllipse, kRoundRect };
struct Shape {
  ShapeKind kind = ShapeKind::kEllipse;
  RECT box{};
  int cornerWidth = 0, cornerHeight = 0;  // round rectangles
};
// The parts a pen and a brush paint for a closed shape, the band of the
// pen split by its style, walked counter-clockwise from three o'clock.
struct ShapePixels {
  StrokePixels pen;
  Region interior;  // the brush's
};
void RasteriseShape(const Shape &shape, const Stroke *pen, const RECT &within,
                    ShapePixels *out);  // pen null: no outline
// An arc of the ellipse in the box, counter-clockwise from the ray through
// `from` to the ray through `to` (rays from the box's centre; equal rays:
// the whole ellipse). A pie adds the two radii to its outline and fills
// the sector.
void RasteriseArc(const RECT &box, POINT from, POINT to, const Stroke &pen, const RECT &within, StrokePixels *out);
void RasterisePie(const RECT &box, POINT from, POINT to, const Stroke *pen, const RECT &within, ShapePixels *out);

// ---- Objects ---------------------------------------------------------------

enum class GdiType : uint8_t { kNone, kPen, kBrush, kDc, kPalette, kBitmap, kRegion, kFont, kEnhMetaFile, kMetaFile };

struct GdiObject {
  explicit GdiObject(GdiType t) : type(t) {}
  virtual ~GdiObject() = default;
  const GdiType type;
  bool stock = false;
  int selections = 0;  // device contexts (and their saved states) that hold it; not counted for stock objects
};

// Adds an object; 0 when the table is full.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);
// Counts one call that makes, deletes or selects an object or sets an
// attribute of a context (GdiWorkCount).
void NoteWork();
uint64_t Work();
// The object of that handle and type, or null: never reads a stale slot.
GdiObject *FindObject(HGDIOBJ handle, GdiType type);
template <typename T>
T *Find(HGDIOBJ handle) {
  return static_cast<T *>(FindObject(handle, T::kType));
}
// The type of a live handle (kNone for a bad one).
GdiType TypeOf(HGDIOBJ handle);
// Removes and frees the object; refuses stock objects, objects held by a
// device context and bad handles.
bool RemoveObject(HGDIOBJ handle);
// Makes a stock object (never removed, not counted as live).
HGDIOBJ AddStockObject(std::unique_ptr<GdiObject> object);
int LiveObjects(GdiType type);
// A device context's hold on an object it selects or keeps in a saved
// state: a held object is not removed.
bool HoldObject(HGDIOBJ handle);
void LetObject(HGDIOBJ handle);
// LetObject of each (0 and bad handles are passed over), under one lock
// taken only when one of them is not a stock object.
void LetObjects(std::initializer_list<HGDIOBJ> handles);
// HoldObject of both held objects and LetObject of both let ones, under
// one lock: false, with nothing held or let, when a held one is not live.
bool ReplaceHeldPair(const HGDIOBJ (&held)[2], const HGDIOBJ (&let)[2]);
// The 1 x 1 one-bit bitmap a memory context starts with.
HBITMAP StockBitmap();
// What the font layer answers for fonts: the stock font of a
// GetStockObject index (0 for an index of no font), and GetObject of a
// font (its LOGFONTA; 0 when the size is too small).
HGDIOBJ StockFont(int which);
int FontInfo(HGDIOBJ font, int size, void *out);

// The box of a surface's pixels that drawing changed since it was last
// taken: how the desktop's composer learns what to show again. Drawing and
// taking may happen on two threads.
class SurfaceDamage {
 public:
  // `changed` is set with every addition.
  explicit SurfaceDamage(std::atomic<bool> *changed) : changed_(changed) {}
  void Add(const pixman_box32_t &box) {
    changed_->store(true);
    std::lock_guard<std::mutex> hold(lock_);
    if (!any_) {
      box_ = box;
      any_ = true;
      return;
    }
    box_ = {std::min(box_.x1, box.x1), std::min(box_.y1, box.y1), std::max(box_.x2, box.x2), std::max(box_.y2, box.y2)};
  }
  // False when nothing changed.
  bool Take(pixman_box32_t *box) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!any_) return false;
    *box = box_;
    any_ = false;
    return true;
  }

 private:
  std::atomic<bool> *const changed_;
  std::mutex lock_;
  bool any_ = false;
  pixman_box32_t box_{};
};

struct Surface;
// A one-bit section's memory beside its surface: rows of `rowBytes`, the
// leftmost pixel in the high bit, bottom row first when `bottomUp`. Bit b
// shows as pixel `shade[b]` (its colour table entry, black or white).
struct MonoMemory {
  uint8_t *bits = nullptr;  // owned
  int rowBytes = 0;
  bool bottomUp = true;
  uint32_t shade[2] = {0, 0xFFFFFF};
  uint8_t *Row(int y, int height) const { return bits + size_t(bottomUp ? height - 1 - y : y) * size_t(rowBytes); }
};
// Writes the pixels of the box of a one-bit section back into its memory,
// and reads the caller's writes from the memory into the pixels.
void GiveMonoWrites(Surface &surface, const pixman_box32_t &box);
void TakeMonoWrites(Surface &surface);

// Larger surfaces than this are refused rather than tried.
constexpr int64_t kMaxSurfacePixels = int64_t(1) << 26;

// A surface: 32 bits a pixel, rows `stride` pixels apart (negative when the
// rows lie bottom row first in memory), zero-filled when made; `depth` is
// the depth it was made with (1, 4, 8, 16, 24 or 32). Pixels stored into a
// surface of depth 1 are black or white.
struct Surface {
  // null when the size is not positive or past kMaxSurfacePixels, or there
  // is no memory for it.
  static std::shared_ptr<Surface> Make(int width, int height, int depth);
  // A surface whose memory is read and written by a caller too: rows of
  // `width` pixels, bottom row first when `bottomUp`.
  static std::shared_ptr<Surface> MakeShared(int width, int height, bool bottomUp);
  // A surface over memory of another's (zero-filled, rows of `width`
  // pixels, top row first), which it keeps while it lives.
  static std::shared_ptr<Surface> MakeOver(std::shared_ptr<uint32_t> pixels, int width, int height);
  ~Surface();
  uint32_t *Row(int y) { return pixels + ptrdiff_t(y) * stride; }
  // Records where drawing changed pixels: for a surface the desktop shows,
  // and for a one-bit section, whose memory follows.
  void NoteDrawn(const pixman_box32_t &box) {
    if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
    if (mono) GiveMonoWrites(*this, box);
    if (damage) damage->Add(box);
  }
  pixman_image_t *image = nullptr;
  uint32_t *pixels = nullptr;         // row 0
  void *memory = nullptr;             // the allocation, when the surface made it
  std::shared_ptr<uint32_t> outside;  // the memory of another's it lies in
  int width = 0, height = 0, stride = 0, depth = 32;
  std::unique_ptr<SurfaceDamage> damage;  // null for surfaces nobody shows
  std::unique_ptr<MonoMemory> mono;       // one-bit sections
};

struct Pen : GdiObject {
  static constexpr GdiType kType = GdiType::kPen;
  Pen() : GdiObject(kType) {}
  uint32_t style = PS_SOLID;  // with the type, cap and join bits
  int width = 0;
  COLORREF colour = 0;
  bool extended = false;  // made by ExtCreatePen
};

struct Brush : GdiObject {
  static constexpr GdiType kType = GdiType::kBrush;
  Brush() : GdiObject(kType) {}
  uint32_t style = BS_SOLID;
  COLORREF colour = 0;
  uint8_t pattern[8] = {};  // BS_PATTERN: row bits, 1 = background colour, high bit leftmost
  uint32_t cells[64] = {};  // BS_DIBPATTERNPT: pixels 0x00RRGGBB, row by row
};

struct Bitmap : GdiObject {
  static constexpr GdiType kType = GdiType::kBitmap;
  Bitmap() : GdiObject(kType) {}
  std::shared_ptr<Surface> surface;
  void *sectionBits = nullptr;  // a section's memory, as the caller sees it
  int sectionRowBytes = 0;
};
// Adds a bitmap of the surface; 0 when there is none or the table is full.
HBITMAP AddBitmap(std::shared_ptr<Surface> surface);

struct Palette : GdiObject {
  static constexpr GdiType kType = GdiType::kPalette;
  Palette() : GdiObject(kType) {}
  std::vector<PALETTEENTRY> entries;
};

struct RegionObject : GdiObject {
  static constexpr GdiType kType = GdiType::kRegion;
  RegionObject() : GdiObject(kType) {}
  Region region;
};

// A recording context's recorder (metafile_recorder.h), freed where its
// type is known.
class MetaRecorder;
struct MetaRecorderDeleter {
  void operator()(MetaRecorder *recorder) const;
};

// The state SaveDC keeps.
struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  HFONT font = 0;
  int charExtra = 0;  // pixels after each character of text
  int rop2 = R2_COPYPEN;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int fillMode = ALTERNATE;
  POINT brushOrigin{0, 0};
  POINT position{0, 0};  // logical
  bool hasClip = false;
  Region clip;  // device coordinates
  int mapMode = MM_TEXT;
  int stretchMode = BLACKONWHITE;
  POINT windowOrigin{0, 0}, viewportOrigin{0, 0};
  SIZE windowExtent{1, 1}, viewportExtent{1, 1};
};

struct Dc : GdiObject {
  static constexpr GdiType kType = GdiType::kDc;
  Dc() : GdiObject(kType) {}
  ~Dc() override;
  bool memory = false;
  int bitsPerPixel = 32;  // of the device
  std::shared_ptr<Surface> surface;
  POINT origin{0, 0};       // of device coordinates on the surface
  bool hasVisible = false;  // device contexts of a window: its visible part
  Region visible;           // device coordinates
  DcState state;
  std::vector<DcState> saved;
  // Clip on the surface: visible part, clip region and the surface's
  // bounds; rebuilt when one of them changes.
  bool clipStale = true;
  Region surfaceClip;
  // A recording context's records (metafile_recorder.h); null for others.
  std::unique_ptr<MetaRecorder, MetaRecorderDeleter> recorder;
  std::unique_ptr<PrinterJob> printer;  // printer contexts: the printer and its document
};

// The primary monitor: the device every context is compatible with unless
// another context decides (1024 x 768 at 32 bits and 96 dots per inch when
// none is declared).
MonitorConfig PrimaryScreen();

// Adds a context with the stock pen, brush and palette selected; 0 when
// the table is full.
HDC AddDc(std::unique_ptr<Dc> dc);
// A device context of its handle (null when bad), and its clip on the
// surface, brought up to date.
Dc *FindDc(HDC handle);
const Region &RebuildSurfaceClip(Dc &dc);
// Sets the clip region (device coordinates; null: none) as SelectClipRgn
// does, recorded on a recording context: false when that fails.
bool SetClip(Dc &dc, const Region *region);
inline const Region &SurfaceClip(Dc &dc) { return dc.clipStale ? RebuildSurfaceClip(dc) : dc.surfaceClip; }

// For the owners of device contexts that draw on a window's surface: a
// context on the surface, with its origin there and its visible part
// (device coordinates, moved into the context; null: all of the surface).
HDC CreateSurfaceDc(std::shared_ptr<Surface> surface, int bitsPerPixel, POINT origin, Region *visible);

// Logical to device coordinates, and a pen width in device pixels.
POINT ToDevice(const Dc &dc, POINT logical);
RECT ToScaledDeviceRect(const Dc &dc, const RECT &logical);
inline RECT ToDeviceRect(const Dc &dc, const RECT &r) {  // normalised
  const DcState &s = dc.state;
  if (s.mapMode != MM_TEXT) return ToScaledDeviceRect(dc, r);
  const int dx = s.viewportOrigin.x - s.windowOrigin.x, dy = s.viewportOrigin.y - s.windowOrigin.y;
  return {std::min(r.left, r.right) + dx, std::min(r.top, r.bottom) + dy, std::max(r.left, r.right) + dx,
          std::max(r.top, r.bottom) + dy};
}
int DeviceWidth(const Dc &dc, int logicalWidth);

// Fills and outlines polygons of `counts[i]` points each (logical
// coordinates), as Polygon does one: false for a polygon of fewer than two
// points or when the shapes pass the shape limit.
bool DrawPolygons(Dc &dc, const POINT *points, const int *counts, int polygons);

// What fills a region: one pixel value, or an 8 x 8 pattern aligned to the
// brush origin in device coordinates.
struct Source {
  bool pattern = false;
  uint32_t pixel = 0;
  POINT origin{0, 0};
  uint32_t cells[64];  // set only for a pattern
};
// The pixel a colour paints on the context: on a device of 8 bits or
// less, the nearest colour of the selected palette.
uint32_t ResolvePixel(const Dc &dc, COLORREF colour);
Source SolidSource(const Dc &dc, COLORREF colour);
// Null for a null brush.
bool BrushSource(const Dc &dc, HBRUSH brush, Source *source);
// The pen's stroke in device pixels; false for a null pen.
bool PenStroke(const Dc &dc, Stroke *stroke, COLORREF *colour);

// The index of the first of `count` colours (pixels 0x00RRGGBB, entry i
// read as at(i)) at the least squared distance from `pixel`.
template <typename At>
int NearestIndex(int count, uint32_t pixel, At at) {
  const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
  int best = 0, bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const uint32_t e = at(i);
    const int dr = int(e >> 16 & 0xFF) - r, dg = int(e >> 8 & 0xFF) - g, db = int(e & 0xFF) - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}
// Black or white, whichever is nearer.
inline uint32_t MonoOf(uint32_t pixel) {
  return ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) * 2 > 3 * 255 ? 0xFFFFFF : 0;
}

// A raster operation of a source or pen P and the destination D, as the
// truth table of bit (P << 1 | D): a two-operand code less one, or a
// three-operand code that does not read its source.
using RopTable = uint8_t;
inline RopTable RopTableOf2(int rop2) { return RopTable(rop2 - 1); }
// True when the three-operand code reads the source: the source is bit 1
// of the truth table's index, so equal halves mean it is not read.
inline bool RopReadsSource(uint32_t rop3) { return ((rop3 >> 16 ^ rop3 >> 18) & 0x33) != 0; }
// False when the three-operand code reads its source.
bool RopTableOf3(uint32_t rop3, RopTable *table);

// Paints the pixels of a rectangle on the surface, already clipped, in
// device coordinates offset by `origin` (the context's origin).
void PaintSurfaceBox(Surface &surface, const pixman_box32_t &box, const Source &source, RopTable table, POINT origin);
// True when the operation's result does not depend on the destination.
inline bool RopIgnoresDestination(RopTable table) { return ((table ^ table >> 1) & 5) == 0; }
// A part of a row, [x1, x2), in a solid source's pixel.
struct BandSpan {
  int x1, x2;
  uint32_t pixel;
};
// Spans side by side (each ending at or before the next begins) on rows
// [y1, y2), in device coordinates offset by the origin, cut by the clip's
// boxes and painted a row at a time under an operation that ignores the
// destination: the pixels painting each span's box in turn would paint.
void PaintSurfaceBand(Surface &surface, int y1, int y2, const BandSpan *spans, int count,
                      const pixman_box32_t *clip, int clipCount, RopTable table);
// Paints the pixels of a region in device coordinates, through the clip,
// combining source and destination by a two-operand raster operation.
void PaintRegion(Dc &dc, const Region &region, const Source &source, int rop2);
// PaintRegion for a rectangle in device coordinates (normalised): a clip
// of one box is cut by arithmetic, without building a region.
void PaintRect(Dc &dc, const RECT &rect, const Source &source, int rop2);
// The box in device coordinates that holds every pixel a paint through the
// clip can reach; empty when the context has no surface.
RECT DrawableBox(Dc &dc);
// The strokes of a pen: on pixels in its colour, gaps in the background
// colour when the background is opaque.
void PaintStroke(Dc &dc, const StrokePixels &stroke, COLORREF colour);

// ---- Device-independent bitmaps -------------------------------------------

// A header from outside, checked and read once: what the codecs of the
// rows need.
struct DibFormat {
  int width = 0, height = 0;  // both positive
  bool topDown = false;
  int bitCount = 0;          // 1, 4, 8, 16, 24 or 32
  uint32_t masks[3] = {};    // red, green, blue: 16 and 32 bits
  int colours = 0;           // entries of the table
  bool coreTable = false;    // entries of 3 bytes (12-byte headers)
  uint32_t table[256] = {};  // pixels 0x00RRGGBB; black past `colours`
  size_t tableOffset = 0;    // of the colour table in the header block
  size_t rowBytes = 0;       // padded to 4 bytes
  // The scan line's row of the bitmap (scan lines counted in memory order).
  int RowOfLine(int line) const { return topDown ? line : height - 1 - line; }
};
// Reads a header block of `size` bytes (header, masks and colour table);
// `withTable` reads the table too, else only checks there is room for it.
// False when a field is out of range or disagrees with the bytes given.
[[nodiscard]] bool ReadDibFormat(const void *info, size_t size, bool withTable, DibFormat *format);
// The format of a device bitmap's rows at 1, 16, 24 or 32 bits: rows of
// `rowBytes`, the default masks, 1 bits white.
DibFormat PlainFormat(int width, int height, int bitCount, size_t rowBytes);
// Stores scan lines [first, first + count) of the rows (the first of them
// at `bits`) into the surface, pixels past its edges left out; a one-bit
// surface takes the nearer of black and white.
void StoreDibLines(Surface &surface, const DibFormat &format, const uint8_t *bits, int first, int count);
// Pixels 0x00RRGGBB of `count` pixels of a row, from pixel `first` on.
void DecodeDibRow(const DibFormat &format, const uint8_t *row, int first, int count, uint32_t *out);
// A row of `count` pixels from pixel 0, padding bytes zero; pixels become
// the nearest entry of the table at 8 bits or less.
void EncodeDibRow(const DibFormat &format, const uint32_t *pixels, int count, uint8_t *row);

// ---- Blits -----------------------------------------------------------------

// A raster operation of three operands applied to rows: destination
// pixels combined with converted source pixels and the context's brush
// (its pattern aligned as PaintSurfaceBox aligns it).
class Rop3Rows {
 public:
  // `pattern` is read only by codes that read the pattern.
  Rop3Rows(uint32_t rop, const Source &pattern, POINT origin);
  // `count` pixels of surface row y from column x.
  void Apply(uint32_t *destination, const uint32_t *source, int count, int x, int y) const;
  bool Copies() const { return kind_ == Kind::kCopy; }

 private:
  enum class Kind { kCopy, kAnd, kOr, kXor, kNotSourceOr, kNotSourceAnd, kSourceAndPatternOr, kTable };
  struct Minterms {
    uint32_t m[4];  // the result where (source, destination) is (0, 0), (0, 1), (1, 0), (1, 1)
  };
  static Minterms MintermsOf(uint32_t rop, uint32_t pattern);
  Kind kind_ = Kind::kTable;
  bool patterned_ = false;
  uint32_t patternPixel_ = 0;
  POINT origin_{0, 0};  // of the pattern's cell (0, 0) on the surface
  Minterms solid_{};
  Minterms cells_[64];
};

// Where a blit's pixels come from: rows of a surface, or of a
// device-independent bitmap, decoded one row at a time.
class BlitSource {
 public:
  virtual ~BlitSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Row y, pixels 0x00RRGGBB (the fourth byte is the surface's own), valid
  // until the next call.
  virtual const uint32_t *Row(int y) = 0;
  // The surface of the rows, when they are one (pixman copies it).
  virtual Surface *AsSurface() { return nullptr; }
};
// The rows of a surface. One that is also the destination is read from a
// copy of the source rect, taken first: the blit never reads pixels it
// wrote. `source` is then moved into the copy.
class SurfaceSource : public BlitSource {
 public:
  SurfaceSource(Surface &surface, const Surface &destination, RECT *source);
  int Width() const override { return read_->width; }
  int Height() const override { return read_->height; }
  const uint32_t *Row(int y) override { return read_->Row(y); }
  Surface *AsSurface() override { return read_; }

 private:
  std::shared_ptr<Surface> copy_;
  Surface *read_;
};

// How source pixels change on their way to the destination.
enum class SourceConversion {
  kNone,
  kMonoToColour,  // black to `ink`, white to `paper`
  kColourToMono,  // `paper` to white, all else black
  kNearestMono,   // the nearer of black and white
};
struct Conversion {
  SourceConversion kind = SourceConversion::kNone;
  uint32_t ink = 0, paper = 0xFFFFFF;
};
// The conversion from a source of that depth onto the context, whose
// surface holds the blit's destination.
Conversion ConversionFor(const Dc &destination, int sourceDepth, uint32_t sourcePaper);
// Converts source pixels as a blit does on their way.
void ConvertPixels(const Conversion &conversion, uint32_t *pixels, int count);

// A blit from the source rect onto the destination rect (device
// coordinates of the context), stretched by the nearest pixel, combining
// pattern, source and destination by a raster operation of three operands
// (and, with a mask, a second one where the mask bit is 0). Only source
// and mask pixels inside their bitmaps are read.
struct BlitMask {
  Surface *surface = nullptr;  // depth 1
  POINT origin{0, 0};          // of the mask over the source rect
  uint32_t backRop = 0;        // where the mask bit is 0
};
struct BlitRects {
  RECT destination;  // device coordinates, normalised
  RECT source;       // in the source, normalised
};
void Blit(Dc &dc, const BlitRects &rects, BlitSource &source, const Conversion &conversion, uint32_t rop,
          const BlitMask *mask);
}  // namespace platform::gdi_detail
