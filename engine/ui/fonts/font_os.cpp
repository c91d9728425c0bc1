// The font manager's reach into the OS fonts: the context it measures on,
// selecting a font, reading its metrics and character set, and the weight
// scales of both sides.
#include "platform/fonts.h"
#include "platform/window/window.h"
#include "ui/fonts/font_table.h"
#include "ui/ui_internal.h"
#include "zr/debug.h"

uInt32 gCurrentOSFont = 0;
uintptr_t gCurrentOSFontDC = 0;

FontMeasureDC::FontMeasureDC() : window_(WRootOSWindow()), dc_(0), memory_(false) {
  // Without a window system there is no root window; a memory context
  // measures the same and costs no screen-sized surface.
  if (window_) dc_ = platform::GetDC(window_);
  if (!dc_) {
    dc_ = platform::CreateCompatibleDC(0);
    memory_ = true;
  }
}

FontMeasureDC::~FontMeasureDC() {
  if (!dc_) return;
  if (memory_)
    (void)platform::DeleteDC(platform::HDC(dc_));
  else
    (void)platform::ReleaseDC(window_, platform::HDC(dc_));
}

void TSelectOSFont(uintptr_t dc, uInt32 osFont) {
  if (!dc) {
    DPrintf("no HDC");
    return;
  }
  if (!platform::SelectObject(platform::HDC(dc), osFont)) {
    DPrintf("!SelectObject failed: font %lx, hdc %lx", static_cast<unsigned long>(osFont),
            static_cast<unsigned long>(dc));
    return;
  }
  gCurrentOSFont = osFont;
  gCurrentOSFontDC = dc;
}

bool FontReadMetrics(FontEntry *entry, uintptr_t dc, platform::TEXTMETRICA *metrics) {
  TSelectOSFont(dc, entry->osFont);
  if (!platform::GetTextMetricsA(platform::HDC(dc), metrics)) return false;
  entry->ascent = int16(metrics->tmAscent);
  entry->descent = int16(metrics->tmDescent);
  entry->leading = int16(metrics->tmExternalLeading);
  const int32 sum = entry->ascent + entry->descent + entry->leading;
  if (sum < 3) entry->ascent = int16(entry->ascent + 3 - sum);
  return true;
}

// The OS scale runs 100..900 with 400 normal; the engine's -1000..1000
// with 0 normal, three OS hundreds below normal and five above.
int32 FontWeightToOS(int32 weight) { return ((weight < 0 ? 3 : 5) * weight / 1000 + 4) * 100; }

int32 FontWeightFromOS(int32 osWeight) {
  if (osWeight == 0) return 0;
  return (10 * osWeight - 4000) / (osWeight <= 400 ? 3 : 5);
}

Bool32 TIsWesternCharset(FontIndex font) {
  const FontEntry *entry = FontEntryAt(font);
  if (!entry || !entry->name) return 0;
  FontMeasureDC screen;
  platform::TEXTMETRICA metrics{};
  TSelectOSFont(screen.dc(), entry->osFont);
  if (!platform::GetTextMetricsA(platform::HDC(screen.dc()), &metrics)) return 0;
  return metrics.tmCharSet == platform::ANSI_CHARSET || metrics.tmCharSet == platform::GREEK_CHARSET ||
         metrics.tmCharSet == platform::RUSSIAN_CHARSET;
}

MgErr TGetFontTextMetrics(FontIndex font, uintptr_t dc, platform::TEXTMETRICA *metrics) {
  const FontEntry *entry = FontEntryAt(font);
  if (!entry || !entry->name) return kErrArg;
  TSelectOSFont(dc, entry->osFont);
  return platform::GetTextMetricsA(platform::HDC(dc), metrics) ? kErrNone : kErrArg;
}
