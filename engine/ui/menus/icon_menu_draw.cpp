// Drawing a palette menu into the current port: the palette grey over the
// whole menu, a raised frame around a pop-up, then each cell: a raised grey
// cell with an arrow for items with a submenu, the highlight box, the icon
// in the item's colours, the name centred under it, the double frame of a
// selected item and the grey-out of a disabled one. The title band shows
// the name of the hovered item; the hovered cell gets a raised frame
// around its icon frame. A scrolling palette draws its content moved by
// the scroll offset, clipped to the viewport, and its scroll bar.
#include <algorithm>

#include "ui/menus/icon_menu.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_module_state.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/look.h"
#include "zr/scroll_bar.h"
#include "zr/text.h"
#include "zr/text_record.h"
#include "zr/window_port.h"

namespace {
constexpr DColor kBoxFrame = 0x3366FF;
constexpr DColor kBoxFill = 0xCCE8FF;
constexpr DColor kSelectedFrame = 0x01000008;  // system colour 8
bool gHoverBox = true;

void PaintIconRect(int32 top, int32 left, int32 bottom, int32 right, DColor colour) {
  if (bottom <= top || right <= left) return;
  const Rect r{int16(top), int16(left), int16(bottom), int16(right)};
  DSelectNormPen(colour, colour);
  DPaintRect(&r);
}

// The shades of the palette grey at half strength: halfway to white and
// halfway to black.
DColor LighterShade(DColor c) {
  const uInt32 r = (((c >> 16) & 0xFF) + 0xFF) / 2, g = (((c >> 8) & 0xFF) + 0xFF) / 2, b = ((c & 0xFF) + 0xFF) / 2;
  return (r << 16) | (g << 8) | b;
}
DColor DarkerShade(DColor c) {
  const uInt32 r = ((c >> 16) & 0xFF) / 2, g = ((c >> 8) & 0xFF) / 2, b = (c & 0xFF) / 2;
  return (r << 16) | (g << 8) | b;
}

// A one-pixel raised frame on the rect's edge: top and left light, bottom
// and right dark.
void RaisedFrame(const Rect &r, DColor light, DColor dark) {
  PaintIconRect(r.top, r.left, r.top + 1, r.right, light);
  PaintIconRect(r.top, r.left, r.bottom, r.left + 1, light);
  PaintIconRect(r.bottom - 1, r.left, r.bottom, r.right, dark);
  PaintIconRect(r.top, r.right - 1, r.bottom, r.right, dark);
}

void FrameIconRect(const Rect &r, DColor colour) {
  PaintIconRect(r.top, r.left, r.top + 1, r.right, colour);
  PaintIconRect(r.bottom - 1, r.left, r.bottom, r.right, colour);
  PaintIconRect(r.top, r.left, r.bottom, r.left + 1, colour);
  PaintIconRect(r.top, r.right - 1, r.bottom, r.right, colour);
}

Rect Moved(Rect r, int32 dv, int32 dh) {
  r.top = int16(r.top - dv);
  r.bottom = int16(r.bottom - dv);
  r.left = int16(r.left - dh);
  r.right = int16(r.right - dh);
  return r;
}

// A right-pointing triangle 4 pixels wide and 7 high, its tip 3 pixels
// inside the cell's right edge, centred on the icon frame's height.
void DrawCellArrow(const Rect &cell, const Rect &frame, DColor colour) {
  const int32 mid = (frame.top + frame.bottom) / 2;
  const int32 right = cell.right - 1 - 3;
  for (int32 c = 0; c < 4; ++c) PaintIconRect(mid - 3 + c, right - 3 + c, mid + 4 - c, right - 2 + c, colour);
}
}  // namespace

bool IconMenuHoverBox(void) { return gHoverBox; }
void SetIconMenuHoverBox(bool on) { gHoverBox = on; }

void IconMenu::DrawTitleBand(int32 item) {
  const Rect band = TitleBandRect();
  if (band.bottom <= band.top) return;
  const MenuColors &colours = *TheMenuColors();
  PaintIconRect(band.top, band.left, band.bottom, band.right, colours.menuBarBack);
  uInt8 name[256];
  GetItemName(item, name);
  if (item < 1 || name[0] == 0) return;
  const FontIndex font = GetField(kMROFont);
  const int32 width = std::min<int32>(MenuTextWidth(name + 1, name[0], font), band.right - band.left);
  const int32 left = (band.left + band.right - width) / 2;
  const int32 line = GetField(kMROLineHeight);
  const int32 top = band.top + (band.bottom - band.top - line) / 2;
  const Rect box{int16(top), int16(left), int16(top + line), int16(left + width)};
  TBox(&box, kTextKindSingleLine, name + 1, name[0], font, colours.menuBarText, kDTransparent, colours.menuBarText,
       kDTransparent);
}

void IconMenu::DrawCell(int32 cell, bool hovered) {
  const int32 item = ItemOfCell(cell);
  if (!item) return;
  const MenuColors &colours = *TheMenuColors();
  const DColor grey = colours.menuBarBack;
  const Rect c = Moved(CellRect(cell), mVScroll, mHScroll);
  const Rect frame = Moved(IconFrame(cell), mVScroll, mHScroll);
  const bool names = ShowsNames();
  // The cell's own pixels: its pitch, the shared last row and column
  // belong to the neighbours.
  PaintIconRect(c.top, c.left, c.bottom - 1, c.right - 1, grey);
  const uInt8 flagByte = ItemByte(item, kIIFlagByte);
  if (HasSubmenu(item) || (flagByte & kIconItemArrow)) {
    const Rect pitch{c.top, c.left, int16(c.bottom - 1), int16(c.right - 1)};
    RaisedFrame(pitch, LighterShade(grey), DarkerShade(grey));
  }
  if ((ItemField(item, kIIItemFlags) & kIconItemHiliteBox) && gHoverBox) {
    Rect box = frame;
    const int32 grow = names ? 10 : 1;
    box.left = int16(box.left - grow);
    box.right = int16(box.right + grow);
    DFrameFillRect(&box, kBoxFrame, kBoxFill);
  }
  const ImageID image = GetItemImage(item);
  if (image != 0 && image != kIconReleased) {
    Rect source = ItemSourceRect(item);
    if (source.bottom <= source.top || source.right <= source.left) (void)IGetRect(image, &source);
    const int32 s = IconSize();
    const Rect dest{int16(frame.top + 2), int16(frame.left + 2), int16(frame.top + 2 + s), int16(frame.left + 2 + s)};
    const DColor c0 = ItemColor(item, 0), c1 = ItemColor(item, 1), c2 = ItemColor(item, 2), c3 = ItemColor(item, 3);
    if (IGetType(image) == kMNGImage) {
      (void)IDrawMNGFrame(image, &source, &dest, c0, c1, c2, c3);
    } else {
      (void)IDraw(image, &source, &dest, c0, c1, c2, c3);
    }
  }
  // The arrow after the icon: without names the icon fills the cell.
  if (HasSubmenu(item) || (flagByte & kIconItemArrow)) DrawCellArrow(c, frame, colours.menuBarText);
  if (names) {
    uInt8 name[256];
    GetItemName(item, name);
    if (name[0]) {
      const Rect nameRect = Moved(NameRect(cell), mVScroll, mHScroll);
      const FontIndex font = GetField(kMROFont);
      const int32 width = std::min<int32>(MenuTextWidth(name + 1, name[0], font), CellWidth() - 2);
      const int32 centre = (frame.left + frame.right) / 2;
      const Rect box{nameRect.top, int16(centre - width / 2), nameRect.bottom, int16(centre - width / 2 + width)};
      TBox(&box, kTextKindSingleLine, name + 1, name[0], font, colours.menuBarText, kDTransparent, colours.menuBarText,
           kDTransparent);
    }
  }
  if (flagByte & kIconItemSelected) {
    FrameIconRect(frame, kSelectedFrame);
    Rect inner = frame;
    DInsetRect(&inner, 1, 1);
    FrameIconRect(inner, kSelectedFrame);
  }
  if (!ItemByte(item, kIIEnabled) && ((image != 0 && image != kIconReleased) || flagByte)) {
    DGrayOutRect(&frame, grey);
  }
  if (hovered) RaisedFrame(frame, LighterShade(grey), DarkerShade(grey));
}

void IconMenu::DrawItems() {
  const int32 cells = CellCount();
  for (int32 cell = 1; cell <= cells; ++cell) DrawCell(cell, false);
}

void IconMenu::DrawAll(bool copyOffscreen) {
  if (!mMenu) return;
  mDrawing = true;
  const Rect b = GetRect(kMROBounds);
  const MenuColors &colours = *TheMenuColors();
  const DColor grey = colours.menuBarBack;
  const Rect view = Viewport();
  // Asked for, everything but the hover feedback is drawn off screen and
  // shown in one copy (without a pixmap it goes to the window as it is).
  WClipState offscreenClip{};
  if (copyOffscreen) (void)IDrawOffscreen(&view, &offscreenClip);
  PaintIconRect(view.top, view.left, view.bottom, view.right, grey);
  if (!mInPaletteWindow) RaisedFrame(b, LighterShade(grey), DarkerShade(grey));
  const bool scrolling = HasScrollBar() || mNeedsScroll;
  const int32 barWidth = scrolling ? MenuScrollBarWidth() : 0;
  Rect savedClip{};
  if (scrolling) {
    DGetClipRect(&savedClip);
    Rect clip = view;
    clip.right = int16(clip.right - barWidth);
    DSetClipRect(&clip);
  }
  DrawItems();
  if (scrolling) {
    DSetClipRect(&savedClip);
    const Rect bar{view.top, int16(view.right - barWidth), view.bottom, view.right};
    DrawSBar(&bar, mVScroll, view.bottom - view.top, ContentHeight(), nullptr, nullptr, 1, kSBarSystemLook);
  }
  if (copyOffscreen) ICopyOffscreen(&offscreenClip, 1);
  const int32 current = GetField(kMROCurrentItem);
  if (const int32 cell = CellOfItem(current)) DrawCell(cell, true);
  DrawTitleBand(current);
  mDrawing = false;
  const Rect after = GetRect(kMROBounds);
  if (after.bottom <= after.top || after.right <= after.left) {
    DInternalWarn("something in the palette cleared out the menu bounds");
  }
}

int32 IconMenu::AdvanceAnimations(uInt32 now) {
  int32 drawn = 0;
  const int32 cells = CellCount();
  const int32 current = GetField(kMROCurrentItem);
  for (int32 cell = 1; cell <= cells; ++cell) {
    const int32 item = ItemOfCell(cell);
    const ImageID image = ItemField(item, kIIImage);
    if (image == 0 || image == kIconReleased || IGetType(image) != kMNGImage) continue;
    if (!ITimeToUpdateAnimation(image, now)) continue;
    DrawCell(cell, item == current);
    ++drawn;
  }
  return drawn;
}
