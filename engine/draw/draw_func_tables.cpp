// The three tables of drawing operations and the choice among them. Every
// drawing call goes through the current table: the screen table for
// windows, off-screen images and recorded pictures, the PostScript table
// for PostScript printer ports, and the refusing table, which draws
// nothing, for no image or a hidden window. Each table fills every slot.
// Drawing runs on the main thread only.
#include <type_traits>
#include <utility>

#include "draw/draw_slots.h"
#include "draw/images/image_drawing.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_bitmap_draw.h"
#include "draw/postscript/postscript_internal.h"
#include "draw/screen_primitives.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/events.h"
#include "zr/pens.h"
#include "zr/text_draw.h"
#include "zr/window_ops.h"

// Drawing is dispatched through a table of function pointers, and one pointer to the current table
// decides where every call ends up. DSetDrawFuncTable picks a table from the image's type and then
// calls that table's set-drawable slot, which stores the image in the table itself. The slot
// functions later read that stored image or the port's own state in gPort. Because the
// set-drawable functions write through the current pointer, the pointer has to be switched before
// they run.
Point gScreenPenPos;

namespace {

// Null until a table is chosen or selected, and null again if DSelectDrawFuncTable is given null.
// It is not const because the drawable and the pen position are written through it.
DrawFuncTable *gCurrentTable = nullptr;

// The order of the tests matters: the first word is taken as a window handle only after the type
// shows that the image is a window.
bool IsHiddenWindowImage(ImageID image) {
  return image != 0 && IGetType(image) == kWindowImage && !WIsVisible(WindHandle(IValidEntry(image)->words[0]));
}

// The refusing table warns on every operation except for a hidden window,
// whose drawing is silently dropped; it is a pixel port, and every other
// answer is 0.
void DRefuseOp() {
  // Reads the drawable that the set-drawable slot stored in the current table, so it needs a
  // current table. An operation reached through that table meets this.
  if (!IsHiddenWindowImage(gCurrentTable->drawable)) DWarn("gZRDrawable's imageType is not allowed");
}
template <int32 kSlot, typename F>
struct Refused;
// Splits the slot's function type into result and parameters, so that Run has exactly the
// signature callers use. For kDrawPaintRect this makes a void Run taking a const Rect pointer,
// which warns and returns. The arguments are ignored, so output parameters stay unwritten.
template <int32 kSlot, typename R, typename... A>
struct Refused<kSlot, R (*)(A...)> {
  static R Run(A...) {
    DRefuseOp();
    if constexpr (std::is_void_v<R>)
      return;
    else
      return R(kSlot == kDrawIsPixelPort ? 1 : 0);
  }
};
// Asking for the depth is answered without the warning that Refused would give.
int32 RefuseDepth() { return 0; }
void NoOp() {}

// Expands to one assignment per slot index. A slot number that has no DrawSlot type stops the
// build here, so a new slot can't be forgotten in the refusing table.
template <template <int32, typename> class Op, size_t... kSlots>
void FillEvery(DrawFuncTable &table, std::index_sequence<kSlots...>) {
  ((table.slots[kSlots] = reinterpret_cast<void *>(&Op<int32(kSlots), typename DrawSlot<kSlots>::Type>::Run)), ...);
}
template <template <int32, typename> class Op>
DrawFuncTable TableOf() {
  DrawFuncTable table{};
  FillEvery<Op>(table, std::make_index_sequence<kDrawSlotCount>());
  return table;
}

// The screen table's own operations; its drawing is the pens' and the
// screen primitives'.
void HostSetDrawable(ImageID image) {
  // Writes through gCurrentTable, which therefore must already be the table being set up. The pen
  // position then starts again at 0,0 for the new drawable.
  DSetDrawable(image);
  gCurrentTable->penPos = Point{0, 0};
}
// Accepts any setting and changes nothing on the screen; DSetResolution keeps the pair itself.
MgErr HostSetResolution(int32, int32) { return kErrNone; }
void HostFlush() { (void)platform::GdiFlush(); }
// While a picture is recorded the origin is both recorded and applied to the port, so later calls
// during the recording see the new origin too.
void HostSetOrigin(int32 packedPoint) {
  const Point origin = PointOfPacked(packedPoint);
  if (gPort.recording) (void)IRecord(kOpSetOrigin, int32(origin.h), int32(origin.v));
  gPort.originH = origin.h;
  gPort.originV = origin.v;
}

// Each slot is set by hand. One left out would stay null from the initialiser, and SlotOf does not
// check for that before the call, so a new slot needs a line here and in MakePostScriptTable.
// SetSlot rejects a function whose signature doesn't match.
DrawFuncTable MakeScreenTable() {
  DrawFuncTable t{};
  SetSlot<kDrawDepth>(t, HostDepth);
  SetSlot<kDrawIsBW>(t, HostIsBW);
  SetSlot<kDrawIsPixelPort>(t, HostIsPixelPort);
  SetSlot<kDrawSelectNormPen>(t, HostSelectNormPen);
  SetSlot<kDrawSelectPen>(t, HostSelectPen);
  SetSlot<kDrawGetPenPos>(t, HostGetPenPos);
  SetSlot<kDrawSetPixel>(t, HostSetPixel);
  SetSlot<kDrawMove>(t, HostMove);
  SetSlot<kDrawMoveTo>(t, HostMoveTo);
  SetSlot<kDrawLine>(t, HostLine);
  SetSlot<kDrawLineTo>(t, HostLineTo);
  SetSlot<kDrawMHLine>(t, HostMHLine);
  SetSlot<kDrawMHLineTo>(t, HostMHLineTo);
  SetSlot<kDrawPolyLine>(t, HostPolyLine);
  SetSlot<kDrawPaintPoly>(t, HostPaintPoly);
  SetSlot<kDrawFrameRect>(t, HostFrameRect);
  SetSlot<kDrawPaintRect>(t, HostPaintRect);
  SetSlot<kDrawHiliteRect>(t, HostHiliteRect);
  SetSlot<kDrawScrollRect>(t, HostScrollRect);
  SetSlot<kDrawFrameRoundRect>(t, HostFrameRoundRect);
  SetSlot<kDrawPaintRoundRect>(t, HostPaintRoundRect);
  SetSlot<kDrawFrameOval>(t, HostFrameOval);
  SetSlot<kDrawPaintOval>(t, HostPaintOval);
  SetSlot<kDrawFrameArc>(t, HostFrameArc);
  SetSlot<kDrawPaintArc>(t, HostPaintArc);
  SetSlot<kDrawGrayOutRect>(t, HostGrayOutRect);
  SetSlot<kDrawDrawImage>(t, IDrawHost);
  SetSlot<kDrawDrawBits>(t, DDrawBits);
  SetSlot<kDrawTextBox>(t, HostTBox);
  SetSlot<kDrawTextDraw>(t, HostTDraw);
  SetSlot<kDrawSetClip>(t, HostSetClip);
  SetSlot<kDrawGetClip>(t, HostGetClip);
  SetSlot<kDrawSetResolution>(t, HostSetResolution);
  SetSlot<kDrawRestoreResolution>(t, NoOp);
  SetSlot<kDrawFlush>(t, HostFlush);
  SetSlot<kDrawSetDrawable>(t, HostSetDrawable);
  SetSlot<kDrawGetDrawableRect>(t, DGetDrawableRect);
  SetSlot<kDrawSetOrigin>(t, HostSetOrigin);
  return t;
}

DrawFuncTable MakePostScriptTable() {
  DrawFuncTable t{};
  SetSlot<kDrawDepth>(t, PSGetDepth);
  SetSlot<kDrawIsBW>(t, PSIsBW);
  SetSlot<kDrawIsPixelPort>(t, PSIsPixelPort);
  SetSlot<kDrawGetPenPos>(t, PSGetPenPos);
  SetSlot<kDrawSetClip>(t, PSSetClip);
  SetSlot<kDrawGetClip>(t, PSGetClip);
  // A lambda without captures converts to the plain function pointer the slot holds.
  SetSlot<kDrawHiliteRect>(t, [](const Rect *, uInt32, uInt32, uInt32, uInt32) {});
  SetSlot<kDrawScrollRect>(t, [](const Rect *, int32, int32, int32, DColor, DColor) {});
  SetSlot<kDrawFlush>(t, NoOp);
  SetSlot<kDrawSetDrawable>(t, PSAttachPort);
  SetSlot<kDrawGetDrawableRect>(t, PSGetPortRect);
  SetSlot<kDrawSetOrigin>(t, PSSetOrigin);
  SetSlot<kDrawSelectNormPen>(t, PSSelectNormPen);
  SetSlot<kDrawSelectPen>(t, PSSelectPen);
  SetSlot<kDrawSetPixel>(t, PSSetPixel);
  SetSlot<kDrawMove>(t, PSMove);
  SetSlot<kDrawMoveTo>(t, PSMoveTo);
  SetSlot<kDrawLine>(t, PSLine);
  SetSlot<kDrawLineTo>(t, PSLineTo);
  SetSlot<kDrawMHLine>(t, PSMHLine);
  SetSlot<kDrawMHLineTo>(t, PSMHLineTo);
  SetSlot<kDrawPolyLine>(t, PSPolyLine);
  SetSlot<kDrawPaintPoly>(t, PSPaintPoly);
  SetSlot<kDrawFrameRect>(t, PSFrameRect);
  SetSlot<kDrawPaintRect>(t, PSPaintRect);
  SetSlot<kDrawFrameRoundRect>(t, PSFrameRoundRect);
  SetSlot<kDrawPaintRoundRect>(t, PSPaintRoundRect);
  SetSlot<kDrawFrameOval>(t, PSFrameOval);
  SetSlot<kDrawPaintOval>(t, PSPaintOval);
  SetSlot<kDrawFrameArc>(t, PSFrameArc);
  SetSlot<kDrawPaintArc>(t, PSPaintArc);
  SetSlot<kDrawGrayOutRect>(t, PSGrayOutRect);
  SetSlot<kDrawDrawImage>(t, PSDrawImage);
  SetSlot<kDrawDrawBits>(t, PSDrawBits);
  SetSlot<kDrawTextBox>(t, PSTextBox);
  SetSlot<kDrawTextDraw>(t, PSTextDraw);
  SetSlot<kDrawSetResolution>(t, PSSetResolution);
  SetSlot<kDrawRestoreResolution>(t, PSRestoreResolution);
  return t;
}

DrawFuncTable MakeRefusingTable() {
  // The general filling comes first and the lines below replace four of its slots; in the other
  // order they would be overwritten. Set-drawable has to work even here, because DRefuseOp reads
  // the stored image to tell a hidden window from a real misuse.
  DrawFuncTable t = TableOf<Refused>();
  SetSlot<kDrawDepth>(t, RefuseDepth);
  SetSlot<kDrawFlush>(t, NoOp);
  SetSlot<kDrawSetDrawable>(t, DSetDrawable);
  SetSlot<kDrawGetDrawableRect>(t, DGetDrawableRect);
  return t;
}

// The tables are modifiable because each keeps its own drawable and pen position beside its slots.
DrawFuncTable gScreenTable = MakeScreenTable();
DrawFuncTable gPostScriptTable = MakePostScriptTable();
DrawFuncTable gRefusingTable = MakeRefusingTable();

DrawFuncTable *ChooseTable(ImageID image) {
  // Image 0 is settled before its type is asked for.
  if (image == 0) return &gRefusingTable;
  switch (IGetType(image)) {
    case kPictureImage: return &gScreenTable;
    case kPrinterImage: return &gPostScriptTable;
    case kWindowImage: {
      const auto window = WindHandle(IValidEntry(image)->words[0]);
      // A printing window draws through the screen table even while it is not visible; any other
      // window must be visible. Visibility is looked at only when the table is chosen, so a window
      // shown later keeps the refusing table until DSetDrawFuncTable runs again.
      if (WGetStyle(window) != kWStylePrintingWindow && !WIsVisible(window)) return &gRefusingTable;
      return &gScreenTable;
    }
    default: return &gScreenTable;
  }
}
}  // namespace

void DSetDrawFuncTable(ImageID image) {
  // The pointer is switched first because the slot called next stores the image through
  // gCurrentTable.
  gCurrentTable = ChooseTable(image);
  SlotOf<kDrawSetDrawable> (*gCurrentTable)(image);
}

DrawFuncTable *DCurrentDrawFuncTable(void) { return gCurrentTable; }

// Switches the pointer alone: the set-drawable slot is not called, so the table goes on with the
// drawable and pen position it last had. This suits putting back a table saved from
// DCurrentDrawFuncTable.
void DSelectDrawFuncTable(DrawFuncTable *table) { gCurrentTable = table; }

DrawFuncTable *DScreenDrawFuncTable(void) { return &gScreenTable; }

// Needs a current table, as it dereferences the pointer unchecked.
void DSetDrawable(ImageID image) { gCurrentTable->drawable = image; }

// Returns 1 with the rectangle filled in, or 0 after a warning with it untouched. No table, image
// 0 and a window image all take the second way.
int32 DGetDrawableRect(Rect *out) {
  const ImageID image = gCurrentTable ? gCurrentTable->drawable : 0;
  if (image == 0 || IGetType(image) == kWindowImage) {
    DWarn("gZRDrawable's imageType is not allowed");
    return 0;
  }
  IGetRect(image, out);
  return 1;
}

// Asks about the port's image, not the drawable stored in the table.
int32 HostDepth(void) {
  if (gPort.image == 0) DAbort(" no image");
  return IGetDepth(gPort.image);
}

int32 HostIsBW(void) {
  if (!IGetPortWindow()) DAbort("%s", "");
  return gPort.bw;
}

// Answers 1 for a pixmap and for a window that is not a printing window. Other kinds give 0, among
// them pictures, although these draw through the screen table.
int32 HostIsPixelPort(void) {
  if (gPort.image == 0) DAbort(" no image");
  const ImageEntry *entry = IValidEntry(gPort.image);
  switch (entry->kind) {
    case kWindowImage: return WGetStyle(WindHandle(entry->words[0])) != kWStylePrintingWindow;
    case kPixmapImage: return 1;
    default: return 0;
  }
}
