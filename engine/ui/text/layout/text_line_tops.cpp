// Where laid-out lines lie: the table keeps only each line's height, so a
// line's top is the dest's top plus the heights of every line before it.
// Long texts make these sums the larger part of finding a line, so they
// are taken a block of lines at a time: summing a block needs neither a
// test nor a branch per line, and a block wholly above a limit is passed
// with one comparison.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"

namespace textlayout {
namespace {
constexpr int32 kLinesPerBlock = 8;
}  // namespace

int32 FirstLineAfter(const LineEntry *lines, int32 count, int32 offset) {
  return int32(std::upper_bound(lines, lines + count, offset,
                                [](int32 value, const LineEntry &line) { return value < line.start; }) -
               lines);
}

int32 HeightOfLines(const LineEntry *lines, int32 count) {
  // Four sums side by side, so that no addition waits for the one before.
  int32 a = 0, b = 0, c = 0, d = 0;
  int32 i = 0;
  for (; i + 4 <= count; i += 4) {
    a += lines[i].height;
    b += lines[i + 1].height;
    c += lines[i + 2].height;
    d += lines[i + 3].height;
  }
  for (; i < count; ++i) a += lines[i].height;
  return a + b + c + d;
}

int32 PassBlocksAbove(const LineEntry *lines, int32 count, int32 limit, int32 *top) {
  int32 i = 0, v = *top;
  for (; i + kLinesPerBlock <= count; i += kLinesPerBlock) {
    // A block is passed only when no height in it is negative: every line
    // of it then ends at or above the block's end.
    int32 height = 0, signs = 0;
#pragma GCC unroll 8
    for (int32 k = i; k < i + kLinesPerBlock; ++k) {
      height += lines[k].height;
      signs |= lines[k].height;
    }
    if (signs < 0 || v + height > limit) break;
    v += height;
  }
  *top = v;
  return i;
}

}  // namespace textlayout
