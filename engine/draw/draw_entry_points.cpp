// The drawing entry points. Each does nothing itself but call its slot of
// the current drawing table, so that one call draws on the screen, into
// PostScript or nowhere, as the port asks.
#include "zr/debug.h"
#include "zr/draw.h"

namespace {
// The slot of the current table; null, with a warning, before any port
// chose a table.
template <typename Operation>
Operation CurrentSlot(int32 slot) {
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  if (!table) {
    DWarn("drawing without a port");
    return nullptr;
  }
  return reinterpret_cast<Operation>(table->slots[slot]);
}

using Query = int32 (*)(void);
using ColoursOperation = void (*)(uInt32, uInt32);
using PointOperation = void (*)(int32, int32);
using RectOperation = void (*)(const Rect *);
}  // namespace

int32 DGetDepth(void) {
  const Query depth = CurrentSlot<Query>(kDrawDepth);
  return depth ? depth() : 0;
}

int32 DIsBW(void) {
  const Query isBW = CurrentSlot<Query>(kDrawIsBW);
  return isBW ? isBW() : 0;
}

void DSelectNormPen(uInt32 colour, uInt32 bwColour) {
  if (const auto select = CurrentSlot<ColoursOperation>(kDrawSelectNormPen)) select(colour, bwColour);
}

void DMoveTo(int32 h, int32 v) {
  if (const auto move = CurrentSlot<PointOperation>(kDrawMoveTo)) move(h, v);
}

void DLineTo(int32 h, int32 v) {
  if (const auto line = CurrentSlot<PointOperation>(kDrawLineTo)) line(h, v);
}

void DFrameRect(const Rect *rect) {
  if (const auto frame = CurrentSlot<RectOperation>(kDrawFrameRect)) frame(rect);
}

void DPaintRect(const Rect *rect) {
  if (const auto paint = CurrentSlot<RectOperation>(kDrawPaintRect)) paint(rect);
}
