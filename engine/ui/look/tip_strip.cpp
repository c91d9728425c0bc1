// The tip strip: at most one borderless floater (style 0x82, so it stays
// up over a modal window) that shows a short text in the tool-tip colours
// beside the object it explains. Its size is the text laid out as a record
// of lines at line ends in the app font, 4 pixels wider and 2 taller; it
// goes away on any mouse activity over it, when the root window's timer -2
// fires, when a new strip is shown or when its caller hides it.
#include "zr/tip_strip.h"

#include "ui/look/tip_strip_placement.h"
#include "ui/menu_under_way.h"
#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/fonts.h"
#include "zr/manager_settings.h"
#include "zr/text_record.h"
#include "zr/ui_services.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kTipWindowStyle = 0x82;  // a floater that stays shown over a modal window
constexpr int32 kTipTimerId = -2;
constexpr int32 kTipsEnabledSetting = 9;
constexpr int32 kTipWorkAreaInset = 3;
constexpr uInt32 kTipTextMode = kTextKindHardBreaks;
constexpr DColor kTipBackground = kDTransparent + 43;  // the system's tool-tip background
constexpr DColor kTipText = kDTransparent + 44;        // and text
constexpr DColor kTipFrame = 0x000000;
constexpr DColor kTipPaper = 0xFFFFFF;  // the background on black-and-white ports

struct TipSize {
  int32 height;
  int32 width;
  bool operator==(const TipSize &) const = default;
};

struct TipStripState {
  bool shown;
  WindHandle window;
  uInt8 text[256];  // Pascal string
  TipSize size;
  TipStripHideHook hideHook;
};
TipStripState gTip;

// The strip's size for the text; false when no record could be made to
// measure it. An empty text measures 0 x 0.
bool MeasureTip(ConstPStr text, TipSize *size) {
  *size = TipSize{0, 0};
  if (text[0] == 0) return true;
  const Rect empty{0, 0, 0, 0};
  TextRecHandle record = TNew(&empty, kTipTextMode, text + 1, text[0], gAppFont, kTipText, kTipBackground);
  if (!record) return false;
  LRect laidOut;
  TXGetDestRect(record, &laidOut);
  TDispose(record);
  *size = TipSize{laidOut.bottom - laidOut.top + 2, laidOut.right - laidOut.left + 4};
  return true;
}

void DrawTip(WindHandle window) {
  WSetupRec setup{};
  WSetup(window, &setup);
  Rect content;
  WGetRect(window, &content);
  Rect background = content;
  background.bottom = int16(background.bottom + 2);
  DSelectNormPen(kTipBackground, kTipPaper);
  DPaintRect(&background);
  Rect textBox = content;
  textBox.top = int16(textBox.top + 2);
  TBox(&textBox, kTipTextMode, gTip.text + 1, gTip.text[0], gAppFont, kTipText, kTipBackground, kTipFrame, kTipPaper);
  DSelectNormPen(kTipFrame, kTipFrame);
  DFrameRect(&content);
  WRestore(&setup);
}

int32 TipEventProc(WEventRec *event, intptr_t) {
  switch (event->kind) {
    case kEvtMouseDown:
    case kEvtMouseUp:
    case kEvtMouseMoved:
    case kEvtMouseIdle: (void)HideTipStrip(); return 0;
    case kEvtKeyDown: {
      // Typing goes on to the document the strip stands over.
      const WindHandle document = WActiveDocWind();
      if (!document || document == event->window) return 0;
      WEventRec forwarded = *event;
      forwarded.window = document;
      return WSendEvent(&forwarded);
    }
    case kEvtUpdate: DrawTip(event->window); return 0;
    default: return 0;
  }
}
}  // namespace

MgErr ShowTipStrip(ConstPStr text, const Rect *anchor, const Rect *keepClear, int32 timeoutMs) {
  if (MMenuUnderWay() || ManagerSetting(kTipsEnabledSetting) == 0) return kErrNone;
  if (!text || !anchor) return kErrArg;
  (void)HideTipStrip();
  TipSize size;
  if (!MeasureTip(text, &size)) return kErrMemFull;
  Point centre;
  RectCentroid(anchor, &centre);
  Rect work;
  WGetWorkArea(centre, &work);
  DInsetRect(&work, kTipWorkAreaInset, kTipWorkAreaInset);
  const Rect place = TipStripPlacement(size.height, size.width, *anchor, keepClear, work);
  (void)PStrCpy(gTip.text, text);
  gTip.size = size;
  const uInt8 noTitle[1] = {0};
  gTip.window = WCreate(kTipWindowStyle, noTitle, TipEventProc, &place, 0, 1, 0);
  if (!gTip.window) return kErrMemFull;
  gTip.shown = true;
  if (timeoutMs != -1) {
    (void)WKillTimer(kRootWindow, kTipTimerId);
    (void)WStartTimer(kRootWindow, timeoutMs, kTipTimerId);
  }
  WUpdate(gTip.window);
  return kErrNone;
}

Bool32 HideTipStrip(void) {
  const bool wasShown = gTip.shown;
  if (gTip.window) {
    if (gTip.hideHook) gTip.hideHook();
    WDestroy(gTip.window);
    gTip.window = 0;
  }
  gTip.shown = false;
  (void)WKillTimer(kRootWindow, kTipTimerId);
  return wasShown ? 1 : 0;
}

MgErr SetTipStripText(ConstPStr text) {
  if (!gTip.shown || !text || PStrEqual(text, gTip.text)) return kErrNone;
  TipSize size;
  if (!MeasureTip(text, &size)) return kErrNone;
  (void)PStrCpy(gTip.text, text);
  if (!(size == gTip.size)) {
    gTip.size = size;
    Rect global;
    WGetGlobalRect(gTip.window, &global);
    Point centre;
    RectCentroid(&global, &centre);
    DSetRectCtr(&global, centre.h, centre.v, int16(size.width), int16(size.height));
    WSize(gTip.window, &global);
  }
  WInvalRect(gTip.window, nullptr);
  return kErrNone;
}

Bool32 IsTipStripShown(void) { return gTip.shown ? 1 : 0; }

void SetTipStripHideHook(TipStripHideHook hook) { gTip.hideHook = hook; }
