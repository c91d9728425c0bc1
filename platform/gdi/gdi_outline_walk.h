// The walk of a style round the centre line of a shape: the line's pixels
// within a sweep, counter-clockwise from the sweep's start ray in the order
// of the angles of their centres about the shape's centre, a nearer pixel
// first where two share a direction.
//
// The walk is never made pixel by pixel. The centre line's boxes are cut
// into pieces, straight runs of pixels along which the order of the walk
// only rises or only falls, so that a binary search finds how many pixels
// of a piece come before a direction. So the walk tells how many of its
// pixels come before a direction, and gives the pixels between two
// directions, in work that follows the number of pieces (about the rows of
// the shape) and the pixels asked for, not the length of the outline. A
// style then starts the pixels asked for at the state it has that many
// pixels into the walk, as a line skips its style over the part out of view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_shape_angles.h"

namespace platform::gdi_detail::shape_stroke {
class OutlineWalk {
 public:
  OutlineWalk(const Region &centreLine, const Frame &frame, const Sweep &sweep);

  const Sweep &Order() const { return sweep_; }
  int64_t Size() const { return size_; }
  // The first and the last pixel walked; the walk is not empty.
  WalkPixel First() const;
  WalkPixel Last() const;
  // The walked pixels whose directions come before d.
  int64_t CountBefore(Direction d) const;
  // The last walked pixel whose direction comes before d, and the first
  // whose direction does not; false when there is none.
  bool LastBefore(Direction d, WalkPixel *out) const;
  bool FirstFrom(Direction d, WalkPixel *out) const;
  // The walked pixels whose directions lie from lo up to hi, both
  // included, in the order of the walk (lo not after hi).
  std::vector<WalkPixel> Between(Direction lo, Direction hi) const;
  // Every walked pixel, in the order of the walk.
  std::vector<WalkPixel> All() const;
  // Whether pixel a is walked before pixel b.
  bool Precedes(const WalkPixel &a, const WalkPixel &b) const;

 private:
  // `count` pixels from (x, y) along a row or a column; rank r is the r-th
  // of them in the order of the walk.
  struct Piece {
    int64_t x, y;
    bool alongRow;
    int64_t count;
    bool rising;  // rank r is pixel r from (x, y), else pixel count - 1 - r
  };
  void AddRun(int64_t x, int64_t y, bool alongRow, int64_t count);
  void AddMonotone(Piece piece);
  WalkPixel Pixel(const Piece &piece, int64_t index) const;
  WalkPixel AtRank(const Piece &piece, int64_t rank) const;
  // The ranks of the piece whose directions come before d.
  int64_t RanksBefore(const Piece &piece, Direction d) const;
  // Puts pixels of the walk in its order.
  void InWalkOrder(std::vector<WalkPixel> &pixels) const;

  Frame frame_;
  Sweep sweep_;
  std::vector<Piece> pieces_;
  int64_t size_ = 0;
};

// The pixels of a walk, with the states of a style, that are enough to
// tell the state of the walked pixels in some directions (`neighbours`
// false: the directions of walked pixels, for a thin pen) or of the walked
// pixels nearest in angle to them (true: the directions of the pixels of a
// wide pen's band). `order` is the order they come in: the walk's, or, when
// they run round past the end of a whole turn to its start, the whole turn
// from the first of them.
struct WalkWindow {
  std::vector<WalkPixel> pixels;
  Sweep order;
};
// `start`: the style at the walk's first pixel. The directions lie within
// the walk's sweep and the walk is not empty.
WalkWindow WindowOf(const OutlineWalk &walk, const std::vector<Direction> &directions, bool neighbours,
                    const DashWalker &start);
// The whole walk, for pixels in every direction.
WalkWindow WholeWindow(const OutlineWalk &walk, const DashWalker &start);
}  // namespace platform::gdi_detail::shape_stroke
