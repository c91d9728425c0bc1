/*
 * Finds an X cursor for an engine cursor handle and sets it on a window. Show tries the font
 * glyphs first and then the cursor's picture, and uses a blank image for handle 0. Font cursors
 * and the blank one are made once and kept until destruction, while at most one picture cursor is
 * held, so the display connection must outlive the object.
 */
#include "platform/display/x11/x11_cursors.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include "platform/window/cursor.h"

namespace platform::x11 {
namespace {
struct FontShape {
  uintptr_t id;
  unsigned glyph;
};

// The built-in cursors and the glyphs of the X cursor font that show them.
constexpr FontShape kFontShapes[] = {
    {IDC_ARROW, XC_left_ptr},
    {IDC_IBEAM, XC_xterm},
    {IDC_WAIT, XC_watch},
    {IDC_CROSS, XC_crosshair},
    {IDC_SIZENWSE, XC_bottom_right_corner},
    {IDC_SIZENESW, XC_bottom_left_corner},
    {IDC_SIZEWE, XC_sb_h_double_arrow},
    {IDC_SIZENS, XC_sb_v_double_arrow},
    {IDC_SIZEALL, XC_fleur},
};
}  // namespace

CursorShapes::~CursorShapes() {
  for (const auto &entry : fontCursors_) XFreeCursor(display_, entry.second);
  if (made_) XFreeCursor(display_, made_);
  if (blank_) XFreeCursor(display_, blank_);
}

::Cursor CursorShapes::FontCursorFor(uintptr_t cursor) {
  for (const FontShape &shape : kFontShapes) {
    // Handles are compared, not ids: the built-in cursor is loaded by its id to learn which handle
    // the engine uses for it.
    if (LoadCursor(nullptr, shape.id) != cursor) continue;
    auto found = fontCursors_.find(shape.glyph);
    if (found != fontCursors_.end()) return found->second;
    const ::Cursor made = XCreateFontCursor(display_, shape.glyph);
    // A failure is not stored, so the next call tries again.
    if (made) fontCursors_[shape.glyph] = made;
    return made;
  }
  return 0;
}

::Cursor CursorShapes::FromImage(const CursorImage &picture) {
  XcursorImage *image = XcursorImageCreate(picture.width, picture.height);
  if (!image) return 0;
  image->xhot = XcursorDim(picture.hotSpot.x);
  image->yhot = XcursorDim(picture.hotSpot.y);
  // Both are premultiplied 0xAARRGGBB.
  for (size_t i = 0; i < picture.pixels.size(); ++i) image->pixels[i] = picture.pixels[i];
  const ::Cursor made = XcursorImageLoadCursor(display_, image);
  XcursorImageDestroy(image);
  return made;
}

::Cursor CursorShapes::Show(::Window window, uintptr_t cursor) {
  ::Cursor shown = 0;
  bool made = false;
  CursorImage picture;
  if (!cursor) {
    // No cursor: the pointer is hidden, shown as one transparent pixel.
    if (!blank_) {
      picture.width = picture.height = 1;
      picture.pixels.assign(1, 0);
      blank_ = FromImage(picture);
    }
    shown = blank_;
  } else if (!(shown = FontCursorFor(cursor)) && GetCursorImage(cursor, &picture)) {
    shown = FromImage(picture);
    made = shown != 0;
  }
  // Must come before the old cursor is freed. Going from a picture cursor to the arrow defines the
  // arrow, frees the picture cursor and leaves made_ at 0, since the arrow belongs to
  // fontCursors_.
  XDefineCursor(display_, window, shown);
  // The last made cursor is no longer shown.
  if (made_ && made_ != shown) XFreeCursor(display_, made_);
  made_ = made ? shown : 0;
  return shown;
}
}  // namespace platform::x11
