// The region value: a pixman region of 32-bit boxes, and the collecting of
// rasterised spans into one.
//
// pixman keeps a region as bands of rows, each band a sorted list of
// disjoint boxes, with equal neighbouring bands merged; so a region whose
// pixels form one rectangle is always held as one box, and the count of
// boxes tells the kind of region.
#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
// Made empty first: pixman's empty region holds its shared data, which
// SetRect replaces by the box without a call into pixman.
Region::Region(const RECT &rect) : Region() { SetRect(rect); }

RECT Region::Box() const {
  if (Empty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t *e = pixman_region32_extents(&r_);
  return RECT{e->x1, e->y1, e->x2, e->y2};
}

int Region::Kind() const {
  const int boxes = pixman_region32_n_rects(&r_);
  return boxes == 0 ? NULLREGION : boxes == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void Region::SetRect(const RECT &rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    Clear();
    return;
  }
  // Given as a box, not as origin and size: a size of more than 2^31 - 1
  // would not fit the int arithmetic of the size form.
  pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
  // Boxes of pixman's own (no data, or its shared empty data, of size 0)
  // are not freed: the box takes their place directly.
  if (!r_.data || r_.data->size == 0) {
    r_.extents = box;
    r_.data = nullptr;
    return;
  }
  pixman_region32_reset(&r_, &box);
}

void Region::IntersectRect(const RECT &rect) {
  // No data: the extents are the region's one box (an empty region has
  // pixman's empty data), and the overlap, when there is one, is the box.
  if (!r_.data) {
    const pixman_box32_t &e = r_.extents;
    const pixman_box32_t overlap{std::max(e.x1, rect.left), std::max(e.y1, rect.top), std::min(e.x2, rect.right),
                                 std::min(e.y2, rect.bottom)};
    if (overlap.x1 < overlap.x2 && overlap.y1 < overlap.y2)
      r_.extents = overlap;
    else
      Clear();
    return;
  }
  Intersect(Region(rect));
}

void Region::Xor(const Region &other) {
  Region both;
  pixman_region32_intersect(both.get(), &r_, &other.r_);
  Unite(other);
  Subtract(both);
}

Region SpanSet::Take() {
  Region out;
  // The boxes may come in any order and overlap: pixman sorts and merges
  // them into bands.
  pixman_region32_fini(out.get());
  pixman_region32_init_rects(out.get(), boxes_.data(), int(boxes_.size()));
  boxes_.clear();
  return out;
}
}  // namespace platform::gdi_detail
