// Editing text records on the screen: offsets turned into points and
// back, the selection and its highlight, the one blinking caret, mouse
// clicks and drags, scrolling the text inside its view, and keys, cut,
// copy and paste. Points are packed {v low 16 bits, h high 16 bits} in
// window coordinates. Main thread only.
#pragma once

#include "zr/events.h"
#include "zr/geometry.h"
#include "zr/text_record.h"

// Positions.
// The baseline point of the offset: v the baseline of its line, h where
// the offset stands in it (with the justification). An offset at a soft
// line break (or any line start in hex display) shows at the end of the
// line before unless atLineStart. line, when given, gets the line's entry.
// (0, 0) without a line table.
int32 TXOffsetToPoint(TextRecHandle record, int32 offset, Bool32 atLineStart, LineEntry *line);
// The baseline point before (or with trailing, after) the character at
// the offset, clamped to the text's characters; h kept inside the line.
void TXCharPoint(TextRecHandle record, int32 offset, Bool32 trailing, int32 *point);
// Hit test options.
enum : int32 {
  kTXHitUpdateFlags = 0x1,   // set or clear the position flags of the bits below
  kTXHitPinToView = 0x2,     // above the view: the line's start; below: its end
  kTXHitAnchorFlag = 0x200,  // kTextRecAnchorAtLineStart
  kTXHitMovingFlag = 0x400,  // kTextRecCaretAtLineStart
};
// The offset nearest the point; inside, when given, gets 1 when the point
// lies on its line's text.
int32 TXPointToOffset(TextRecHandle record, int32 point, int32 options, Bool32 *inside);
// With kTXHitUpdateFlags sets (atLineStart) or clears the flag bits of
// options & 0x600.
void TXSetPositionFlags(TextRecHandle record, int32 options, Bool32 atLineStart);

// Selection.
// 1 when the selection is not empty; its ends go to the outs given.
ZR_EXPORT Bool32 TGetSelection(TextRecHandle record, int32 *start, int32 *end);
// Moves the selection to [min, max] of anchor and moving, with the active
// end and position flags to match, inverting on the screen only what
// changed when the highlight is shown. 1 when something visible changed.
Bool32 TXExtendSelection(TextRecHandle record, Bool32 anchorAtLineStart, Bool32 movingAtLineStart, int32 anchor,
                         int32 moving);
// Flips the shown highlight or caret (in the caret window when there is
// one).
void TXToggleSelection(TextRecHandle record, Bool32 redraw);

// The text manager: the caret, its blink and the scroll bars' page pen.
ZR_EXPORT MgErr TInitTextManager(void);
ZR_EXPORT void TTermTextManager(void);
// The pen of the scroll bars' page areas (0 before TInitTextManager).
int32 TXScrollBarPagePen(void);
void TXInstallCaret(TextRecHandle record);
void TXRemoveCaret(TextRecHandle record);
void TXRestartBlink(int32 delayMs);
void TXStopBlink(Bool32 erase);
// The record whose caret blinks and the window it blinks in (0 none).
TextRecHandle TXCaretText(void);
WindHandle TXCaretWindow(void);

// Activation.
ZR_EXPORT void TActivate(TextRecHandle record, Bool32 draw);
ZR_EXPORT void TSuspend(TextRecHandle record);
ZR_EXPORT void TResume(TextRecHandle record);
// The composition window follows the caret (no input context here: the
// window manager's placement does nothing).
ZR_EXPORT void TPlaceIMEAtCaret(TextRecHandle record);
ZR_EXPORT void TSetIMEFont(WindHandle window, FontIndex font);

// Mouse.
enum : int32 {
  kTextCursorNone = 0,
  kTextCursorVBar = 1,
  kTextCursorHBar = 2,
  kTextCursorText = 3,
  kTextCursorArrow = 4,
};
ZR_EXPORT int32 TIdle(TextRecHandle record, int32 point);
// Results of a click.
enum : int32 {
  kTextTrackNotHandled = 0,
  kTextTrackVBar = 1,
  kTextTrackHBar = 2,
  kTextTrackHandled = 3,
  kTextTrackNotSelectable = 4,
  kTextTrackDrag = 5,
};
ZR_EXPORT int32 TTrack(TextRecHandle record, int32 point, int32 modifiers);
int32 TXTrackStart(TextRecHandle record, int32 point, int32 modifiers);
void TXTrackMove(TextRecHandle record, const WEventRec *event);
// The word around the offset; side 1 when the offset is nearer its end.
void TXWordBounds(TextRecHandle record, int32 offset, int32 *start, int32 *end, int32 *side);

// The drop caret of a drag over a text.
int32 TXShowDropCaret(TextRecHandle record, int32 point, WindHandle window);
void TXMoveDropCaret(TextRecHandle record, int32 point);
int32 TXHideDropCaret(void);
int32 TXGetDropOffset(void);

// Scrolling. Scroll codes:
enum : int32 {
  kTextScrollLineUp = 2,
  kTextScrollLineDown = 3,
  kTextScrollColumnLeft = 4,
  kTextScrollColumnRight = 5,
  kTextScrollPageUp = 6,
  kTextScrollPageDown = 7,
  kTextScrollPageLeft = 8,
  kTextScrollPageRight = 9,
};
constexpr uInt32 kTextScrollDirect = 0x80000000u;   // + n: hidden above becomes n
constexpr uInt32 kTextScrollDirectH = 0xC0000000u;  // + n: hidden left becomes n - 1
ZR_EXPORT void TScroll(TextRecHandle record, int32 code);
void TXScroll(TextRecHandle record, int32 code, Bool32 draw);
void TXScrollBy(TextRecHandle record, int32 dv, int32 dh, Bool32 drawBars);
Bool32 TXScrollToOffset(TextRecHandle record, int32 offset, Bool32 draw);
Bool32 TXAutoScroll(TextRecHandle record, int32 point);
enum : int32 { kTextLineAtTop = 1, kTextLineAtBottom = 2, kTextLineIntoView = 3 };
ZR_EXPORT int32 TScrollLineIntoView(TextRecHandle record, int32 line, int32 where, Bool32 draw);
ZR_EXPORT int32 TGetFirstVisibleLine(TextRecHandle record, int32 *line);
// 1 with an own scroll bar: *packed = {v: horizontal bar height, h:
// vertical bar width}.
ZR_EXPORT Bool32 TGetScrollBarSizes(TextRecHandle record, int32 *packed);
void TXFullRect(TextRecHandle record, Rect *rect);
// The own scroll bars (mode 0x1000 vertical at the right, 0x2000
// horizontal at the bottom): drawn with the text's position, and a press
// on one followed until the mouse is released, each step scrolling the
// text: 1 when the vertical bar was hit, 2 the horizontal one, else 0.
void TXDrawScrollBars(TextRecHandle record);
int32 TXTrackScrollBars(TextRecHandle record, int32 point);

// Keys, cut, copy and paste. Key codes of TKey:
enum : int32 {
  kTextKeyClear = 1,
  kTextKeyUp = 4,
  kTextKeyDown = 5,
  kTextKeyLeft = 6,
  kTextKeyRight = 7,
  kTextKeyDelete = 9,
  kTextKeyHome = 10,
  kTextKeyEnd = 11,
  kTextKeyPageUp = 12,
  kTextKeyPageDown = 13,
  kTextKeyChar = 27,
  kTextKeyWideChar = 28,
  kTextKeyTwoBytes = 29,
  kTextKeyFourBytes = 30,
  kTextKeyRightAlt = 39,
  kTextKeyLeftAlt = 40,
};
enum : int32 { kTextKeyControl = 0x01, kTextKeyShift = 0x02 };
// 1 when the typing font or the runs changed encoding for the character.
ZR_EXPORT int32 TKey(TextRecHandle record, int32 code, int32 character, int32 modifiers, Bool32 draw);
ZR_EXPORT void TCut(TextRecHandle record, TextRecHandle scrap, Bool32 draw);
ZR_EXPORT void TCopy(TextRecHandle record, TextRecHandle scrap);
ZR_EXPORT void TPaste(TextRecHandle scrap, TextRecHandle record, Bool32 draw, Bool32 keepStyles);
