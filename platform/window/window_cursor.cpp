// Cursors: a table of generation slots (platform/generation_slots.h) of
// cursor records, each an image with its hot spot and whether it is one of
// the shared built-in cursors. One lock guards the table, the count of made
// cursors and the cursor shown; it is never held while the display is told
// or a window procedure runs, and never together with the window lock.
//
// The built-in cursors are made from their pictures with the table, on its
// first use (which may come from a static initialiser of the engine), and
// live as long as the process: a shared handle stays valid for everyone who
// loaded it. A cursor that CreateCursor made is the caller's, counted until
// DestroyCursor; its slot's next occupant gets a new generation, so the old
// handle is refused from then on.
//
// The shown cursor is the handle SetCursor last accepted. It is not cleared
// when that cursor is destroyed: the display keeps the image it read, and
// the next SetCursor answers the old handle as the previous one, as it was
// given.
#include <new>

#include "platform/generation_slots.h"
#include "platform/window/cursor.h"
#include "platform/window/desktop.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace cursor_detail {
namespace {
constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// The ARGB image shows an inverting pixel as opaque black (see cursor.h).
constexpr uint32_t kInverted = kBlack;

struct CursorRecord {
  CursorImage image;
  bool shared = false;  // a built-in cursor: never destroyed
};

struct CursorSlot {
  std::atomic<uint32_t> handle{0};  // 0 when free
  uint32_t generation = 0;          // of the handle last given out
  CursorRecord *cursor = nullptr;
};

struct BuiltInCursorEntry {
  uintptr_t id;
  HCURSOR handle;
};

struct CursorTable {
  std::mutex lock;
  GenerationSlots<CursorSlot> slots;
  int made = 0;  // made by CreateCursor, not destroyed
  HCURSOR shown = 0;
  std::vector<BuiltInCursorEntry> builtIn;
};

// Under the table's lock: the cursor of a live handle, or null.
CursorRecord *FindCursor(CursorTable &t, HCURSOR handle) {
  if (handle != uintptr_t(uint32_t(handle))) return nullptr;
  CursorSlot *slot = t.slots.Live(uint32_t(handle));
  return slot ? slot->cursor : nullptr;
}

// Under the table's lock: enters the cursor and answers its handle; 0 (the
// cursor freed) when no slot is left.
HCURSOR AddCursor(CursorTable &t, std::unique_ptr<CursorRecord> cursor) {
  const uint32_t index = t.slots.Take();
  if (index == 0) return 0;
  CursorSlot &slot = *t.slots.At(index);
  const uint32_t handle = t.slots.NextHandle(index);
  slot.cursor = cursor.release();
  slot.handle.store(handle, std::memory_order_release);
  return handle;
}

// The image a built-in picture draws: rows after line breaks, all of one
// length, of the three symbols. False for a malformed picture, which then
// gives no cursor.
bool ImageOfPicture(const window_detail::CursorShape &shape, CursorImage *out) {
  std::vector<uint32_t> pixels;
  int32_t width = -1, height = 0;
  const char *p = shape.picture;
  while (*p == '\n') {
    const char *row = ++p;
    while (*p && *p != '\n') ++p;
    const int32_t length = int32_t(p - row);
    if (length == 0 && !*p) break;  // the line break that ends the picture
    if (width >= 0 && length != width) return false;
    width = length;
    for (const char *c = row; c != p; ++c) {
      switch (*c) {
        case '.': pixels.push_back(kTransparent); break;
        case '#': pixels.push_back(kBlack); break;
        case 'o': pixels.push_back(kWhite); break;
        default: return false;
      }
    }
    ++height;
  }
  if (*p || width <= 0 || height == 0 || shape.hotSpot.x < 0 || shape.hotSpot.x >= width || shape.hotSpot.y < 0 ||
      shape.hotSpot.y >= height)
    return false;
  out->width = width;
  out->height = height;
  out->hotSpot = shape.hotSpot;
  out->inverts.assign(pixels.size(), 0);
  out->pixels = std::move(pixels);
  return true;
}

// A built-in cursor that cannot be made (no memory) is left out: loading
// it answers 0.
CursorTable *MakeCursorTable() {
  CursorTable *t = new CursorTable;
  int count = 0;
  const window_detail::CursorShape *shapes = window_detail::BuiltInCursorShapes(&count);
  std::lock_guard<std::mutex> hold(t->lock);
  try {
    t->builtIn.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<CursorRecord> cursor(new CursorRecord);
      cursor->shared = true;
      if (!ImageOfPicture(shapes[i], &cursor->image)) continue;
      if (const HCURSOR handle = AddCursor(*t, std::move(cursor)))
        t->builtIn.push_back(BuiltInCursorEntry{shapes[i].id, handle});
    }
  } catch (const std::bad_alloc &) {
  }
  return t;
}

// Never destroyed: the built-in cursors outlive every static destructor
// that may still show or destroy a cursor.
CursorTable &TheCursorTable() {
  static CursorTable *table = MakeCursorTable();
  return *table;
}

bool IsCursorButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: return true;
    default: return false;
  }
}

// The cursor of the window's class; 0 for none or a stale window.
HCURSOR ClassCursorOf(HWND window) {
  std::lock_guard<std::mutex> hold(window_detail::WindowLock());
  const window_detail::Window *w = window_detail::FindWindow(window);
  return w && w->windowClass ? w->windowClass->cursor : 0;
}

// Makes the cursor the shown one and tells the display; false, changing
// nothing, for a handle that names no cursor.
bool ShowCursorHandle(HCURSOR cursor, HCURSOR *previous) {
  CursorTable &t = TheCursorTable();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    if (cursor && !FindCursor(t, cursor)) return false;
    *previous = t.shown;
    t.shown = cursor;
  }
  if (Display *display = DesktopDisplay()) display->SetCursor(cursor);
  return true;
}

// The built-in cursor of the id; every id the default procedure asks for
// has one unless its picture is malformed.
HCURSOR BuiltInCursor(uintptr_t id) { return LoadCursor(nullptr, id); }

HCURSOR FrameCursor(int hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return BuiltInCursor(IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return BuiltInCursor(IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return BuiltInCursor(IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return BuiltInCursor(IDC_SIZENESW);
    default: return BuiltInCursor(IDC_ARROW);
  }
}
}  // namespace
}  // namespace cursor_detail

namespace window_detail {
HCURSOR AddMadeCursor(CursorImage image) {
  using namespace cursor_detail;
  if (image.width < 1 || image.width > kMaxCursorSide || image.height < 1 || image.height > kMaxCursorSide)
    return 0;
  const size_t count = size_t(image.width) * size_t(image.height);
  if (image.pixels.size() != count) return 0;
  std::unique_ptr<CursorRecord> cursor(new (std::nothrow) CursorRecord);
  if (!cursor) return 0;
  try {
    image.inverts.resize(count, 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  cursor->image = std::move(image);
  CursorTable &t = TheCursorTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const HCURSOR handle = AddCursor(t, std::move(cursor));
  if (handle) ++t.made;
  return handle;
}

int CursorCount() {
  cursor_detail::CursorTable &t = cursor_detail::TheCursorTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.made;
}

LRESULT DefaultSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return 0;
  // A container decides first what its children show.
  if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) {
    const HWND parent = GetParent(window);
    if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return 1;
  }
  // Asked about a window inside it, a window leaves the choice to that one.
  if (HWND(wParam) != window) return 0;
  const int hit = int16_t(uint32_t(lParam) & 0xFFFF);
  HCURSOR cursor;
  if (hit == HTCLIENT) {
    cursor = cursor_detail::ClassCursorOf(window);
    if (!cursor) return 0;
  } else {
    if (hit == HTERROR && cursor_detail::IsCursorButtonPress(UINT(uint32_t(lParam) >> 16))) MessageBeep(0);
    cursor = cursor_detail::FrameCursor(hit);
  }
  HCURSOR previous;
  return cursor_detail::ShowCursorHandle(cursor, &previous) ? 1 : 0;
}
}  // namespace window_detail

HCURSOR LoadCursor(void *instance, uintptr_t name) {
  using namespace cursor_detail;
  if (instance) return 0;
  CursorTable &t = TheCursorTable();
  std::lock_guard<std::mutex> hold(t.lock);
  for (const BuiltInCursorEntry &b : t.builtIn)
    if (b.id == name) return b.handle;
  return 0;
}

HCURSOR CreateCursor(void *, int hotX, int hotY, int width, int height, const void *andPlane, const void *xorPlane) {
  using namespace cursor_detail;
  if (!andPlane || !xorPlane) return 0;
  if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide) return 0;
  if (hotX < 0 || hotX >= width || hotY < 0 || hotY >= height) return 0;
  std::unique_ptr<CursorRecord> cursor(new (std::nothrow) CursorRecord);
  if (!cursor) return 0;
  try {
    cursor->image.pixels.resize(size_t(width) * size_t(height));
    cursor->image.inverts.resize(size_t(width) * size_t(height));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  cursor->image.width = width;
  cursor->image.height = height;
  cursor->image.hotSpot = POINT{hotX, hotY};
  const size_t rowBytes = size_t(width + 15) / 16 * 2;
  const auto *andBits = static_cast<const uint8_t *>(andPlane);
  const auto *xorBits = static_cast<const uint8_t *>(xorPlane);
  for (int y = 0; y < height; ++y) {
    uint32_t *row = cursor->image.pixels.data() + size_t(y) * size_t(width);
    uint8_t *inverts = cursor->image.inverts.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const size_t at = size_t(y) * rowBytes + size_t(x) / 8;
      const uint8_t bit = uint8_t(0x80u >> (x % 8));
      const bool andSet = andBits[at] & bit, xorSet = xorBits[at] & bit;
      row[x] = andSet ? (xorSet ? kInverted : kTransparent) : (xorSet ? kWhite : kBlack);
      inverts[x] = andSet && xorSet;
    }
  }
  return window_detail::AddMadeCursor(std::move(cursor->image));
}

HCURSOR CopyCursorWithHotSpot(HCURSOR handle, int hotX, int hotY) {
  CursorImage image;
  if (!GetCursorImage(handle, &image)) return 0;
  if (hotX < 0 || hotX >= image.width || hotY < 0 || hotY >= image.height) return 0;
  image.hotSpot = POINT{hotX, hotY};
  return window_detail::AddMadeCursor(std::move(image));
}

bool DestroyCursor(HCURSOR handle) {
  using namespace cursor_detail;
  CursorTable &t = TheCursorTable();
  std::unique_ptr<CursorRecord> gone;
  {
    std::lock_guard<std::mutex> hold(t.lock);
    CursorRecord *cursor = FindCursor(t, handle);
    if (!cursor) return false;
    if (cursor->shared) return true;
    CursorSlot &slot = *t.slots.Live(uint32_t(handle));
    slot.handle.store(0, std::memory_order_release);
    slot.cursor = nullptr;
    t.slots.Give(uint32_t(handle));
    --t.made;
    gone.reset(cursor);
  }
  return true;
}

bool GetCursorImage(HCURSOR handle, CursorImage *out) {
  using namespace cursor_detail;
  if (!out) return false;
  CursorTable &t = TheCursorTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const CursorRecord *cursor = FindCursor(t, handle);
  if (!cursor) return false;
  try {
    CursorImage copy = cursor->image;
    *out = std::move(copy);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

uintptr_t SetCursor(uintptr_t cursor) {
  HCURSOR previous = 0;
  return cursor_detail::ShowCursorHandle(cursor, &previous) ? previous : 0;
}
}  // namespace platform
