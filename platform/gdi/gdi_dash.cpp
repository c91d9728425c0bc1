// The on and off runs of the pen styles.
#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
struct Runs {
  int count;
  int runs[6];
};
// Thin pens count pixels; wider pens count pen widths.
constexpr Runs kThinRuns[] = {{2, {18, 6}}, {2, {3, 3}}, {4, {9, 6, 3, 6}}, {6, {9, 3, 3, 3, 3, 3}}};
constexpr Runs kWideRuns[] = {{2, {3, 1}}, {2, {1, 1}}, {4, {3, 1, 1, 1}}, {6, {3, 1, 1, 1, 1, 1}}};
}  // namespace

DashWalker::DashWalker(uint32_t style, int width) {
  const uint32_t kind = style & PS_STYLE_MASK;
  if (kind < PS_DASH || kind > PS_DASHDOTDOT) return;
  const Runs &runs = (width > 1 ? kWideRuns : kThinRuns)[kind - PS_DASH];
  const int unit = width > 1 ? width : 1;
  solid_ = false;
  count_ = runs.count;
  for (int i = 0; i < count_; ++i) {
    runs_[i] = runs.runs[i] * unit;
    period_ += runs_[i];
  }
  left_ = runs_[0];
}

void DashWalker::Step() {
  if (solid_) return;
  if (--left_ > 0) return;
  index_ = (index_ + 1) % count_;
  left_ = runs_[index_];
}

// Whole periods leave the state as it is; the rest is taken a run at a time.
void DashWalker::Skip(int64_t pixels) {
  if (solid_ || pixels <= 0) return;
  pixels %= period_;
  while (pixels >= left_) {
    pixels -= left_;
    index_ = (index_ + 1) % count_;
    left_ = runs_[index_];
  }
  left_ -= int(pixels);
}
}  // namespace platform::gdi_detail
