// The drawing attributes of a device context and what it tells of its
// device.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"
#include "platform/gdi/printer/printer_internal.h"

namespace platform {
using namespace gdi_detail;

namespace {
// Sets one attribute after checking it (and recording it on a recording
// context); answers the previous value, or `failed` for a bad context or
// value.
template <typename T, typename Valid>
T Exchange(HDC handle, T DcState::*field, T value, T failed, Valid valid, EnhRecordType record) {
  Dc *dc = FindDc(handle);
  // The order counts: the value is checked before it is recorded, and the state changes only once
  // the record has succeeded. A failure at any of the three leaves the context untouched.
  if (!dc || !valid(value) || (dc->recorder && !RecordValue(*dc, record, uint32_t(value)))) return failed;
  NoteWork();
  const T previous = dc->state.*field;
  dc->state.*field = value;
  return previous;
}

// Answers `failed` for a bad context, using the same value as the matching setter: 0 for the
// modes, CLR_INVALID for colours, since 0 is the colour black.
template <typename T>
T Read(HDC handle, T DcState::*field, T failed) {
  const Dc *dc = FindDc(handle);
  return dc ? dc->state.*field : failed;
}

// The top byte tells the kind of a COLORREF: 0 for plain RGB, 1 for a palette index, 2 for a
// palette-relative RGB. CLR_INVALID has 255 there, so it is refused and cannot be stored by the
// setters.
bool AnyColour(COLORREF c) { return (c >> 24) <= 2; }
}  // namespace

int SetROP2(HDC dc, int rop2) {
  return Exchange(
      dc, &DcState::rop2, rop2, 0, [](int r) { return r >= R2_BLACK && r <= R2_WHITE; }, EMR_SETROP2);
}
int GetROP2(HDC dc) { return Read(dc, &DcState::rop2, 0); }

int SetBkMode(HDC dc, int mode) {
  return Exchange(
      dc, &DcState::bkMode, mode, 0, [](int m) { return m == TRANSPARENT || m == OPAQUE; }, EMR_SETBKMODE);
}
int GetBkMode(HDC dc) { return Read(dc, &DcState::bkMode, 0); }

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return Exchange(dc, &DcState::bkColor, colour, CLR_INVALID, AnyColour, EMR_SETBKCOLOR);
}
COLORREF GetBkColor(HDC dc) { return Read(dc, &DcState::bkColor, CLR_INVALID); }

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return Exchange(dc, &DcState::textColor, colour, CLR_INVALID, AnyColour, EMR_SETTEXTCOLOR);
}
COLORREF GetTextColor(HDC dc) { return Read(dc, &DcState::textColor, CLR_INVALID); }

int SetPolyFillMode(HDC dc, int mode) {
  return Exchange(
      dc, &DcState::fillMode, mode, 0, [](int m) { return m == ALTERNATE || m == WINDING; }, EMR_SETPOLYFILLMODE);
}
int GetPolyFillMode(HDC dc) { return Read(dc, &DcState::fillMode, 0); }

bool SetBrushOrgEx(HDC handle, int x, int y, POINT *previous) {
  Dc *dc = FindDc(handle);
  // Exchange carries a single 32-bit value to the recorder; an origin has two, so this setter
  // repeats its steps with RecordPair.
  if (!dc || (dc->recorder && !RecordPair(*dc, EMR_SETBRUSHORGEX, x, y))) return false;
  NoteWork();
  // The old origin is written only on success, and a null `previous` is allowed.
  if (previous) *previous = dc->state.brushOrigin;
  dc->state.brushOrigin = {x, y};
  return true;
}

bool GetBrushOrgEx(HDC handle, POINT *origin) {
  const Dc *dc = FindDc(handle);
  if (!dc || !origin) return false;
  *origin = dc->state.brushOrigin;
  return true;
}

namespace gdi_detail {
MonitorConfig PrimaryScreen() {
  MonitorConfig screen{};
  // Without a usable monitor the answer is a 1024 by 768 screen of 32 bits at 96 dpi, so callers
  // get a positive depth in either case.
  if (!GetMonitorConfig(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &screen) ||
      screen.bitsPerPixel <= 0)
    screen = {{0, 0, 1024, 768}, {0, 0, 1024, 768}, 32, 96};
  return screen;
}
}  // namespace gdi_detail

int GetDeviceCaps(HDC handle, int index) {
  const Dc *dc = FindDc(handle);
  if (!dc) return 0;
  // A recording context answers every index from its recorder. A printer context answers those it
  // knows, and the others fall through to the screen's values below.
  if (dc->recorder) return RecordingDeviceCaps(*dc, index);
  if (int value = 0; dc->printer && PrinterDeviceCaps(*dc->printer, index, &value)) return value;
  const bool palette = dc->bitsPerPixel <= 8;
  // The sizes are the screen's even for a memory context, whatever bitmap it has selected; only
  // the depth is the context's own.
  const MonitorConfig screen = PrimaryScreen();
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return screen.rect.right - screen.rect.left;
    case VERTRES: return screen.rect.bottom - screen.rect.top;
    case BITSPIXEL: return dc->bitsPerPixel;
    case PLANES: return 1;
    case NUMCOLORS: {
      if (!palette) return -1;
      // Counts the entries of the default palette, not of the one selected into the context.
      const Palette *p = Find<Palette>(GetStockObject(DEFAULT_PALETTE));
      return p ? int(p->entries.size()) : 0;
    }
    case RASTERCAPS: return RC_BITBLT | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return screen.dpi;
    // One entry for each value a pixel can take: 256 at 8 bits.
    case SIZEPALETTE: return palette ? 1 << dc->bitsPerPixel : 0;
    default: return 0;
  }
}
}  // namespace platform
