// The active text and its caret. Only one text at a time has the caret;
// it blinks through an occurrence that the timer service fires on the
// main thread's pending list: the first toggle a second after the last
// key, click or activation, then every half second. A range never blinks:
// its highlight stays shown. Activation installs the caret, deactivation
// and suspension take it away, leaving the highlight shown only when the
// mode keeps it.
#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/select/text_select_parts.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/ime.h"
#include "zr/occurrences.h"
#include "zr/pens.h"
#include "zr/regions.h"
#include "zr/text_draw.h"
#include "zr/text_edit.h"
#include "zr/time.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

// The text manager's globals (main thread only).
struct CaretState {
  TextRecHandle text = nullptr;
  WindHandle window = 0;
  Occurrence blink = 0;
  OccurHdlr handler = 0;
  bool armed = false;
  int32 pagePen = 0;
};
CaretState gCaret;

bool BlinksAtAll(TextRecHandle record) {
  const uInt32 level = textrec::Mode(record) & kTextModeEditLevelMask;
  return textrec::SelStart(record) == textrec::SelEnd(record) && (level == 0x400 || level == 0x500);
}

void Disarm() {
  if (!gCaret.armed) return;
  (void)WithdrawOnOccur(gCaret.handler);
  (void)OccurCancelTime(gCaret.blink);
  gCaret.armed = false;
}

void Arm(int32 delayMs) {
  if (!gCaret.handler) return;
  if (!gCaret.armed) {
    if (OnOccurrence(gCaret.handler, 1) != kErrNone) return;
    gCaret.armed = true;
  }
  (void)OccurAtTime(gCaret.blink, MilliSecs() + uInt32(delayMs));
}

// Toggles the caret text's highlight in the caret window.
void ToggleCaret() {
  WSetupRec setup{};
  if (gCaret.window) WSetup(gCaret.window, &setup);
  textops::ToggleHighlight(gCaret.text);
  if (gCaret.window) WRestore(&setup);
}

void BlinkStep(void *) {
  if (!gCaret.text || !gCaret.armed) return;
  gCaret.armed = false;
  if (textrec::SelStart(gCaret.text) != textrec::SelEnd(gCaret.text))
    DPrintf("### Text flashing with non-empty selection!!");
  if (!(textrec::Flags(gCaret.text) & kTextRecCollapsed) && textrec::LineTable(gCaret.text)) ToggleCaret();
  Arm(textops::kBlinkPeriodMs);
}

// Shows the caret of an active record: laid out, installed, blinking.
void ShowCaret(TextRecHandle record) {
  TXEnsureLayout(record);
  TXInstallCaret(record);
  TXRestartBlink(textops::kFirstBlinkMs);
}

// Takes the caret away: with draw the screen keeps the highlight only
// under kTextModeKeepHighlight.
void HideCaret(TextRecHandle record, bool draw) {
  const bool collapsed = textrec::Flags(record) & kTextRecCollapsed;
  if (draw && !collapsed) {
    TXEnsureLayout(record);
    if (gCaret.text == record) TXStopBlink(0);
    const bool keep = textrec::Mode(record) & kTextModeKeepHighlight;
    const bool shown = textrec::Flags(record) & kTextRecHighlightShown;
    if (keep != shown && textrec::LineTable(record)) textops::ToggleHighlight(record);
  } else if (gCaret.text == record) {
    TXStopBlink(0);
  }
  if (gCaret.text == record) TXRemoveCaret(record);
}

}  // namespace

namespace textops {

void ToggleHighlight(TextRecHandle record) {
  const uInt32 flags = textrec::Flags(record);
  TXHiliteRange(record, textrec::SelStart(record), (flags & kTextRecAnchorAtLineStart) != 0, textrec::SelEnd(record),
                (flags & kTextRecCaretAtLineStart) != 0, 0);
  textrec::Flags(record) ^= kTextRecHighlightShown;
}

}  // namespace textops

MgErr TInitTextManager(void) {
  // A second start (the engine started again in one process) keeps what
  // the first made.
  if (gCaret.blink) return TXInitFonts();
  gCaret = CaretState{};
  gCaret.blink = AllocOccur();
  if (gCaret.blink) gCaret.handler = AllocOccurHdlr(gCaret.blink, BlinkStep, nullptr);
  if (!gCaret.blink || !gCaret.handler) {
    TTermTextManager();
    return kErrMemFull;
  }
  if (const MgErr err = TXInitFonts()) {
    TTermTextManager();
    return err;
  }
  // The page areas of the scroll bars: a fine check of two greys.
  PenState state{};
  state.foreColor = 0x666666;
  state.backColor = 0xB3B3B3;
  const uInt8 rows[8] = {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22};
  for (int i = 0; i < 8; ++i) state.pattern[i] = rows[i];
  gCaret.pagePen = DNewPen(-1, kPenFore | kPenBack | kPenPattern, &state);
  return kErrNone;
}

void TTermTextManager(void) {
  if (gCaret.blink || gCaret.handler) TXFinishFonts();
  Disarm();
  if (gCaret.handler) (void)DeallocOccurHdlr(gCaret.handler);
  if (gCaret.blink) (void)DeallocOccur(gCaret.blink);
  gCaret = CaretState{};
}

int32 TXScrollBarPagePen(void) { return gCaret.pagePen; }
TextRecHandle TXCaretText(void) { return gCaret.text; }
WindHandle TXCaretWindow(void) { return gCaret.window; }

void TXInstallCaret(TextRecHandle record) {
  if (gCaret.text && gCaret.text != record) {
    DPrintf("Some other text is still flashing in Install caret");
    TXStopBlink(1);
    TXRemoveCaret(gCaret.text);
  }
  gCaret.text = record;
  const WindHandle subpanel = WCurrentSubpanelWindow();
  gCaret.window = subpanel ? subpanel : WCurrentPortWindow();
  Disarm();
}

void TXRemoveCaret(TextRecHandle record) {
  if (record != gCaret.text) {
    DPrintf("### Trying to remove caret from wrong text!");
    return;
  }
  if (gCaret.armed) {
    DPrintf("### Trying to remove flashing caret!");
    Disarm();
  }
  gCaret.text = nullptr;
  gCaret.window = 0;
}

void TXRestartBlink(int32 delayMs) {
  TextRecHandle record = gCaret.text;
  if (!record) return;
  const uInt32 flags = textrec::Flags(record);
  if (!(flags & kTextRecHighlightShown) && !(flags & kTextRecCollapsed) && textrec::LineTable(record)) ToggleCaret();
  if (BlinksAtAll(record))
    Arm(delayMs);
  else
    Disarm();
}

void TXStopBlink(Bool32 erase) {
  TextRecHandle record = gCaret.text;
  if (!record) return;
  if (erase && (textrec::Flags(record) & kTextRecHighlightShown) && textrec::LineTable(record)) ToggleCaret();
  Disarm();
}

void TActivate(TextRecHandle record, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return;
  if (textrec::Flags(record) & kTextRecActive) return;
  textrec::Flags(record) |= kTextRecActive;
  if (draw) TDraw(record);
  ShowCaret(record);
}

void TDeactivate(TextRecHandle record, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return;
  if (!(textrec::Flags(record) & kTextRecActive)) return;
  HideCaret(record, draw);
  textrec::Flags(record) &= ~kTextRecActive;
  const bool collapsed = textrec::Flags(record) & kTextRecCollapsed;
  const bool ownerRedraws =
      textrec::Background(record) == kDTransparent || (textrec::Mode(record) & kTextModeOwnerDrawn);
  if (draw && !collapsed && ownerRedraws) {
    const Rect rect = textlayout::RectWithScrollBars(record);
    WInvalRect(WCurrentPortWindow(), &rect);
  }
}

void TSuspend(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return;
  textrec::Flags(record) |= kTextRecSuspended;
  HideCaret(record, true);
}

void TResume(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return;
  textrec::Flags(record) &= ~kTextRecSuspended;
  ShowCaret(record);
}

void TPlaceIMEAtCaret(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return;
  const WindHandle window = WCurrentPortWindow();
  if (!window || !textrec::LineTable(record)) return;
  LineEntry line{};
  const int32 point = TXOffsetToPoint(record, textrec::SelStart(record), 0, &line);
  Point pt = PointOfPacked(point);
  pt.v = int16(pt.v - line.ascent);
  if (textrec::Rotated(record)) {
    Point centre;
    RectCentroid(&textrec::ViewRect(record), &centre);
    RotatePtAboutPt(&pt, centre, textrec::Mode(record) & kTextModeRotatedCW);
  }
  WSetIMECompositionPos(window, DMapPtToOS(&pt));
  TSetIMEFont(window, textrec::HeaderRun(record).font);
}

// No window has an input context of its own here, so there is no
// composition font to set.
void TSetIMEFont(WindHandle, FontIndex) {}
