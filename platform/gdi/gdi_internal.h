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
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"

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
  bool operator==(const Region &other) const { return pixman_region32_equal(&r_, &other.r_); }

  void Clear() { pixman_region32_clear(&r_); }
  void SetRect(const RECT &rect);
  void Offset(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
  void Intersect(const Region &other) { pixman_region32_intersect(&r_, &r_, &other.r_); }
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

 private:
  bool solid_ = true;
  int runs_[6] = {};
  int count_ = 0;
  int index_ = 0;
  int left_ = 0;  // pixels left in the current run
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
// through `dash`, so a caller may stroke a path in parts.
void StrokePath(const POINT *points, int count, bool closed, const Stroke &stroke, DashWalker &dash, StrokePixels *out);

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

// The pixels whose centres lie inside the polygons (`counts[i]` points
// each, closed), by the even-odd rule (ALTERNATE) or non-zero winding.
Region FillPolygons(const POINT *points, const int *counts, int polygons, int fillMode);
// The pixels an ellipse or round rectangle in the box covers (the box
// normalised: left <= right, top <= bottom; empty when it is).
Region FillEllipse(const RECT &box);
Region FillRoundRect(const RECT &box, int cornerWidth, int cornerHeight);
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
void RasteriseShape(const Shape &shape, const Stroke *pen, ShapePixels *out);  // pen null: no outline
// An arc of the ellipse in the box, counter-clockwise from the ray through
// `from` to the ray through `to` (rays from the box's centre; equal rays:
// the whole ellipse). A pie adds the two radii to its outline and fills
// the sector.
void RasteriseArc(const RECT &box, POINT from, POINT to, const Stroke &pen, StrokePixels *out);
void RasterisePie(const RECT &box, POINT from, POINT to, const Stroke *pen, ShapePixels *out);

// ---- Objects ---------------------------------------------------------------

enum class GdiType : uint8_t { kNone, kPen, kBrush, kDc, kPalette, kBitmap, kRegion, kFont };

struct GdiObject {
  explicit GdiObject(GdiType t) : type(t) {}
  virtual ~GdiObject() = default;
  const GdiType type;
  bool stock = false;
  int selections = 0;  // device contexts (and their saved states) that hold it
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

// A surface: 32 bits a pixel, rows of `stride` pixels, zero-filled when
// made; `depth` is the depth it was made with (1 or 32 here).
struct Surface {
  static std::shared_ptr<Surface> Make(int width, int height, int depth);
  ~Surface();
  uint32_t *Row(int y) { return pixels + size_t(y) * stride; }
  // Records where drawing changed pixels, for a surface the desktop shows.
  void NoteDrawn(const pixman_box32_t &box) {
    if (damage && box.x1 < box.x2 && box.y1 < box.y2) damage->Add(box);
  }
  pixman_image_t *image = nullptr;
  uint32_t *pixels = nullptr;
  int width = 0, height = 0, stride = 0, depth = 32;
  std::unique_ptr<SurfaceDamage> damage;  // null for surfaces nobody shows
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
};

struct Bitmap : GdiObject {
  static constexpr GdiType kType = GdiType::kBitmap;
  Bitmap() : GdiObject(kType) {}
  std::shared_ptr<Surface> surface;
};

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
};

// The primary monitor: the device every context is compatible with unless
// another context decides (1024 x 768 at 32 bits and 96 dots per inch when
// none is declared).
MonitorConfig PrimaryScreen();

// A device context of its handle (null when bad), and its clip on the
// surface, brought up to date.
Dc *FindDc(HDC handle);
const Region &RebuildSurfaceClip(Dc &dc);
inline const Region &SurfaceClip(Dc &dc) { return dc.clipStale ? RebuildSurfaceClip(dc) : dc.surfaceClip; }

// For the owners of device contexts that draw on a window's surface: a
// context on the surface, its origin there and its visible part (device
// coordinates; null: all of the surface).
HDC CreateSurfaceDc(std::shared_ptr<Surface> surface, int bitsPerPixel);
bool SetDcOrigin(HDC dc, POINT origin);
bool SetDcVisible(HDC dc, const Region *visible);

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

// A raster operation of a source or pen P and the destination D, as the
// truth table of bit (P << 1 | D): a two-operand code less one, or a
// three-operand code that does not read its source.
using RopTable = uint8_t;
inline RopTable RopTableOf2(int rop2) { return RopTable(rop2 - 1); }
// False when the three-operand code reads its source.
bool RopTableOf3(uint32_t rop3, RopTable *table);

// Paints the pixels of a rectangle on the surface, already clipped, in
// device coordinates offset by `origin` (the context's origin).
void PaintSurfaceBox(Surface &surface, const pixman_box32_t &box, const Source &source, RopTable table, POINT origin);
// Paints the pixels of a region in device coordinates, through the clip,
// combining source and destination by a two-operand raster operation.
void PaintRegion(Dc &dc, const Region &region, const Source &source, int rop2);
// The strokes of a pen: on pixels in its colour, gaps in the background
// colour when the background is opaque.
void PaintStroke(Dc &dc, const StrokePixels &stroke, COLORREF colour);
}  // namespace platform::gdi_detail
