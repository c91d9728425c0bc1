// Clicks and drags in a text record. A click places the caret, extends
// the selection with shift, selects a word on a double click and the
// whole text on a triple click; a drag follows the mouse until it is
// released, by characters or, after a double click, by words, and keeps
// scrolling while the mouse is held outside the text (a held mouse gives
// a mouse-idle event at each 100 ms time-out of the tracking loop).
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/select/text_select_parts.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/text_chars.h"
#include "zr/text_edit.h"
#include "zr/text_style_runs.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

constexpr int32 kTrackWaitMs = 100;
constexpr int32 kDoubleClickBit = 0x800, kTripleClickBit = 0x1000;
constexpr int32 kShiftBit = 0x02;
// Hit tests of a click and of a drag: the position flags of both ends
// updated (a click also pins to the line ends above and below the view).
constexpr int32 kClickHit = kTXHitUpdateFlags | kTXHitPinToView | kTXHitAnchorFlag | kTXHitMovingFlag;
constexpr int32 kDragHit = kTXHitUpdateFlags | kTXHitPinToView | kTXHitMovingFlag;

// The word a double click selected: it stays inside a drag's selection.
struct WordAnchor {
  int32 start = 0;
  int32 end = 0;
};
WordAnchor gClickedWord;

bool Inside(const Rect &r, Point pt) { return pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right; }

// The end of the selection that stays while the other moves.
int32 AnchorOf(TextRecHandle record) {
  const LineTableHeader *header = textrec::LineHeader(textrec::LineTable(record));
  return header->activeEnd == 1 ? textrec::SelEnd(record) : textrec::SelStart(record);
}

bool Flag(TextRecHandle record, uInt32 bit) { return (textrec::Flags(record) & bit) != 0; }

// Which own scroll bar the point is on: 1 vertical, 2 horizontal, else 0.
int32 BarAt(TextRecHandle record, Point pt) {
  const uInt32 mode = textrec::Mode(record);
  if (!(mode & (kTextModeVScrollBar | kTextModeHScrollBar))) return 0;
  const Rect view = textrec::ViewRect(record);
  if (Inside(view, pt)) return 0;
  if ((mode & kTextModeVScrollBar) && pt.h >= view.right) return 1;
  if (mode & kTextModeHScrollBar) return 2;
  return 1;
}

}  // namespace

int32 TIdle(TextRecHandle record, int32 point) {
  gTextStatus = 0;
  if (!record || (textrec::Flags(record) & kTextRecCollapsed)) return kTextCursorNone;
  const Point pt = PointOfPacked(point);
  if (!Inside(textlayout::RectWithScrollBars(record), pt)) return kTextCursorNone;
  if (const int32 bar = BarAt(record, pt)) return bar;
  const uInt32 level = textrec::Mode(record) & kTextModeEditLevelMask;
  return level != 0x000 && level != 0x100 ? kTextCursorText : kTextCursorArrow;
}

void TXWordBounds(TextRecHandle record, int32 offset, int32 *start, int32 *end, int32 *side) {
  const int32 length = textrec::TextLength(record);
  const uInt8 *bytes = textrec::TextBytes(record);
  const uInt32 mode = textrec::Mode(record);
  offset = std::clamp(offset, int32(0), length);
  int32 at = offset;
  if (side && at > 0 && !(textrec::Flags(record) & kTextRecCaretAtLineStart)) at = TXStepChar(record, at, -1);
  if (length == 0) {
    *start = *end = 0;
    if (side) *side = 0;
    return;
  }
  if (at >= length) at = TXStepChar(record, length, -1);
  int32 s = at, e = at;
  if (mode & kTextModePassword) {
    // The whole line between line-end characters.
    s = at;
    while (s > 0) {
      const int32 before = TXStepChar(record, s, -1);
      if (TXLineEndAt(record, bytes + before)) break;
      s = before;
    }
    e = at;
    while (e < length && !TXLineEndAt(record, bytes + e)) e = TXStepChar(record, e, 1);
  } else if (mode & kTextModeHex) {
    s = at & ~1;
    e = std::min(s + 2, length);
  } else if (TXIsBlank(bytes + at, textlayout::FontAt(record, at))) {
    s = e = offset;
  } else {
    e = TXWordEndAt(record, at);
    s = TXPrevWordStart(record, TXStepChar(record, at, 1));
  }
  *start = s;
  *end = e;
  if (side) *side = offset - s >= e - offset ? 1 : 0;
}

int32 TXTrackStart(TextRecHandle record, int32 point, int32 modifiers) {
  if (!textrec::BeginOperation(record)) return kTextTrackNotHandled;
  if (textrec::Flags(record) & kTextRecCollapsed) return kTextTrackNotHandled;
  Point pt = PointOfPacked(point);
  const uInt32 mode = textrec::Mode(record);
  if (!Inside(textlayout::RectWithScrollBars(record), pt)) return kTextTrackNotHandled;
  if (BarAt(record, pt)) {
    if (!Flag(record, kTextRecActive) && (mode & kTextModeOwnerDrawn)) {
      const Rect rect = textlayout::RectWithScrollBars(record);
      WInvalRect(WCurrentPortWindow(), &rect);
    }
    return TXTrackScrollBars(record, point);
  }
  const uInt32 level = mode & kTextModeEditLevelMask;
  if (level == 0x000 || level == 0x100) return kTextTrackNotSelectable;

  TXEnsureLayout(record);
  if (!Flag(record, kTextRecActive)) {
    textrec::Flags(record) |= kTextRecActive;
    TXInstallCaret(record);
    if (textrec::Background(record) == kDTransparent || (mode & kTextModeOwnerDrawn)) TDraw(record);
    modifiers &= ~kShiftBit;  // the activating click never extends
  }
  if (textrec::SelStart(record) == textrec::SelEnd(record)) TXStopBlink(1);

  // The point pinned into the view, hit-tested and scrolled into view.
  const Rect view = textrec::ViewRect(record);
  pt.v = int16(std::clamp(int32(pt.v), int32(view.top), int32(view.bottom) - 1));
  pt.h = int16(std::clamp(int32(pt.h), int32(view.left), int32(view.right) - 1));
  const int32 offset = TXPointToOffset(record, PackedPoint(pt), kClickHit, nullptr);
  TXScrollToOffset(record, offset, 1);
  if (!textrec::LineTable(record)) {
    DPrintf("line table hasn't been computed");
    return kTextTrackNotHandled;
  }

  const bool atLineStart = Flag(record, kTextRecCaretAtLineStart);
  int32 result = kTextTrackDrag;
  if (modifiers & kShiftBit) {
    TXExtendSelection(record, Flag(record, kTextRecAnchorAtLineStart), atLineStart, AnchorOf(record), offset);
  } else if (modifiers & kTripleClickBit) {
    TXExtendSelection(record, 1, 0, 0, textrec::TextLength(record));
    result = kTextTrackHandled;
  } else if (modifiers & kDoubleClickBit) {
    int32 start = 0, end = 0;
    TXWordBounds(record, offset, &start, &end, nullptr);
    gClickedWord = WordAnchor{start, end};
    TXExtendSelection(record, atLineStart, 0, start, end);
    textrec::Flags(record) |= kTextRecWordSelecting;
  } else {
    TXExtendSelection(record, atLineStart, atLineStart, offset, offset);
    textrec::Flags(record) &= ~(kTextRecHexPending | kTextRecWordSelecting);
    textrec::LineHeader(textrec::LineTable(record))->activeEnd = 0;
  }
  textrec::ClearGoalH(record);
  TXTypingStyleFromSelection(record);
  TXRestartBlink(textops::kFirstBlinkMs);
  return result;
}

void TXTrackMove(TextRecHandle record, const WEventRec *event) {
  TXStopBlink(0);
  if (!textrec::LineTable(record)) return;
  const int32 point = PackedPoint(Point{event->GetI16(16), event->GetI16(18)});
  const int32 offset = TXPointToOffset(record, point, kDragHit, nullptr);
  const bool movingFlag = Flag(record, kTextRecCaretAtLineStart);
  if (Flag(record, kTextRecWordSelecting)) {
    // By words: forward to the end of the word at the point, backward to
    // its start, the double-clicked word always inside.
    int32 start = 0, end = 0, side = 0;
    TXWordBounds(record, offset, &start, &end, &side);
    if (offset >= gClickedWord.start)
      TXExtendSelection(record, 0, movingFlag, gClickedWord.start, std::max(end, gClickedWord.end));
    else
      TXExtendSelection(record, 0, movingFlag, gClickedWord.end, std::min(start, gClickedWord.start));
  } else {
    TXExtendSelection(record, Flag(record, kTextRecAnchorAtLineStart), movingFlag, AnchorOf(record), offset);
  }
  TXAutoScroll(record, point);
}

int32 TTrack(TextRecHandle record, int32 point, int32 modifiers) {
  const int32 result = TXTrackStart(record, point, modifiers);
  if (result != kTextTrackDrag) return result;
  WStartTrack(kTrackingOn);
  for (;;) {
    WEventRec event{};
    WGetTrackEvent(&event, kTrackWaitMs);
    const int32 kind = event.kind;
    const bool goesOn = kind == kEvtMouseDown || kind == kEvtMouseMoved || kind == kEvtMouseIdle ||
                        kind == kEvtKeyDown || kind == kEvtKeyRepeat;
    // The release ends the drag where it happened; an end without a point
    // (tracking over, another event) keeps the selection as it is.
    if (goesOn || kind == kEvtMouseUp) TXTrackMove(record, &event);
    if (!goesOn) break;
  }
  WEndTrack();
  textrec::Flags(record) |= kTextRecHighlightShown;
  TXTypingStyleFromSelection(record);
  TXRestartBlink(textops::kFirstBlinkMs);
  return kTextTrackHandled;
}
