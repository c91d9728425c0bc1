// The engine's cursors as X cursors: the built-in shapes as the server's
// font cursors, any other as an ARGB image (Xcursor) made from the
// cursor's picture.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>

namespace platform {
struct CursorImage;
}

namespace platform::x11 {
class CursorShapes {
 public:
  explicit CursorShapes(::Display *display) : display_(display) {}
  ~CursorShapes();
  CursorShapes(const CursorShapes &) = delete;
  CursorShapes &operator=(const CursorShapes &) = delete;

  // Shows the engine's cursor in the window and answers the X cursor: for
  // 0 a transparent one (the pointer is hidden), for a cursor of no
  // picture None (the parent's). A made cursor lives until the next one
  // is shown.
  ::Cursor Show(::Window window, uintptr_t cursor);

 private:
  ::Cursor FontCursorFor(uintptr_t cursor);
  ::Cursor FromImage(const CursorImage &picture);
  ::Display *const display_;
  std::map<unsigned, ::Cursor> fontCursors_;  // by font glyph
  ::Cursor made_ = 0;                         // the last ARGB cursor
  ::Cursor blank_ = 0;
};
}  // namespace platform::x11
