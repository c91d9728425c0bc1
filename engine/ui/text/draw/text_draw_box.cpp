// Text in a box without a record: the bytes of one font on one line, left,
// right or centred in the box, optionally turned a quarter, dimmed when
// disabled. Kinds other than single line go through a temporary record.
#include <cstring>

#include "draw/draw_services.h"
#include "draw/screen_primitives.h"
#include "platform/fonts.h"
#include "platform/gdi/gdi.h"
#include "ui/fonts/font_table.h"
#include "ui/text/draw/text_draw_parts.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/text_chars.h"
#include "zr/text_draw.h"

int32 gTextInverseBW = 0;

void TXBWColours(TextBWColours *pair) {
  constexpr DColor kBlack = 0x000000, kWhite = 0xFFFFFF;
  *pair = gTextInverseBW ? TextBWColours{kWhite, kBlack} : TextBWColours{kBlack, kWhite};
}

namespace {

constexpr DColor kDisabledTextColour = 0x01000007;  // system colour 7
constexpr uInt32 kDisabledLevel = 0x100;
constexpr uInt32 kVerticalJustifyMask = 0xC0;
constexpr uInt32 kBoxKindWithEdge = 8;  // a box whose last pixel column stays free

// The length without the spaces and tabs at the end (UTF-16 units of
// them for Unicode text).
int32 WithoutTrailingBlanks(const uInt8 *bytes, int32 length, bool unicode) {
  const int32 step = unicode ? 2 : 1;
  while (length >= step) {
    uInt16 last = bytes[length - step];
    if (unicode) std::memcpy(&last, bytes + length - step, 2);
    if (last != ' ' && last != '\t') break;
    length -= step;
  }
  return length;
}

// Whether the port's device paints the colour as it is (not dithered).
bool ShownExactly(DColor colour) {
  const platform::COLORREF ref = DColorToColorRef(colour);
  return (platform::GetNearestColor(platform::HDC(gPort.hdc), ref) & 0xFFFFFF) == (ref & 0xFFFFFF);
}

struct BoxColours {
  DColor text, background, bwText, bwBackground;
};

void DrawBoxLine(const Rect &box, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, BoxColours colours) {
  const auto dc = platform::HDC(gPort.hdc);
  const bool unicode = FontEntryAt(font)->flags & kFontFlagUnicode;
  if (mode & kTextModeJustifyCentre) length = WithoutTrailingBlanks(bytes, length, unicode);
  // Only centred and right-justified text is placed by its width.
  const bool placedByWidth = mode & (kTextModeJustifyCentre | kTextModeJustifyRight);
  const int32 width = placedByWidth ? TXTextExtentOS(gPort.hdc, bytes, length, font, 0) : 0;
  SavedPen pen;
  DSaveCurPen(&pen);
  if (IGetExportMode() == kExportPanelImage) {
    colours.text = colours.bwText;
    colours.background = colours.bwBackground;
  }
  // A background the device shows as it is is painted by the text output
  // itself, as its opaque box: no pen is selected for it (and none put
  // back), which is most of the cost of a short label. Others (dithered
  // colours, black-and-white ports) are painted with the pen.
  const bool boxWithText = colours.background != kDTransparent && !DIsBW() && ShownExactly(colours.background);
  if (!boxWithText) textdraw::PaintBox(box, colours.background, colours.bwBackground);

  const int32 k = (mode & kTextModeKindMask) == kBoxKindWithEdge ? 1 : 0;
  const int32 room = box.right - box.left - width - k;
  const int32 offset = mode & kTextModeJustifyCentre ? room / 2 : mode & kTextModeJustifyRight ? room : 0;

  // Disabled text is drawn in the disabled colour; where that would not
  // show (black-and-white ports, or a background of that very colour) it
  // is drawn black and dimmed afterwards.
  const bool bw = DIsBW() != 0;
  bool dim = false;
  if ((mode & kTextModeEditLevelMask) == kDisabledLevel) {
    colours.text = kDisabledTextColour;
    if (bw || DColorToColorRef(colours.background) == DColorToColorRef(kDisabledTextColour)) {
      colours.text = 0x000000;
      dim = true;
    }
  }
  if (bw) {
    colours.text = colours.bwText;
    colours.background = colours.bwBackground;
  }
  const platform::COLORREF oldText = platform::SetTextColor(dc, DColorToColorRef(colours.text));
  const bool opaque = colours.background != kDTransparent;
  const platform::COLORREF oldBack = opaque ? platform::SetBkColor(dc, DColorToColorRef(colours.background)) : 0;

  const Point at = PointOfPacked(DMapPtCoordsToOS(box.left + offset, box.top));
  const Rect clip = DMapRectToOS(&box);
  const platform::RECT osClip{clip.left, clip.top, clip.right, clip.bottom};
  TXDrawStringUnmeasured(gPort.hdc, at.h, at.v, platform::ETO_CLIPPED | (boxWithText ? platform::ETO_OPAQUE : 0u),
                         &osClip, bytes, length, font);

  (void)platform::SetTextColor(dc, oldText);
  if (opaque) (void)platform::SetBkColor(dc, oldBack);
  DRestoreCurPen(&pen);
  if (dim) DGrayOutRect(&box, 0xFFFFFF);
}

// Kinds 0 and 8: the box drawn directly.
void DrawSingleLineBox(const Rect &rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font,
                       const BoxColours &colours) {
  const bool rotated = mode & (kTextModeRotatedCW | kTextModeRotatedCCW);
  const bool clockwise = mode & kTextModeRotatedCW;
  Rect work = rotated ? textdraw::Turned(rect) : rect;
  Rect real = rect;
  if (mode & kTextModeMargin) {
    int16 ascent = 0, descent = 0, leading = 0;
    (void)TGetFontMetrics(font, &ascent, &descent, &leading);
    const auto margin = int16((ascent + descent + leading) / 10);
    work.left = int16(work.left + margin);
    work.right = int16(work.right - margin);
    if (rotated) {
      real.top = int16(real.top + margin);
      real.bottom = int16(real.bottom - margin);
    }
  }
  const textdraw::ShownText text(mode, bytes, length, font, (FontEntryAt(font)->flags & kFontFlagUnicode) != 0);
  const bool transparent = colours.background == kDTransparent;
  const int32 passes = rotated && transparent && IGetExportMode() == kExportPanelImage ? 2 : 1;
  for (int32 pass = 1; pass <= passes; ++pass) {
    if (rotated && TXRotatePrepare(&work, &real, pass, transparent, clockwise) != kErrNone) return;
    DrawBoxLine(work, mode, text.bytes(), text.length(), font, colours);
    if (rotated) TXRotateFinish(&real, clockwise, pass);
  }
}

}  // namespace

void HostTBox(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, DColor text,
              DColor background, DColor bwText, DColor bwBackground) {
  if (BadParameter(rect)) return;
  if (Recorded(kOpTBox, rect, mode, bytes, length, font, text, background, bwText, bwBackground)) return;
  if (mode & kVerticalJustifyMask) DInternalWarn("vertical justification in TBox!!");
  if (length <= 0 || !bytes) {
    textdraw::PaintBox(*rect, background, bwBackground);
    return;
  }
  font = FontOrAppFont(font);
  uInt32 kind = mode & kTextModeKindMask;
  if (kind == kTextKindAutosize) {
    // An autosized box would change its own rect on every drawing.
    DInternalWarn("TBox and autosize can cause infinite inval loop");
    kind = kTextKindSingleLine;
    mode &= ~kTextModeKindMask;
  }
  const BoxColours colours{text, background, bwText, bwBackground};
  if (kind == kTextKindSingleLine || kind == kBoxKindWithEdge) {
    DrawSingleLineBox(*rect, mode, bytes, length, font, colours);
    return;
  }
  if ((mode & kTextModeEditLevelMask) == kDisabledLevel) mode &= ~kTextModeEditLevelMask;
  const TextRecHandle record = TNew(rect, mode, bytes, length, font, text, background);
  if (!record) return;
  TDraw(record);
  TDispose(record);
}

void TBoxShadow(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, DColor text,
                DColor background, DColor bwText, DColor bwBackground, DColor shadow, Bool32 withShadow) {
  if (!rect) return;
  if (withShadow) {
    Rect moved = *rect;
    DOffsetRect(&moved, 1, 1);
    TBox(&moved, mode, bytes, length, font, shadow, background, bwText, bwBackground);
  }
  TBox(rect, mode, bytes, length, font, text, background, bwText, bwBackground);
}
