// Lines, polygons and shapes of the metafile, and the regions it paints:
// points of 32 or 16 bits read from the record, mapped to the target and
// drawn there. Béziers are flattened into lines first.
//
// A record whose points span more than the shape limit on the target's
// device is refused, thin lines included, and so is one whose lines pass
// more than kMaxPathPixels: drawing is done over the whole extent of what
// a record names, so the limits bound the work that one record of outside
// bytes can ask for.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gdi/metafile/metafile_player.h"

namespace platform::gdi_detail::emf_play {
namespace shape_records {
// A curve is cut into at most this many lines.
constexpr int kMaxBezierSteps = 64;

// Appends the lines of the cubic Bézier from the last point of `out`
// through c1 and c2 to p3: uniform steps, enough that no chord strays a
// quarter of a unit from the curve (a chord of n steps strays at most
// 3/4 of the larger second difference of the control points over n^2).
void Flatten(POINT c1, POINT c2, POINT p3, std::vector<POINT> *out) {
  const POINT p0 = out->back();
  const double ddx = std::max(std::fabs(double(p0.x) - 2.0 * c1.x + c2.x), std::fabs(double(c1.x) - 2.0 * c2.x + p3.x));
  const double ddy = std::max(std::fabs(double(p0.y) - 2.0 * c1.y + c2.y), std::fabs(double(c1.y) - 2.0 * c2.y + p3.y));
  const int steps = int(std::clamp(std::ceil(std::sqrt(3.0 * std::hypot(ddx, ddy))), 1.0, double(kMaxBezierSteps)));
  for (int i = 1; i < steps; ++i) {
    const double t = double(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out->push_back(POINT{int32_t(std::lround(a * p0.x + b * c1.x + c * c2.x + d * p3.x)),
                         int32_t(std::lround(a * p0.y + b * c1.y + c * c2.y + d * p3.y))});
  }
  out->push_back(p3);
}

// Lines through the control points of Béziers that start at points[0]
// (three points a curve); false when the count leaves a curve unfinished.
bool FlattenAll(const std::vector<POINT> &points, std::vector<POINT> *out) {
  if (points.size() < 4 || (points.size() - 1) % 3 != 0) return false;
  out->assign(1, points[0]);
  for (size_t i = 1; i + 2 < points.size(); i += 3) Flatten(points[i], points[i + 1], points[i + 2], out);
  return true;
}

RECT Normalised(const RECT &r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}
}  // namespace shape_records

bool Player::ReadPoints(Record &r, uint32_t offset, uint32_t count, bool small, std::vector<POINT> *out) {
  if (!r.Holds(offset, count, small ? 4 : 8)) return false;
  out->resize(count);
  for (uint32_t i = 0; i < count; ++i) (*out)[i] = Target(small ? r.Point16(offset + 4 * i) : r.Point(offset + 8 * i));
  return true;
}

bool Player::PointsWithin(const POINT *points, size_t count) const {
  if (count == 0) return true;
  RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (size_t i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return FitsShapeLimit(ToScaledDeviceRect(target_, box));
}

bool Player::PathsWithin(const POINT *points, const int *counts, int paths, bool closed) const {
  int64_t total = 0;
  for (int i = 0; i < paths; ++i) total += counts[i];
  if (!PointsWithin(points, size_t(total))) return false;
  Stroke stroke;
  COLORREF colour;
  const int64_t width = PenStroke(target_, &stroke, &colour) ? stroke.width : 0;
  int64_t pixels = 0;
  const POINT *path = points;
  for (int i = 0; i < paths; ++i) {
    const int count = counts[i];
    for (int k = closed ? 0 : 1; k < count; ++k) {
      const POINT a = ToDevice(target_, path[k == 0 ? count - 1 : k - 1]), b = ToDevice(target_, path[k]);
      pixels += std::max(std::abs(int64_t(b.x) - a.x), std::abs(int64_t(b.y) - a.y)) + width;
      if (pixels > kMaxPathPixels) return false;
    }
    path += count;
  }
  return true;
}

// Records of one list of points.
bool Player::PolyRecord(Record &r) {
  const uint32_t type = r.Type();
  const bool small = type >= EMR_POLYBEZIER16;
  const uint32_t kind = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
  std::vector<POINT> points;
  if (!ReadPoints(r, 28, r.U32(24), small, &points)) return false;
  // The "to" records start at the current position and move it to their end.
  const bool fromPosition = kind == EMR_POLYBEZIERTO || kind == EMR_POLYLINETO;
  if (fromPosition) {
    if (points.empty()) return false;
    POINT position;
    GetCurrentPositionEx(dc_, &position);
    points.insert(points.begin(), position);
  }
  std::vector<POINT> path;
  if (kind == EMR_POLYBEZIER || kind == EMR_POLYBEZIERTO) {
    if (!shape_records::FlattenAll(points, &path)) return false;
  } else {
    path = std::move(points);
  }
  const int count = int(std::min<size_t>(path.size(), INT32_MAX));
  if (count < 2 || !PathsWithin(path.data(), &count, 1, kind == EMR_POLYGON)) return false;
  if (fromPosition) MoveToEx(dc_, path.back().x, path.back().y, nullptr);
  if (kind == EMR_POLYGON) return Polygon(dc_, path.data(), count);
  return Polyline(dc_, path.data(), count);
}

// Records of several lists: the counts, then all the points.
bool Player::PolyPolyRecord(Record &r) {
  const bool small = r.Type() == EMR_POLYPOLYLINE16 || r.Type() == EMR_POLYPOLYGON16;
  const bool polygons = r.Type() == EMR_POLYPOLYGON || r.Type() == EMR_POLYPOLYGON16;
  const uint32_t lists = r.U32(24), total = r.U32(28);
  if (lists == 0 || !r.Holds(32, lists, 4)) return false;
  std::vector<int> counts(lists);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < lists; ++i) {
    const uint32_t count = r.U32(32 + 4 * i);
    if (count < 2) return false;
    sum += count;
    counts[i] = int(std::min<uint32_t>(count, INT32_MAX));
  }
  std::vector<POINT> points;
  if (sum != total || !ReadPoints(r, 32 + 4 * lists, total, small, &points)) return false;
  if (!PathsWithin(points.data(), counts.data(), int(lists), polygons)) return false;
  if (polygons) return DrawPolygons(target_, points.data(), counts.data(), int(lists));
  const POINT *list = points.data();
  for (int count : counts) {
    if (!Polyline(dc_, list, count)) return false;
    list += count;
  }
  return true;
}

// A region's data: a 32-byte header (its own size, the type of rectangles,
// their count, a size and a bounding box), then the rectangles.
bool Player::ReadRegion(Record &r, uint32_t offset, uint32_t bytes, std::vector<RECT> *boxes) {
  constexpr uint32_t kRegionHeader = 32, kRectangles = 1;
  if (bytes < kRegionHeader || !r.Holds(offset, 1, bytes)) return false;
  const uint32_t count = r.U32(offset + 8);
  if (r.U32(offset) != kRegionHeader || r.U32(offset + 4) != kRectangles || count > (bytes - kRegionHeader) / 16)
    return false;
  boxes->resize(count);
  for (uint32_t i = 0; i < count; ++i) (*boxes)[i] = r.Rect(offset + kRegionHeader + 16 * i);
  return true;
}

bool Player::RegionPaintRecord(Record &r) {
  const uint32_t type = r.Type();
  const uint32_t dataAt = type == EMR_FILLRGN ? 32 : type == EMR_FRAMERGN ? 40 : 28;
  std::vector<RECT> boxes;
  if (!ReadRegion(r, dataAt, r.U32(24), &boxes)) return false;
  // The region's boxes are in record coordinates: each is mapped on its
  // own. The mapped boxes must lie within the shape limit: the box of all
  // their corners is checked.
  SpanSet spans;
  std::optional<RECT> reach;
  for (const RECT &box : boxes) {
    const RECT t = shape_records::Normalised(TargetRect(box));
    spans.AddRect(t.left, t.top, t.right, t.bottom);
    reach = reach ? RECT{std::min(reach->left, t.left), std::min(reach->top, t.top), std::max(reach->right, t.right),
                         std::max(reach->bottom, t.bottom)}
                  : t;
  }
  if (reach) {
    const POINT corners[2] = {{reach->left, reach->top}, {reach->right, reach->bottom}};
    if (!PointsWithin(corners, 2)) return false;
  }
  auto object = std::make_unique<RegionObject>();
  object->region = spans.Take();
  const HRGN region = AddObject(std::move(object));
  if (!region) return false;
  bool drawn = false;
  switch (type) {
    case EMR_FILLRGN: drawn = FillRgn(dc_, region, ObjectAt(r.U32(28))); break;
    case EMR_FRAMERGN: {
      const int width = int(std::min(std::round(std::fabs(r.S32(32) * ScaleX())), kCoordinateReach));
      const int height = int(std::min(std::round(std::fabs(r.S32(36) * ScaleY())), kCoordinateReach));
      drawn = FrameRgn(dc_, region, ObjectAt(r.U32(28)), width, height);
      break;
    }
    case EMR_INVERTRGN: drawn = InvertRgn(dc_, region); break;
    default: drawn = PaintRgn(dc_, region); break;
  }
  DeleteObject(region);
  return drawn;
}

bool Player::ShapeRecord(Record &r) {
  const uint32_t type = r.Type();
  switch (type) {
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: return PolyPolyRecord(r);
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: return RegionPaintRecord(r);
    case EMR_MOVETOEX: {
      const POINT p = Target(r.Point(8));
      return MoveToEx(dc_, p.x, p.y, nullptr);
    }
    case EMR_LINETO: {
      POINT path[2];
      GetCurrentPositionEx(dc_, &path[0]);
      path[1] = Target(r.Point(8));
      const int count = 2;
      return PathsWithin(path, &count, 1, false) && LineTo(dc_, path[1].x, path[1].y);
    }
    case EMR_SETPIXELV: {
      const POINT p = Target(r.Point(8));
      return SetPixelV(dc_, p.x, p.y, r.U32(16));
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_PIE: {
      const RECT box = TargetRect(r.Rect(8));
      const POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
      if (!PointsWithin(corners, 2)) return false;
      if (type == EMR_RECTANGLE) return RoundRect(dc_, box.left, box.top, box.right, box.bottom, 0, 0);
      if (type == EMR_ELLIPSE) return Ellipse(dc_, box.left, box.top, box.right, box.bottom);
      if (type == EMR_ROUNDRECT) {
        const double width = std::fabs(r.S32(24) * ScaleX()), height = std::fabs(r.S32(28) * ScaleY());
        return RoundRect(dc_, box.left, box.top, box.right, box.bottom,
                         int(std::min(std::round(width), kCoordinateReach)),
                         int(std::min(std::round(height), kCoordinateReach)));
      }
      // A mapping that mirrors the picture mirrors the sweep: the rays swap,
      // and the box is given the right way round, so that only the
      // target's own mapping can mirror it again.
      POINT from = Target(r.Point(24)), to = Target(r.Point(32));
      if (Mirrors()) std::swap(from, to);
      const RECT n = shape_records::Normalised(box);
      if (type == EMR_ARC) return Arc(dc_, n.left, n.top, n.right, n.bottom, from.x, from.y, to.x, to.y);
      return Pie(dc_, n.left, n.top, n.right, n.bottom, from.x, from.y, to.x, to.y);
    }
    default: return PolyRecord(r);
  }
}
}  // namespace platform::gdi_detail::emf_play
