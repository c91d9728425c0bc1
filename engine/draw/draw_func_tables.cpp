// The three tables of drawing operations and the choice among them. Every
// drawing call goes through the current table: the screen table for
// windows and off-screen images, the PostScript table for PostScript
// printer ports, and the refusing table, which draws nothing, for no image
// or a hidden window. Drawing runs on the main thread only.
#include "draw/image_entries.h"
#include "zr/debug.h"
#include "zr/events.h"

namespace {

DrawFuncTable *gCurrentTable = nullptr;

using DepthSlot = int32 (*)(void);
using SetDrawableSlot = void (*)(ImageID);

// The screen table: the depth of the port's image; black and white when
// that depth is 1.
int32 HostDepth(void) {
  if (gCurrentTable->image == 0) DAbort(" no image");
  return IGetDepth(gCurrentTable->image);
}
int32 HostIsBW(void) { return HostDepth() == 1; }
void HostSetDrawable(ImageID image) {
  DSetPortImage(image);
  gCurrentTable->penPos = Point{0, 0};
}

// The refusing table warns on every operation except for a hidden window,
// where drawing is silently dropped; its depth is 0 without a message.
void RefuseOp(void) {
  const ImageID image = gCurrentTable->image;
  if (image != 0 && IGetType(image) == kWindowImage &&
      !WIsVisible(WindHandle(IValidEntry(image)->words[0])))
    return;
  DWarn("gZRDrawable's imageType is not allowed");
}
int32 RefuseDepth(void) { return 0; }
int32 RefuseIsBW(void) {
  RefuseOp();
  return 0;
}

void RefuseColours(uInt32, uInt32) { RefuseOp(); }
void RefusePoint(int32, int32) { RefuseOp(); }
void RefuseRect(const Rect *) { RefuseOp(); }

// Operations whose drawing is not built yet: each says so once and draws
// nothing.
template <int32 kSlot>
void TellNotBuilt() {
  static bool told;
  if (told) return;
  told = true;
  DPrintf("drawing operation %ld is not built yet", long(kSlot));
}
template <int32 kSlot>
void NotBuiltColours(uInt32, uInt32) {
  TellNotBuilt<kSlot>();
}
template <int32 kSlot>
void NotBuiltPoint(int32, int32) {
  TellNotBuilt<kSlot>();
}
template <int32 kSlot>
void NotBuiltRect(const Rect *) {
  TellNotBuilt<kSlot>();
}

template <typename F>
void *Slot(F *f) {
  return reinterpret_cast<void *>(f);
}

// The pen, line and rect operations of one table.
struct Operations {
  void *selectNormPen, *moveTo, *lineTo, *frameRect, *paintRect;
};

const Operations kNotBuilt{Slot(NotBuiltColours<kDrawSelectNormPen>), Slot(NotBuiltPoint<kDrawMoveTo>),
                           Slot(NotBuiltPoint<kDrawLineTo>), Slot(NotBuiltRect<kDrawFrameRect>),
                           Slot(NotBuiltRect<kDrawPaintRect>)};
const Operations kRefused{Slot(RefuseColours), Slot(RefusePoint), Slot(RefusePoint), Slot(RefuseRect),
                          Slot(RefuseRect)};

DrawFuncTable MakeTable(DepthSlot depth, DepthSlot isBW, SetDrawableSlot setDrawable, void *getDrawableRect,
                        const Operations &operations) {
  DrawFuncTable table{};
  table.slots[kDrawDepth] = Slot(depth);
  table.slots[kDrawIsBW] = Slot(isBW);
  table.slots[kDrawSelectNormPen] = operations.selectNormPen;
  table.slots[kDrawMoveTo] = operations.moveTo;
  table.slots[kDrawLineTo] = operations.lineTo;
  table.slots[kDrawFrameRect] = operations.frameRect;
  table.slots[kDrawPaintRect] = operations.paintRect;
  table.slots[kDrawSetDrawable] = Slot(setDrawable);
  table.slots[kDrawGetDrawableRect] = getDrawableRect;
  return table;
}

DrawFuncTable gScreenTable = MakeTable(HostDepth, HostIsBW, HostSetDrawable, nullptr, kNotBuilt);
DrawFuncTable gPostScriptTable = MakeTable(PSGetDepth, PSIsBW, PSAttachPort, Slot(PSGetPortRect), kNotBuilt);
DrawFuncTable gRefuseTable = MakeTable(RefuseDepth, RefuseIsBW, DSetPortImage, nullptr, kRefused);

DrawFuncTable *ChooseTable(ImageID image) {
  if (image == 0) return &gRefuseTable;
  switch (IGetType(image)) {
    case kPrinterImage: return &gPostScriptTable;
    case kWindowImage: {
      const auto window = WindHandle(IValidEntry(image)->words[0]);
      if (WGetStyle(window) != kWStylePrintingWindow && !WIsVisible(window)) return &gRefuseTable;
      return &gScreenTable;
    }
    default: return &gScreenTable;
  }
}
}  // namespace

void DSetDrawFuncTable(ImageID image) {
  gCurrentTable = ChooseTable(image);
  reinterpret_cast<SetDrawableSlot>(gCurrentTable->slots[kDrawSetDrawable])(image);
}

DrawFuncTable *DCurrentDrawFuncTable(void) { return gCurrentTable; }

void DSetPortImage(ImageID image) { gCurrentTable->image = image; }
