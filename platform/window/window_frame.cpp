// Window frames: their widths by style, where the caption and its boxes
// lie, what a point on them hits, and how they are drawn, titles too.
#include "platform/font_internal.h"
#include "platform/system/system_look.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
using gdi_detail::Region;

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the test compares with the whole
// mask: a style with just one of them has no caption.
bool HasCaption(uint32_t style) { return (style & WS_CAPTION) == WS_CAPTION; }

int32_t WidthOf(const RECT &r) { return r.right - r.left; }

// The right and bottom edges are outside, so neighbouring rects do not share a point and an empty
// rect holds none. HitTestFrame needs the latter for the absent parts of a Layout.
bool Inside(const RECT &r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The caption and its parts, in the window's own coordinates; an absent
// part is an empty rect.
struct Layout {
  RECT caption{}, sysMenu{}, close{}, maximize{}, minimize{};
};

// Both HitTestFrame and DrawFrame take their places from here, so what is drawn and what is hit
// stay in agreement.
Layout LayoutOf(const Window &w) {
  Layout l;
  if (!HasCaption(w.style)) return l;
  const int side = w.frame.left, height = SystemLookGet().captionHeight;
  const int width = WidthOf(w.rect);
  l.caption = RECT{side, side, width - side, side + height};
  if (!(w.style & WS_SYSMENU)) return l;
  // As wide as the caption is high, but cut at the caption's right end in a narrow window.
  l.sysMenu = RECT{side, side, std::min(side + height, width - side), side + height};
  // Square boxes two pixels inside the caption, two pixels apart.
  const int box = std::max(0, height - 4);
  // Boxes are placed from the right edge inward. With a width of 200, a side of 4 and a caption
  // height of 20, box is 16 and right starts at 194: close spans 178 to 194, maximize 160 to 176,
  // minimize 142 to 158.
  int right = width - side - 2;
  const auto next = [&](RECT *place) {
    *place = RECT{right - box, side + 2, right, side + 2 + box};
    right -= box + 2;
  };
  next(&l.close);
  // An absent maximize box does not move right, so the minimize box then takes its place instead
  // of leaving a gap.
  if (w.style & WS_MAXIMIZEBOX) next(&l.maximize);
  if (w.style & WS_MINIMIZEBOX) next(&l.minimize);
  return l;
}

// Where the title goes: two pixels in from the system menu's place (or the
// caption's left), up to two pixels before the first box.
RECT TitleArea(const Layout &l) {
  RECT area = l.caption;
  area.left = (l.sysMenu.left < l.sysMenu.right ? l.sysMenu.right : l.caption.left) + 2;
  // Tried from the leftmost place to the rightmost, so the first box present is the one that
  // bounds the title.
  for (const RECT *box : {&l.minimize, &l.maximize, &l.close})
    if (box->left < box->right) {
      area.right = box->left - 2;
      break;
    }
  return area;
}

// A command that is not in the menu counts as grayed, so a window whose menu lacks SC_CLOSE gets a
// gray close glyph.
UINT MenuState(const Window &w, UINT command) {
  for (const auto &[item, state] : w.systemMenu)
    if (item == command) return state;
  return MF_GRAYED;
}

// Paints a box of the window's own coordinates through the clip.
class FramePainter {
 public:
  // The clip is in surface coordinates, while the rects given to the methods are in the window's;
  // origin is the window's top-left corner on the surface. The surface is held by reference and
  // must outlive the painter.
  FramePainter(gdi_detail::Surface &surface, POINT origin, Region clip)
      : surface_(surface), origin_(origin), clip_(std::move(clip)) {}
  void Fill(const RECT &r, uint32_t pixel) {
    // Lets callers pass absent parts of a Layout unchecked.
    if (r.left >= r.right || r.top >= r.bottom) return;
    Region part(RECT{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y});
    part.Intersect(clip_);
    int count = 0;
    // The clip can cut the rect into several boxes, and pixman_fill knows no clip, so each box is
    // filled by itself.
    const pixman_box32_t *boxes = part.Boxes(&count);
    for (int i = 0; i < count; ++i) {
      const pixman_box32_t &b = boxes[i];
      pixman_fill(surface_.pixels, surface_.stride, 32, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1, pixel);
    }
    if (count > 0) surface_.NoteDrawn(*part.Extents());
  }
  void Dot(int x, int y, uint32_t pixel) { Fill(RECT{x, y, x + 1, y + 1}, pixel); }
  // Text from the left of the rect, centred in its height, cut off at its
  // right.
  void Title(const RECT &r, const std::string &title, uint32_t pixel) {
    const RECT placed{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y};
    font_detail::PaintCaptionText(surface_, clip_, placed, title, pixel);
  }
  // A one-pixel outline just inside the rect.
  void Outline(const RECT &r, uint32_t pixel) {
    Fill(RECT{r.left, r.top, r.right, r.top + 1}, pixel);
    Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, pixel);
    Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, pixel);
    Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, pixel);
  }

 private:
  gdi_detail::Surface &surface_;
  POINT origin_;
  Region clip_;
};

enum class Glyph { kClose, kMaximize, kMinimize };

// A caption box: the face with a shadow outline, its glyph a quarter of
// the box in from each side.
void DrawBox(FramePainter &paint, const RECT &r, Glyph glyph, uint32_t ink) {
  if (r.left >= r.right) return;
  const SystemLook &look = SystemLookGet();
  paint.Fill(r, look.colors[kSysColorButtonFace]);
  paint.Outline(r, look.colors[kSysColorButtonShadow]);
  // A box of 16 has an inset of 4, which leaves an 8 by 8 glyph.
  const int side = WidthOf(r), inset = side / 4;
  const int x0 = r.left + inset, y0 = r.top + inset, x1 = r.right - inset, y1 = r.bottom - inset;
  switch (glyph) {
    case Glyph::kClose:
      // Draws both diagonals at once, a row at a time. x1 is exclusive, so the second one starts
      // at x1 - 1.
      for (int i = 0; i < x1 - x0; ++i) {
        paint.Dot(x0 + i, y0 + i, ink);
        paint.Dot(x1 - 1 - i, y0 + i, ink);
      }
      return;
    case Glyph::kMaximize: paint.Outline(RECT{x0, y0, x1, y1}, ink); return;
    case Glyph::kMinimize: paint.Fill(RECT{x0, y1 - 1, x1, y1}, ink); return;
  }
}
}  // namespace

RECT FrameWidths(uint32_t style, uint32_t exStyle) {
  const SystemLook &look = SystemLookGet();
  // The wider frame wins over the plain border. WS_CAPTION contains WS_DLGFRAME, so a window with
  // a caption gets frameWidth.
  int side = 0;
  if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME))
    side = look.frameWidth;
  else if (style & WS_BORDER)
    side = look.borderWidth;
  const int caption = HasCaption(style) ? look.captionHeight : 0;
  return RECT{side, side + caption, side, side};
}

std::vector<std::pair<UINT, UINT>> DefaultSystemMenu() {
  return {{UINT(SC_RESTORE), MF_ENABLED},  {UINT(SC_MOVE), MF_ENABLED},     {UINT(SC_SIZE), MF_ENABLED},
          {UINT(SC_MINIMIZE), MF_ENABLED}, {UINT(SC_MAXIMIZE), MF_ENABLED}, {UINT(SC_CLOSE), MF_ENABLED}};
}

int HitTestFrame(const Window &w, POINT at) {
  const RECT whole{0, 0, WidthOf(w.rect), w.rect.bottom - w.rect.top};
  if (!Inside(whole, at)) return HTNOWHERE;
  const RECT client = ClientBox(w);
  if (Inside(RECT{client.left + w.frame.left, client.top + w.frame.top, client.right + w.frame.left,
                  client.bottom + w.frame.top},
             at))
    return HTCLIENT;
  const Layout l = LayoutOf(w);
  // The boxes and the system menu lie inside the caption, so they must be asked before it, or it
  // would claim their points.
  if (Inside(l.close, at)) return HTCLOSE;
  if (Inside(l.maximize, at)) return HTMAXBUTTON;
  if (Inside(l.minimize, at)) return HTMINBUTTON;
  if (Inside(l.sysMenu, at)) return HTSYSMENU;
  if (Inside(l.caption, at)) return HTCAPTION;
  if (!(w.style & WS_THICKFRAME)) return HTBORDER;
  // Corners reach twice the frame's width along each edge, to be easier to grab. With a side of 4,
  // both (6, 2) and (2, 6) answer HTTOPLEFT, while (8, 2) answers HTTOP in a wide window.
  const int side = w.frame.left, corner = 2 * side;
  if (at.y < side || at.y >= whole.bottom - side) {
    const bool top = at.y < side;
    if (at.x < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
    if (at.x >= whole.right - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
    return top ? HTTOP : HTBOTTOM;
  }
  // The client area and the caption have claimed the middle by now, so a point not on the left
  // side is taken as on the right.
  const bool left = at.x < side;
  if (at.y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
  if (at.y >= whole.bottom - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
  return left ? HTLEFT : HTRIGHT;
}

void DrawFrame(Window &w) {
  if (w.frame.left == 0 && w.frame.top == 0) return;
  if (!IsShown(w)) return;
  const std::shared_ptr<gdi_detail::Surface> surface = TopLevelOf(w).surface;
  if (!surface) return;
  const POINT client = OffsetInTop(w);
  const POINT origin{client.x - w.frame.left, client.y - w.frame.top};
  const RECT whole{0, 0, WidthOf(w.rect), w.rect.bottom - w.rect.top};
  Region clip(RECT{origin.x, origin.y, origin.x + whole.right, origin.y + whole.bottom});
  if (w.parent) {
    const Window &parent = *FindWindow(w.parent);
    // The parent's visible region comes in its client coordinates and must be moved to surface
    // coordinates before it can limit the clip. Without this limit a child's frame could paint
    // outside its parent.
    Region inParent = VisibleRegion(parent);
    const POINT parentOrigin = OffsetInTop(parent);
    inParent.Offset(parentOrigin.x, parentOrigin.y);
    clip.Intersect(inParent);
  }
  // The frame only: never the client area.
  const RECT box = ClientBox(w);
  clip.Subtract(Region(RECT{client.x, client.y, client.x + box.right, client.y + box.bottom}));
  FramePainter paint(*surface, origin, std::move(clip));
  const SystemLook &look = SystemLookGet();
  // Painted back to front: the face covers the whole frame, and the outline, caption, boxes and
  // title go over it, so the order matters.
  paint.Fill(whole, look.colors[kSysColorButtonFace]);
  paint.Outline(whole, look.colors[kSysColorWindowFrame]);
  const Layout l = LayoutOf(w);
  paint.Fill(l.caption, look.colors[w.frameActive ? kSysColorActiveCaption : kSysColorInactiveCaption]);
  const uint32_t ink = look.colors[kSysColorButtonText];
  const bool closes = !(MenuState(w, UINT(SC_CLOSE)) & (MF_GRAYED | MF_DISABLED));
  DrawBox(paint, l.close, Glyph::kClose, closes ? ink : look.colors[kSysColorGrayText]);
  DrawBox(paint, l.maximize, Glyph::kMaximize, ink);
  DrawBox(paint, l.minimize, Glyph::kMinimize, ink);
  paint.Title(TitleArea(l), w.text,
              look.colors[w.frameActive ? kSysColorCaptionText : kSysColorInactiveCaptionText]);
}
LRESULT HitTestAt(HWND window, POINT screen) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return HTNOWHERE;
  const POINT client = ClientOrigin(*w);
  // Taking off the client origin gives client coordinates; adding the frame's left and top gives
  // the window's own. With the client origin at (104, 124) and a frame of 4 and 24, screen point
  // (110, 105) becomes (10, 5).
  return HitTestFrame(*w, POINT{screen.x - client.x + w->frame.left, screen.y - client.y + w->frame.top});
}

void SetFrameActive(HWND window, bool active) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w || w->frameActive == active) return;
  // Set before drawing, since DrawFrame picks its colours by it. A hidden window keeps the new
  // state, though nothing is drawn now.
  w->frameActive = active;
  DrawFrame(*w);
}
}  // namespace window_detail

using namespace window_detail;

// Grows a client rect to the window rect around it; a null rect or a menu fails and changes
// nothing. With sides of 4 and a caption of 20, {0, 0, 100, 50} becomes {-4, -24, 104, 54}.
bool AdjustWindowRectEx(RECT *rect, uint32_t style, bool menu, uint32_t exStyle) {
  if (!rect || menu) return false;
  const RECT frame = FrameWidths(style, exStyle);
  *rect = RECT{rect->left - frame.left, rect->top - frame.top, rect->right + frame.right, rect->bottom + frame.bottom};
  return true;
}
}  // namespace platform
