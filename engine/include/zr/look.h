// The system look's switches and the themed look's widgets, as the window
// manager draws with them. Every themed routine takes engine coordinates
// and answers 1 when the theme service drew the widget, 0 when it did not
// (no service, class not open, or the call failed): the caller then draws
// the classic look.
#pragma once

#include <cstdint>

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/images.h"
#include "zr/types.h"

// 1 while the operating system's visual styles are in use.
int32 DUsingVisualStyles(void);

// The theme service: bound on its first use, its classes reopened on each
// theme change, unloaded at shutdown. ThemeLoad binds the system's library
// and answers 1 when it is usable.
int32 ThemeLoad(void);
// Unbinds the service and names the binding (start-up names ThemeLoad) to
// run, with the visual styles refreshed, on the first question asked of
// the service (DUsingVisualStyles, ThemeBound, ThemeIsActive,
// ThemeOpenClasses); ThemeUnload before then forgets it.
typedef int32 (*ThemeBinder)(void);
void ThemeBindOnFirstUse(ThemeBinder bind);
int32 ThemeOpenClasses(void);
void ThemeCloseClasses(void);
int32 ThemeBound(void);
void ThemeUnload(void);
int32 ThemeIsActive(void);
// Recomputes DUsingVisualStyles from ThemeIsActive.
void ThemeRefreshVisualStyles(void);
// Asks the next ThemePushButton to draw the defaulted button.
void ThemeSetDefaultButton(void);

int32 ThemeScrollArrow(const Rect *rect, int32 arrow, int32 disabled, int32 pressed);
int32 ThemeScrollThumb(const Rect *rect, int32 vertical, int32 disabled, int32 pressed);
int32 ThemeScrollTrack(const Rect *thumb, const Rect *track, int32 vertical, int32 beforePressed, int32 afterPressed);
int32 ThemeScrollPart(const Rect *thumb, const Rect *track, int32 vertical, int32 disabled, int32 thumbPressed,
                      int32 beforePressed, int32 afterPressed);
int32 ThemePushButton(const Rect *rect, int32 pressed);
int32 ThemeRadio(const Rect *rect, int32 dimmed, int32 checked);
int32 ThemeCheckBox(const Rect *rect, int32 dimmed, int32 checked);
int32 ThemeGroupBox(const Rect *rect);
int32 ThemeComboButton(const Rect *rect, int32 pressed);
int32 ThemeTabItem(const Rect *rect, int32 disabled, int32 selected);
// dc 0: the port's; clip (device coordinates) may be null.
int32 ThemeTabPane(const Rect *rect, uintptr_t dc, const Rect *clip);
int32 ThemeEditField(const Rect *rect, int32 disabled, int32 selected, int32 focused, int32 readOnly);
int32 ThemeSizeBox(const Rect *rect, int32 rightAligned);
int32 ThemeSpin(const Rect *rect, int32 vertical, int32 first, int32 disabled, int32 pressed);
int32 ThemeTrackThumb(const Rect *rect, int32 pointed, int32 orientation, int32 firstSide, int32 pressed,
                      int32 disabled);
int32 ThemeTrack(const Rect *rect, int32 vertical);
int32 ThemeTickColor(const Rect *rect, int32 vertical);
int32 ThemeProgressBar(const Rect *rect, int32 vertical);
int32 ThemeProgressChunks(const Rect *rect, int32 vertical);
int32 ThemeTreeGlyph(const Rect *rect, int32 open);
// The themed tab pane drawn into a new pixmap of the rect, which the caller
// releases; 0 when visual styles are off, the service is unbound, the
// pixmap cannot be made or the theme did not draw (nothing kept).
ImageID ThemeTabPaneImage(const Rect *rect, const Rect *clip);

// The classic look's drawing: shading primitives shared with the scroll
// bars, and the standard widgets drawn from the system colours in the
// current port.

// System colour n of the colour table, resolved when it is drawn.
constexpr DColor LookColor(int32 n) { return 0x01000000 + uInt32(n); }

// Two polylines: the top-left edge in the first colour of the mode, then
// the bottom-right one in the second; bwColour on black-and-white ports.
// Modes 1, 2, 3, 4, 5, 8, 16 and 32; any other draws nothing.
void DrawShadowBox(const Rect *rect, int32 mode, DColor bwColour);
// An outer shadow box and an inner one a pixel inside it: 64 raised
// button, 65 raised default or thumb, 66 pressed, 67 sunken field, 69
// etched group frame; 70 and 71 one frame in colour 5.
void DrawShadowFrame(const Rect *rect, int32 code);
// The sunken oval frame of the radio button (code 67): the oval's lower-right
// half in colour 4 and upper-left half in colour 5, and one pixel inside
// the lower-right half in colour 21 and the upper-left in colour 3.
void DrawOvalShadowFrame(const Rect *rect, int32 code);
enum ArrowDirection : int32 { kArrowLeft = 0, kArrowRight = 1, kArrowUp = 2, kArrowDown = 3 };
// A filled triangle centred in the rect; mode 2 is the pressed look, one
// pixel right and down. Too small a rect draws nothing.
void DrawArrowGlyph(const Rect *rect, int32 direction, DColor colour, int32 mode);
// The scroll bars' shadow mode: 2 while a scroll bar of a custom colour is
// drawn, 1 otherwise.
int32 DScrollShadowMode(void);
void DSetScrollShadowMode(int32 mode);
// The raised marker of DrawFramedBox.
constexpr DColor kFramedBoxRaised = 0xFFFFFF;
// A filled box, raised (raisedMarker kFramedBoxRaised) or framed in the
// light colour, with an arrow glyph unless the direction is -1.
void DrawFramedBox(const Rect *rect, DColor light, DColor dark, DColor raisedMarker, int32 arrowDirection,
                   DColor arrowColour, DColor fill);
// Paints a non-empty rect in the colour.
void DPaintRectInColor(const Rect *rect, DColor colour);

// The push button in its classic look for states 0 normal, 1 pressed, 2
// and 3 the two flat variants.
void DrawSystemButton(const Rect *rect, int32 state);
// 1 when the last push button was drawn in the classic look.
int32 DSystemButtonWasClassic(void);

// Colour selectors: the tab text colour (colour 51 for state 5, else 52);
// base + state for states 0-3, else base; the text colour of a state
// (from colour 39); the highlighted text colour (colour 9).
DColor SysTabTextColor(int32 state);
DColor SysStateColor(DColor base, int32 state);
void SysTextStateColor(DColor *out, int32 state);
DColor SysHighlightTextColor(void);

// Key-focus indicator styles: an adjuster gives the rect the style draws
// in and whether it draws at all; a drawer draws the indicator for the
// rect. The focus rectangle is drawn by inversion, in device coordinates,
// only on ports with a device context.
enum FocusStyle : int32 { kFocusFrame = 0, kFocusInset = 1, kFocusNone = 2, kFocusOutset = 3 };
void FocusStyleAdjustRect(int32 style, Rect *rect, int32 *draws);
void FocusStyleDraw(int32 style, const Rect *rect);

// The radio button for states 0 normal off, 1 normal on, 2 dimmed off, 3
// dimmed on.
void DrawSystemRadio(const Rect *rect, int32 state);
// Check boxes for states 0 normal off, 1 normal on, 2 dimmed off, 3
// dimmed on; the classic form never asks the theme.
void DrawSystemCheckBox(const Rect *rect, int32 state);
void DrawSystemCheckBoxClassic(const Rect *rect, int32 state);
// A filled tick in colour 12 centred in the rect.
void DrawSystemCheckMark(const Rect *rect);

// The slider's five-sided pointer: with `vertical` it points up (first
// side) or down, otherwise left (first side) or right; pressed fills it
// with the 50 % pattern of colours 4 and 21.
void DrawSystemSliderPointer(const Rect *rect, int32 pressed, int32 firstSide, int32 vertical);

// Fields and frames: a sunken field in the window colour; an edit field
// filled in the colour; a group box's etched frame.
void DrawSystemSunkenField(const Rect *rect);
void DrawSystemEditField(const Rect *rect, DColor colour);
void DrawSystemGroupBox(const Rect *rect);
// Scroll-bar pieces: the raised thumb; the track in the half pattern of
// colours 4 and 21 with a line in colour 21 along its bottom.
void DrawSystemScrollThumb(const Rect *rect, int32 pressed, int32 vertical);
void DrawSystemScrollTrack(const Rect *rect, int32 vertical, int32 upperPressed, int32 lowerPressed);
// Slider pieces: the plain thumb, the two-pixel sunken groove, the ticks.
void DrawSystemSliderThumb(const Rect *rect, int32 pressed, int32 vertical);
void DrawSystemSliderTrack(const Rect *rect, int32 vertical);
void DrawSystemSliderTicks(const Rect *rect, int32 vertical);
// The progress bar's frame, and its fill of chunks in the selection
// colour growing from the left (from the bottom when vertical).
void DrawSystemProgressFrame(const Rect *rect, int32 vertical);
void DrawSystemProgressFill(const Rect *rect, int32 vertical);

// One arrow of a spin control: state bit 0 pressed; the first arrow points
// up (vertical) or left, the second down or right.
void DrawSystemSpinArrow(const Rect *rect, int32 state, int32 first, int32 vertical);

// The ring control's button: a black outline with cut corners around a
// face of colour 29 + state (29 for other states), edged in colours 33
// and 34, with a small down arrow when asked.
void DrawSystemRingButton(const Rect *rect, int32 state, int32 withArrow);

// The combo box: with a field, a sunken field in the window colour with
// the drop button at its right end; without, the drop button alone.
void DrawSystemComboBox(const Rect *rect, int32 withField);

// A scroll bar's arrow button, the arrow given as 2 up, 3 down, 4 left, 5 right.
void DrawSystemScrollArrow(const Rect *rect, int32 pressed, int32 part);
// The combo box's drop button, pressed when state bit 0 or 1 is set.
void DrawSystemDropButton(const Rect *rect, int32 state);

// Notebook tabs in colour 11: a tab for states 0 selected, 1 normal, 2 and
// 3 disabled, open toward its pane as DrawTab's direction says; the pane
// (DrawTabPaneRect's flags, bevel width, divider and style); an arrow
// button (DrawTabArrowButton's direction and flags).
void DrawSystemTab(const Rect *rect, int32 state, uInt32 direction);
void DrawSystemTabPane(const Rect *rect, uInt32 flags, int32 bevelWidth, uInt32 divider, int32 style);
void DrawSystemTabArrow(const Rect *rect, uInt32 direction, uInt32 flags);

// A drop-down arrow button in the given colours. Style 256: filled,
// framed in the arrow colour, with a pressed down arrow; 512: a raised
// button with a down arrow; 1024: a flat down triangle in the arrow colour
// (with 0x100000 over a filled and framed rect first); 2048: a flat
// triangle in the fill colour (with 0x100000 over the rect painted in the
// arrow colour). Other styles draw nothing.
void DrawSystemDropArrow(const Rect *rect, DColor arrowColour, DColor fillColour, int32 style);

// A label's text in colour 25 + state for states 0-3 (25 otherwise): when
// that is not the record's colour, a copy of the record in that colour on
// a transparent background is drawn; states 1 and 2 draw one pixel right
// and down. The record itself is left as it was.
void DrawSystemLabel(UHandle textRecord, int32 state);
