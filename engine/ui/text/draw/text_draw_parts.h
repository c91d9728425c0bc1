// Pieces the text drawing files share: the bytes a piece of text shows,
// painting a box in a colour and the quarter turn of a rect between the
// text's and the port's orientation.
// Internal to the text drawing of this folder.
#pragma once

#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/text_chars.h"
#include "zr/text_record.h"

namespace textdraw {

// The bytes a piece of text shows: the display form under password or hex
// display, blanks for tabs and NULs in single-byte text, else the bytes
// themselves (also when a copy cannot be had). Single-byte text without
// tabs and NULs is shown from its own bytes, without a copy.
class ShownText {
 public:
  ShownText(uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, bool unicode)
      : bytes_(bytes), length_(length) {
    if (mode & (kTextModePassword | kTextModeHex)) {
      int32 shown = length;
      copy_ = TXDisplayStr(mode, bytes, &shown, font);
      if (copy_) length_ = shown;
    } else if (!unicode && TXHasTabsOrNuls(bytes, length)) {
      copy_ = TXTabsToSpaces(bytes, length);
    }
    if (copy_) bytes_ = copy_;
  }
  ~ShownText() {
    if (copy_) DSDisposePtr(copy_);
  }
  ShownText(const ShownText &) = delete;
  ShownText &operator=(const ShownText &) = delete;
  const uInt8 *bytes() const { return bytes_; }
  int32 length() const { return length_; }

 private:
  const uInt8 *bytes_;
  int32 length_;
  UPtr copy_ = nullptr;
};

// Paints the rect in the colour (bwColour on black-and-white ports) with
// the normal pen; nothing for a transparent colour or an empty rect. The
// caller's pen is kept.
inline void PaintBox(const Rect &rect, DColor colour, DColor bwColour) {
  if (colour == kDTransparent || DEmptyRect(&rect)) return;
  SavedPen pen;
  DSaveCurPen(&pen);
  DSelectNormPen(colour, bwColour);
  DPaintRect(&rect);
  DRestoreCurPen(&pen);
}

// The rect turned a quarter about its centre.
inline Rect Turned(Rect rect) {
  RotateRect90(&rect);
  return rect;
}

// Paints the view below the last line, from v down, in the background (a
// transparent active text in white or black against its typing colour);
// nothing when the lines reach the view's bottom or for a transparent
// inactive text.
void PaintBelowLines(TextRecHandle record, const Rect &view, int32 v);

}  // namespace textdraw
