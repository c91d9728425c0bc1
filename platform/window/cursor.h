// Cursors: the pointer's shapes, as the window code loads, makes, shows
// and destroys them.
//
// A cursor is an image of 32-bit pixels, 0xAARRGGBB with premultiplied
// alpha (transparent is 0), and a hot spot: the pixel that lies on the
// pointer's position. It is named by a handle of a slot and a generation,
// so a destroyed cursor's handle is refused, never followed. Any thread may
// make, read and destroy cursors.
//
// The built-in cursors are shared: LoadCursor answers the same handle for
// an id every time, DestroyCursor leaves them alone, and they are not
// counted as cursors the caller holds. Cursors that CreateCursor made are
// the caller's until DestroyCursor; GetWindowObjectCounts().cursors counts
// them, for leak checks.
//
// SetCursor (platform/window/window.h) shows a cursor on the desktop's
// display; a display reads the image and hot spot with GetCursorImage when
// it is told. Destroying the cursor that is shown is allowed: the display
// keeps what it read until it is told of another.
//
// The default window procedure answers WM_SETCURSOR (platform/window/
// window.h) for the window the pointer is over (wParam): a child window
// first asks its parent, and stops there when the parent answers nonzero;
// a window asked about another window (a child's question passed up)
// answers 0 and sets nothing. Otherwise, by the HT code in the low word of
// lParam:
//   HTCLIENT            the class cursor (WNDCLASSEX hCursor), answering 1;
//                       without one it sets nothing and answers 0
//   HTLEFT, HTRIGHT     IDC_SIZEWE
//   HTTOP, HTBOTTOM     IDC_SIZENS
//   HTTOPLEFT, HTBOTTOMRIGHT   IDC_SIZENWSE
//   HTTOPRIGHT, HTBOTTOMLEFT   IDC_SIZENESW
//   HTERROR             IDC_ARROW; when the high word of lParam is a button
//                       press (WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN
//                       or their WM_NC forms), it first rings the bell
//                       (MessageBeep(0)): the press reached a window that
//                       takes no input
//   any other code      IDC_ARROW
// answering 1 for each cursor it set.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace platform {
using HCURSOR = uintptr_t;  // 0: none

// The ids of the built-in cursors.
constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_CROSS = 32515;
constexpr uintptr_t IDC_SIZENWSE = 32642;  // the diagonal from top left to bottom right
constexpr uintptr_t IDC_SIZENESW = 32643;  // the diagonal from top right to bottom left
constexpr uintptr_t IDC_SIZEWE = 32644;
constexpr uintptr_t IDC_SIZENS = 32645;
constexpr uintptr_t IDC_SIZEALL = 32646;

// With no instance, the shared built-in cursor of an IDC_ id. Modules hold
// no cursors here, so an instance, or any other name, answers 0.
HCURSOR LoadCursor(void *instance, uintptr_t name);

// Limits of a made cursor's width and height.
constexpr int kMaxCursorSide = 256;

// Makes a cursor of width x height pixels (1 to kMaxCursorSide each) from
// two one-bit planes of the same layout: rows top first, each row
// (width + 15) / 16 * 2 bytes (padded to 16 bits; the padding is not
// read), the high bit of a byte its leftmost pixel. Each pixel takes its
// AND and XOR bits:
//   AND 1, XOR 0: transparent
//   AND 0, XOR 0: black
//   AND 0, XOR 1: white
//   AND 1, XOR 1: what lies below, inverted. An image cannot invert what it
//                 is shown over, so these pixels are shown opaque black:
//                 the colour an inversion gives over the light backgrounds
//                 windows mostly have.
// The hot spot must lie in the image. The instance is not used. 0 for a
// missing plane, a size out of range, a hot spot outside, or when no
// memory or handle is left.
HCURSOR CreateCursor(void *instance, int hotX, int hotY, int width, int height, const void *andPlane,
                     const void *xorPlane);

// Destroys a cursor CreateCursor made; true. A built-in cursor stays and
// true is answered; false for 0 or a handle that names no cursor.
bool DestroyCursor(HCURSOR cursor);

// A cursor's picture, as a display shows it.
struct CursorImage {
  int32_t width = 0, height = 0;
  POINT hotSpot{0, 0};
  std::vector<uint32_t> pixels;  // width * height, rows top first, 0xAARRGGBB premultiplied
  // width * height: 1 where the pixel inverts what lies below (its pixel
  // is then opaque black, see CreateCursor), else 0.
  std::vector<uint8_t> inverts;
};

// Loads a cursor from a cursor (".cur") or icon (".ico") file, named in
// the system's text. The file holds a directory of images; the one taken
// is the 32 x 32 entry of the most bits a pixel, else the first entry. An
// entry is a device-independent bitmap (1, 4, 8, 24 or 32 bits a pixel,
// with its one-bit AND mask; a 32-bit entry with any alpha uses its alpha
// instead) or a PNG stream. A cursor file's entry gives the hot spot, an
// icon's hot spot is its centre. The cursor is the caller's, as one
// CreateCursor made. *error (may be null) receives 0, 2 for a missing
// file, 5 for one that cannot be read, 13 for one that holds no usable
// cursor; 0 is then answered.
HCURSOR LoadCursorFromFile(const char *fileName, int *error);
// The same over the bytes of such a file (never read past size).
HCURSOR CreateCursorFromFileBytes(const uint8_t *bytes, size_t size, int *error);
// A new cursor of the same image with another hot spot, the caller's; 0
// for a handle that names no cursor or a hot spot outside the image.
HCURSOR CopyCursorWithHotSpot(HCURSOR cursor, int hotX, int hotY);

// Error numbers of the loaders above.
constexpr int kCursorErrMissing = 2;
constexpr int kCursorErrUnreadable = 5;
constexpr int kCursorErrBadData = 13;
// Copies the cursor's image; false, leaving *out as it was, for 0, a
// handle that names no cursor, a null out, or when no memory is left.
bool GetCursorImage(HCURSOR cursor, CursorImage *out);
}  // namespace platform
