// The themed widgets: each maps a widget state to the theme's part and
// state numbers and draws through the service into the port's device
// context, over the rect mapped to device coordinates.
#include "ui/look/theme_service.h"
#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/look.h"
#include "zr/regions.h"

namespace {
// A one-shot request: ThemeSetDefaultButton raises it and the next ThemePushButton uses it up,
// whatever rect that call draws.
bool gDefaultButton = false;

platform::RECT ThemeOSRect(const Rect &r) { return platform::RECT{r.left, r.top, r.right, r.bottom}; }

// The open handle of the class, or null when the service cannot draw.
ThemeHandle ThemeClassHandle(ThemeClass cls) { return ThemeBound() ? gTheme.classes[cls] : nullptr; }

// The device rect must already be mapped by the caller, and the clip is handed on as given, with
// no mapping here. A null clip reaches the theme as null.
bool ThemeDrawDevice(ThemeHandle handle, uintptr_t dc, int32 part, int32 state, const Rect &device, const Rect *clip) {
  const platform::RECT box = ThemeOSRect(device);
  platform::RECT clipBox{};
  if (clip) clipBox = ThemeOSRect(*clip);
  return ThemeSucceeded(gTheme.drawThemeBackground(handle, uint32_t(dc), part, state, &box, clip ? &clipBox : nullptr));
}

// The common steps of a routine: 1 exactly when the theme drew the part.
int32 ThemeDraw(ThemeClass cls, const Rect *rect, int32 part, int32 state) {
  // This must come before the class handle is read, because the question itself may run the
  // pending binding that opens the classes.
  if (!ThemeBound()) return 0;
  const Rect device = DMapRectToOS(rect);
  ThemeHandle handle = gTheme.classes[cls];
  if (!handle) return 0;
  return ThemeDrawDevice(handle, gPort.hdc, part, state, device, nullptr);
}

// 4 disabled, else 3 pressed, else 1: the states most parts share.
int32 PressState(int32 disabled, int32 pressed, int32 disabledState) {
  // Disabled wins over pressed. The disabled number is a parameter because the trackbar thumb
  // passes 5 where the other callers pass 4.
  return disabled ? disabledState : pressed ? 3 : 1;
}

// Checked adds 4 to the unchecked state and dimmed adds 2, so a dimmed checked box gives 7.
int32 CheckState(int32 dimmed, int32 checked) {
  if (checked) return dimmed ? 7 : 5;
  return dimmed ? 3 : 1;
}
}  // namespace

void ThemeSetDefaultButton(void) { gDefaultButton = true; }

int32 ThemeScrollArrow(const Rect *rect, int32 arrow, int32 disabled, int32 pressed) {
  if (arrow < 2 || arrow > 5) return 0;
  // Each arrow owns four consecutive states, and PressState counts from 1, hence the 1 taken off
  // below. Arrow 3 pressed gives 5 + 3 - 1 = 7.
  const int32 first = 1 + 4 * (arrow - 2);  // up 1, down 5, left 9, right 13
  return ThemeDraw(kThemeScrollbar, rect, 1, first + PressState(disabled, pressed, 4) - 1);
}

int32 ThemeScrollThumb(const Rect *rect, int32 vertical, int32 disabled, int32 pressed) {
  const int32 state = PressState(disabled, pressed, 4);
  // The second part goes over the first in the same rect and is tried only when the first was
  // drawn, so a result of 0 can still leave the first on screen.
  return ThemeDraw(kThemeScrollbar, rect, vertical ? 3 : 2, state) &&
         ThemeDraw(kThemeScrollbar, rect, vertical ? 9 : 8, state);
}

int32 ThemeScrollTrack(const Rect *thumb, const Rect *track, int32 vertical, int32 beforePressed, int32 afterPressed) {
  Rect upper = *track, lower = *track;
  // With an empty thumb both pieces keep the whole track, the lower drawn over the upper.
  // Otherwise a vertical track from 0 to 100 with its thumb from 40 to 60 splits into 0 to 40 and
  // 60 to 100.
  if (!DEmptyRect(thumb)) {
    if (vertical) {
      upper.bottom = thumb->top;
      lower.top = thumb->bottom;
    } else {
      upper.right = thumb->left;
      lower.left = thumb->right;
    }
  }
  // At most one piece shows pressed: when both flags are set, the one before the thumb wins.
  return ThemeDraw(kThemeScrollbar, &upper, vertical ? 7 : 5, beforePressed ? 3 : 1) &&
         ThemeDraw(kThemeScrollbar, &lower, vertical ? 6 : 4, afterPressed && !beforePressed ? 3 : 1);
}

int32 ThemeScrollPart(const Rect *thumb, const Rect *track, int32 vertical, int32 disabled, int32 thumbPressed,
                      int32 beforePressed, int32 afterPressed) {
  return ThemeScrollTrack(thumb, track, vertical, beforePressed, afterPressed) &&
         ThemeScrollThumb(thumb, vertical, disabled, thumbPressed);
}

int32 ThemePushButton(const Rect *rect, int32 pressed) {
  const int32 state = pressed ? 3 : gDefaultButton ? 5 : 1;
  // Cleared before drawing, and also when pressed hid it, so a declined draw cannot pass the
  // default look on to a later button.
  gDefaultButton = false;
  return ThemeDraw(kThemeButton, rect, 1, state);
}

int32 ThemeRadio(const Rect *rect, int32 dimmed, int32 checked) {
  return ThemeDraw(kThemeButton, rect, 2, CheckState(dimmed, checked));
}

int32 ThemeCheckBox(const Rect *rect, int32 dimmed, int32 checked) {
  return ThemeDraw(kThemeButton, rect, 3, CheckState(dimmed, checked));
}

int32 ThemeGroupBox(const Rect *rect) { return ThemeDraw(kThemeButton, rect, 4, 1); }

int32 ThemeComboButton(const Rect *rect, int32 pressed) { return ThemeDraw(kThemeCombobox, rect, 1, pressed ? 3 : 1); }

int32 ThemeTabItem(const Rect *rect, int32 disabled, int32 selected) {
  // Selection takes the place of pressed, giving state 3, and a disabled tab shows 4 even when
  // selected.
  return ThemeDraw(kThemeTab, rect, 1, PressState(disabled, selected, 4));
}

int32 ThemeTabPane(const Rect *rect, uintptr_t dc, const Rect *clip) {
  ThemeHandle handle = ThemeClassHandle(kThemeTab);
  if (!handle) return 0;
  const Rect device = DMapRectToOS(rect);
  Rect body = device;
  DInsetRect(&body, 3, 3);
  // A zero dc means the port's own. The rect is mapped through DMapRectToOS in either case.
  const uintptr_t target = dc ? dc : gPort.hdc;
  return ThemeDrawDevice(handle, target, 9, 0, device, clip) && ThemeDrawDevice(handle, target, 10, 0, body, clip);
}

int32 ThemeEditField(const Rect *rect, int32 disabled, int32 selected, int32 focused, int32 readOnly) {
  // The order of the tests is the priority: a focused read-only field gets 5, and 6 appears only
  // when nothing else applies.
  int32 state = 1;
  if (disabled)
    state = 4;
  else if (selected)
    state = focused ? 5 : 3;
  else if (focused)
    state = 5;
  else if (readOnly)
    state = 6;
  return ThemeDraw(kThemeEdit, rect, 1, state);
}

int32 ThemeSizeBox(const Rect *rect, int32 rightAligned) {
  return ThemeDraw(kThemeScrollbar, rect, 10, rightAligned ? 1 : 2);
}

int32 ThemeSpin(const Rect *rect, int32 vertical, int32 first, int32 disabled, int32 pressed) {
  // Vertical arrows use parts 1 and 2, horizontal ones 3 and 4, the first arrow taking the lower
  // number of its pair.
  const int32 part = vertical ? (first ? 1 : 2) : (first ? 3 : 4);
  return ThemeDraw(kThemeSpin, rect, part, PressState(disabled, pressed, 4));
}

int32 ThemeTrackThumb(const Rect *rect, int32 pointed, int32 orientation, int32 firstSide, int32 pressed,
                      int32 disabled) {
  int32 part = orientation ? 6 : 3;
  // Only a pointed thumb looks at firstSide; with orientation 0 that picks 7 for the first side
  // and 8 for the other.
  if (pointed) part = orientation ? (firstSide ? 5 : 4) : (firstSide ? 7 : 8);
  return ThemeDraw(kThemeTrackbar, rect, part, PressState(disabled, pressed, 5));
}

int32 ThemeTrack(const Rect *rect, int32 vertical) { return ThemeDraw(kThemeTrackbar, rect, vertical ? 2 : 1, 1); }

int32 ThemeTickColor(const Rect *rect, int32 vertical) {
  constexpr int32 kThemeColourProperty = 204;
  ThemeHandle handle = ThemeClassHandle(kThemeTrackbar);
  if (!handle) return 0;
  uint32_t colourRef = 0;
  if (!ThemeSucceeded(gTheme.getThemeColor(handle, vertical ? 10 : 9, 1, kThemeColourProperty, &colourRef))) return 0;
  // The theme supplies just the colour here. The fill goes through the port's own drawing, so rect
  // is passed unmapped, and the pen is not put back afterwards.
  const DColor colour = DColorRefToDColor(colourRef);
  DSelectNormPen(colour, colour);
  DPaintRect(rect);
  return 1;
}

int32 ThemeProgressBar(const Rect *rect, int32 vertical) {
  // Draws the bar alone, in state 0; ThemeProgressChunks lays the chunks with parts 3 and 4 of the
  // same class.
  return ThemeDraw(kThemeProgress, rect, vertical ? 2 : 1, 0);
}

int32 ThemeTreeGlyph(const Rect *rect, int32 open) { return ThemeDraw(kThemeTreeview, rect, 2, open ? 2 : 1); }
