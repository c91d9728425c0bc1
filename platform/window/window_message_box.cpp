// Message boxes drawn by the layer. A box is a window of the built-in
// dialog class, subclassed by the procedure below, whose state lives in
// its user-data long for as long as MessageBoxA waits for the answer.
//
// Layout, in units of u, the message font's line height: the icon (2u
// square) stands u from the top-left corner; the text, wrapped at 30u,
// starts u right of the icon (u from the left without one) and u from the
// top; the buttons, all as wide as the widest label plus 2u and at least
// 5u, u + 6 high and u/2 apart, are centred u below the taller of icon and
// text, with u below them; the box is u wider than the text or 2u wider
// than the row of buttons, whichever is wider. Everything is painted with
// pattern fills, so each pixel is the rule's.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/display_headless.h"
#include "platform/fonts.h"
#include "platform/gdi/gdi.h"
#include "platform/system/system_look.h"
#include "platform/window/desktop.h"
#include "platform/window/window.h"

namespace platform {
namespace {
// Loaded once at the start of each MessageBoxA call, so a change counts from the next box on. Null
// means that nothing answers in the user's place.
std::atomic<MessageBoxAnswerer> gBoxAnswerer{nullptr};

// BoxPlace sizes the frame from this style and MessageBoxA creates the window with it. The two
// must agree, or the client area would not come out at the size BoxLayOut worked out.
constexpr uint32_t kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kBoxMaxButtons = 3;

// The ids stand in the order the buttons are drawn, left to right, and the default button's index
// counts along them. Entries past count are zero and are not read.
struct BoxButtonSet {
  int ids[kBoxMaxButtons];
  int count;
};
// By the low four bits of the type.
constexpr BoxButtonSet kBoxButtonSets[] = {
    {{IDOK}, 1},        {{IDOK, IDCANCEL}, 2},    {{IDABORT, IDRETRY, IDIGNORE}, 3}, {{IDYES, IDNO, IDCANCEL}, 3},
    {{IDYES, IDNO}, 2}, {{IDRETRY, IDCANCEL}, 2},
};

// Layout measures these labels and painting draws them, so a changed label resizes its button by
// itself.
const char *BoxButtonLabel(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "";
  }
}

// The key that chooses a button (0: none); OK and Cancel have Return and
// Escape instead.
char BoxButtonMnemonic(int id) {
  switch (id) {
    case IDABORT: return 'a';
    case IDRETRY: return 'r';
    case IDIGNORE: return 'i';
    case IDYES: return 'y';
    case IDNO: return 'n';
    default: return 0;
  }
}

enum class BoxIcon { kNone, kStop, kExclamation, kInformation };

// The four bits are compared as one value, not tested as separate flags. A value that matches no
// case gives no icon, and the layout then leaves no room for one.
BoxIcon BoxIconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONSTOP: return BoxIcon::kStop;
    case MB_ICONEXCLAMATION: return BoxIcon::kExclamation;
    case MB_ICONINFORMATION: return BoxIcon::kInformation;
    default: return BoxIcon::kNone;
  }
}

// The rectangle is in client coordinates, with right and bottom exclusive, as BoxButtonAt tests
// it.
struct BoxButton {
  int id;
  RECT rect;
};

// Lives on MessageBoxA's stack, and the window holds only a pointer to it. That pointer has to be
// cleared before MessageBoxA returns, since messages can still reach the window while it is being
// destroyed.
struct BoxState {
  std::string caption, text;
  UINT type = 0;
  HFONT font = 0;
  int unit = 0;
  std::vector<std::string> lines;
  POINT textAt{0, 0};
  BoxIcon icon = BoxIcon::kNone;
  RECT iconRect{0, 0, 0, 0};
  std::vector<BoxButton> buttons;
  SIZE client{0, 0};
  // An index into buttons, not an id. It also fits the button set, because BoxLayOut adds the
  // buttons in the set's order.
  int focus = 0;
  int escapeId = 0;  // 0: Escape does nothing
  int pressed = 0;   // the button a click went down on
  // Zero while the box waits. Any other value ends the loop in MessageBoxA, which works because no
  // button's id is zero.
  int answer = 0;
};

// Turns 0xRRGGBB into a COLORREF, which keeps red in the low byte: 0xFF0000 becomes 0x0000FF.
COLORREF BoxColourRef(uint32_t rgb) { return RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

void BoxFill(HDC dc, int left, int top, int right, int bottom, uint32_t rgb) {
  // An empty or inverted rectangle draws nothing. PatBlt would take a negative width or height as
  // an extent in the other direction.
  if (right <= left || bottom <= top) return;
  const HBRUSH brush = CreateSolidBrush(BoxColourRef(rgb));
  // The old brush is kept so that it can be selected back before the new one is deleted; a brush
  // must not be deleted while a DC still holds it.
  const HGDIOBJ old = SelectObject(dc, brush);
  (void)PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
  (void)SelectObject(dc, old);
  (void)DeleteObject(brush);
}

// The one-pixel border lies wholly inside r, so a second frame inset by one pixel touches it
// without overlapping.
void BoxFrame(HDC dc, const RECT &r, uint32_t rgb) {
  BoxFill(dc, r.left, r.top, r.right, r.top + 1, rgb);
  BoxFill(dc, r.left, r.bottom - 1, r.right, r.bottom, rgb);
  BoxFill(dc, r.left, r.top, r.left + 1, r.bottom, rgb);
  BoxFill(dc, r.right - 1, r.top, r.right, r.bottom, rgb);
}

// Measures with whatever font the DC holds, so callers select the box's font first.
int BoxTextWidth(HDC dc, const std::string &text) {
  SIZE size{0, 0};
  (void)GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
  return size.cx;
}

// The line cut where it fits: after whole words, or inside a word too long
// for a line of its own.
void BoxWrapParagraph(HDC dc, const std::string &paragraph, int maxWidth, std::vector<std::string> *lines) {
  std::string line;
  size_t at = 0;
  // The test is <= so that a trailing space still yields its last, empty word, which keeps the
  // space on the line. When no space is left, at becomes size + 1 and the loop ends.
  while (at <= paragraph.size()) {
    size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    std::string word = paragraph.substr(at, end - at);
    at = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (BoxTextWidth(dc, joined) <= maxWidth) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines->push_back(line);
    line.clear();
    // Cuts a word too wide for one line. If four characters fit, a ten-character word gives two
    // pieces of four, and the remaining two start a line that later words may join.
    while (BoxTextWidth(dc, word) > maxWidth && word.size() > 1) {
      // Starting at one takes a character off the word in every round, even if that character
      // alone is wider than maxWidth; otherwise the loop would not end.
      size_t fits = 1;
      while (fits + 1 < word.size() && BoxTextWidth(dc, word.substr(0, fits + 1)) <= maxWidth) ++fits;
      lines->push_back(word.substr(0, fits));
      word.erase(0, fits);
    }
    line = word;
  }
  // Pushed even when empty, so a blank paragraph still takes up one line of height.
  lines->push_back(line);
}

// Splits at each newline and drops one carriage return before it, then wraps each part by itself.
// "a\r\n\r\nb" gives "a", "" and "b", and an empty text gives one empty line.
std::vector<std::string> BoxWrapText(HDC dc, const std::string &text, int maxWidth) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find('\n', at);
    std::string paragraph = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    BoxWrapParagraph(dc, paragraph, maxWidth, &lines);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

void BoxLayOut(HDC dc, const BoxButtonSet &set, BoxState *s) {
  TEXTMETRICA metrics{};
  (void)GetTextMetricsA(dc, &metrics);
  // Never below 1, so a failed metrics call cannot reduce the whole layout to zero.
  const int u = s->unit = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
  const int iconSide = s->icon == BoxIcon::kNone ? 0 : 2 * u;
  s->iconRect = RECT{u, u, u + iconSide, u + iconSide};
  s->lines = BoxWrapText(dc, s->text, 30 * u);
  int textWidth = 0;
  for (const std::string &line : s->lines) textWidth = std::max(textWidth, BoxTextWidth(dc, line));
  const int textHeight = int(s->lines.size()) * u;
  s->textAt = POINT{iconSide ? 2 * u + iconSide : u, u};

  int buttonWidth = 5 * u;
  for (int i = 0; i < set.count; ++i)
    buttonWidth = std::max(buttonWidth, BoxTextWidth(dc, BoxButtonLabel(set.ids[i])) + 2 * u);
  const int buttonHeight = u + 6, gap = u / 2;
  const int rowWidth = set.count * buttonWidth + (set.count - 1) * gap;
  const int buttonTop = u + std::max(iconSide, textHeight) + u;
  s->client = SIZE{std::max(s->textAt.x + textWidth + u, rowWidth + 2 * u), buttonTop + buttonHeight + u};
  int left = (s->client.cx - rowWidth) / 2;
  for (int i = 0; i < set.count; ++i, left += buttonWidth + gap)
    s->buttons.push_back(BoxButton{set.ids[i], RECT{left, buttonTop, left + buttonWidth, buttonTop + buttonHeight}});
}

// The shapes scale with the side, multiplying before dividing so that whole numbers lose little.
// With a side of 32, the exclamation bar runs from 6 to 19 and its dot from 22 to 25.
void BoxPaintIcon(HDC dc, const RECT &r, BoxIcon icon) {
  const int side = r.right - r.left, middle = r.left + side / 2;
  switch (icon) {
    case BoxIcon::kNone: return;
    case BoxIcon::kStop:
      BoxFill(dc, r.left, r.top, r.right, r.bottom, 0xFF0000);
      // Draws both diagonals of the cross pixel by pixel over the middle half of the square, the
      // second mirrored from the right edge.
      for (int i = side / 4; i < 3 * side / 4; ++i) {
        BoxFill(dc, r.left + i, r.top + i, r.left + i + 1, r.top + i + 1, 0xFFFFFF);
        BoxFill(dc, r.right - 1 - i, r.top + i, r.right - i, r.top + i + 1, 0xFFFFFF);
      }
      break;
    case BoxIcon::kExclamation:
      BoxFill(dc, r.left, r.top, r.right, r.bottom, 0xFFFF00);
      BoxFill(dc, middle - 1, r.top + side / 5, middle + 1, r.top + 3 * side / 5, 0x000000);
      BoxFill(dc, middle - 1, r.top + 7 * side / 10, middle + 1, r.top + 4 * side / 5, 0x000000);
      break;
    case BoxIcon::kInformation:
      BoxFill(dc, r.left, r.top, r.right, r.bottom, 0x0000FF);
      BoxFill(dc, middle - 1, r.top + side / 5, middle + 1, r.top + 3 * side / 10, 0xFFFFFF);
      BoxFill(dc, middle - 1, r.top + 2 * side / 5, middle + 1, r.top + 4 * side / 5, 0xFFFFFF);
      break;
  }
  BoxFrame(dc, r, 0x000000);
}

void BoxPaint(HWND box, const BoxState &s) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(box, &paint);
  if (!dc) return;
  const SystemLook &look = SystemLookGet();
  // Covers the whole client area first, so what was there before, such as the old focus frame,
  // needs no separate erasing.
  BoxFill(dc, 0, 0, s.client.cx, s.client.cy, look.colors[kSysColorButtonFace]);
  BoxPaintIcon(dc, s.iconRect, s.icon);
  const HGDIOBJ oldFont = SelectObject(dc, s.font);
  (void)SetBkMode(dc, TRANSPARENT);
  (void)SetTextColor(dc, BoxColourRef(look.colors[kSysColorButtonText]));
  for (size_t i = 0; i < s.lines.size(); ++i)
    (void)ExtTextOutA(dc, s.textAt.x, s.textAt.y + int(i) * s.unit, 0, nullptr, s.lines[i].data(),
                      uint32_t(s.lines[i].size()), nullptr);
  for (size_t i = 0; i < s.buttons.size(); ++i) {
    const RECT &r = s.buttons[i].rect;
    BoxFrame(dc, r, look.colors[kSysColorWindowFrame]);
    // The focused button gets a second frame just inside the first, which shows as a border two
    // pixels thick.
    if (int(i) == s.focus)
      BoxFrame(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, look.colors[kSysColorWindowFrame]);
    const std::string label = BoxButtonLabel(s.buttons[i].id);
    const int x = r.left + (r.right - r.left - BoxTextWidth(dc, label)) / 2;
    const int y = r.top + (r.bottom - r.top - s.unit) / 2;
    (void)ExtTextOutA(dc, x, y, 0, nullptr, label.data(), uint32_t(label.size()), nullptr);
  }
  (void)SelectObject(dc, oldFont);
  (void)EndPaint(box, &paint);
}

int BoxButtonAt(const BoxState &s, LPARAM lParam) {
  // Each half is a signed 16-bit number: 0xFFFF is -1, a point left of or above the client area,
  // and must not be read as 65535.
  const int x = int16_t(lParam & 0xFFFF), y = int16_t(uint32_t(lParam) >> 16);
  for (const BoxButton &b : s.buttons)
    if (x >= b.rect.left && x < b.rect.right && y >= b.rect.top && y < b.rect.bottom) return b.id;
  return 0;
}

// Return answers with the focused button, not always the default one. Where escapeId is 0, Escape
// stores 0 and the box goes on waiting.
void BoxOnKey(HWND box, BoxState *s, WPARAM key) {
  const int count = int(s->buttons.size());
  switch (key) {
    case VK_RETURN: s->answer = s->buttons[size_t(s->focus)].id; return;
    case VK_ESCAPE: s->answer = s->escapeId; return;
    case VK_TAB:
      // Going back is a step of count - 1 modulo count, which avoids a negative index: with three
      // buttons, Shift+Tab from 0 gives 2. GetKeyState is negative while the key is down, because
      // that is its top bit.
      s->focus = (s->focus + (GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1)) % count;
      (void)InvalidateRect(box, nullptr, false);
      return;
    default: return;
  }
}

void BoxOnCharacter(BoxState *s, WPARAM character) {
  // The mask keeps the value within 0 to 255, the range std::tolower accepts besides EOF. Lowering
  // the case lets Y and y both choose Yes.
  const char typed = char(std::tolower(int(character & 0xFF)));
  for (const BoxButton &b : s->buttons)
    if (BoxButtonMnemonic(b.id) && BoxButtonMnemonic(b.id) == typed) s->answer = b.id;
}

// The handlers only record an answer in the state; MessageBoxA's loop sees it once the dispatch
// returns, and destroys the window itself. For that reason WM_CLOSE is not passed on to the
// default procedure, which would destroy the box here.
LRESULT MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *s = reinterpret_cast<BoxState *>(GetWindowLongA(box, GWL_USERDATA));
  // Once MessageBoxA has cleared the pointer, as it does before destroying the window, messages
  // take the default handling.
  if (!s) return DefWindowProcA(box, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: BoxPaint(box, *s); return 0;
    case WM_KEYDOWN: BoxOnKey(box, s, wParam); return 0;
    case WM_CHAR: BoxOnCharacter(s, wParam); return 0;
    case WM_LBUTTONDOWN: s->pressed = BoxButtonAt(*s, lParam); return 0;
    case WM_LBUTTONUP:
      // A click counts only if it is released on the button it went down on, so dragging off a
      // button cancels it.
      if (s->pressed && BoxButtonAt(*s, lParam) == s->pressed) s->answer = s->pressed;
      s->pressed = 0;
      return 0;
    case WM_CLOSE: s->answer = s->escapeId; return 0;
    default: return DefWindowProcA(box, message, wParam, lParam);
  }
}

// Centred on the work area of the owner's monitor (the first monitor's
// without an owner).
RECT BoxPlace(HWND owner, const SIZE &client, uint32_t exStyle) {
  // Starts as the client area at the origin and grows outwards by the borders and caption, so left
  // and top may turn negative. Only its width and height are used.
  RECT frame{0, 0, client.cx, client.cy};
  (void)AdjustWindowRectEx(&frame, kBoxStyle, false, exStyle);
  MONITORINFO monitor{};
  (void)GetMonitorInfo(owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                             : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY),
                       &monitor);
  const RECT &work = monitor.rcWork;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The work area's own origin is added because a monitor need not start at 0: a box 206 wide on a
  // work area from 1920 to 3840 goes to 1920 + 857 = 2777.
  const int x = work.left + (work.right - work.left - width) / 2, y = work.top + (work.bottom - work.top - height) / 2;
  return RECT{x, y, x + width, y + height};
}

// The box as a line of standard error, answered with its default button.
int BoxAnswerOnStandardError(const BoxState &s, int defaultId) {
  std::fprintf(stderr, "%s: %s\n", s.caption.c_str(), s.text.c_str());
  return defaultId;
}

// True when there is no display at all or only a headless one, where nobody could press a button.
bool BoxNoScreen() {
  Display *display = DesktopDisplay();
  return !display || dynamic_cast<HeadlessDisplay *>(display) != nullptr;
}
}  // namespace

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { gBoxAnswerer.store(answerer); }

// Builds the state, measures it on a screen DC, disables the owners, shows the box and runs its
// own message loop until an answer is set. Returns the chosen button's id, or 0 for a button set
// it does not know.
int MessageBoxA(HWND owner, const char *text, const char *caption, UINT type) {
  const UINT setIndex = type & 0xF;
  if (setIndex >= std::size(kBoxButtonSets)) return 0;
  const BoxButtonSet &set = kBoxButtonSets[setIndex];
  // Clamped to the last button the set has: asking for the third button of OK and Cancel gives
  // index 1, Cancel.
  const int defaultIndex = std::min<int>((type >> 8) & 0xF, set.count - 1);
  const MessageBoxAnswerer answerer = gBoxAnswerer.load();
  BoxState s;
  s.caption = caption ? caption : "Error";
  s.text = text ? text : "";
  s.type = type;
  s.icon = BoxIconOf(type);
  s.focus = defaultIndex;
  for (int i = 0; i < set.count; ++i)
    if (set.ids[i] == IDCANCEL) s.escapeId = IDCANCEL;
  // A box with OK alone closes with OK on Escape. Sets with neither Cancel nor a lone OK, such as
  // Yes and No, keep 0 and demand a real choice.
  if (set.count == 1 && set.ids[0] == IDOK) s.escapeId = IDOK;
  // An answerer takes precedence: with one set, the box is built even where there is no screen.
  if (!answerer && BoxNoScreen()) return BoxAnswerOnStandardError(s, set.ids[defaultIndex]);

  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  (void)SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  s.font = CreateFontIndirectA(&metrics.lfMessageFont);
  {
    // The window's size depends on the text, so measuring comes before there is a window and uses
    // the screen's DC.
    const HDC dc = GetDC(0);
    const HGDIOBJ old = SelectObject(dc, s.font);
    BoxLayOut(dc, set, &s);
    (void)SelectObject(dc, old);
    (void)ReleaseDC(0, dc);
  }

  // The owner and the windows above it take no input while the box is up.
  std::vector<HWND> disabled;
  for (HWND w = owner; w; w = GetParent(w)) {
    // Windows that were already disabled are not recorded, so they stay disabled after the box
    // closes.
    if (!IsWindowEnabled(w)) continue;
    (void)EnableWindow(w, false);
    disabled.push_back(w);
  }
  const uint32_t exStyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
  const RECT place = BoxPlace(owner, s.client, exStyle);
  const HWND box =
      CreateWindowExA(exStyle, MAKEINTATOM(kDialogClassAtom), s.caption.c_str(), kBoxStyle, place.left, place.top,
                      place.right - place.left, place.bottom - place.top, owner, 0, nullptr, nullptr);
  if (box) {
    (void)SetWindowLongA(box, GWL_USERDATA, reinterpret_cast<intptr_t>(&s));
    (void)SetWindowLongA(box, GWL_WNDPROC, reinterpret_cast<intptr_t>(&MessageBoxProc));
    (void)ShowWindow(box, SW_SHOW);
    if (type & MB_SETFOREGROUND) (void)SetForegroundWindow(box);
    (void)SetFocus(box);
    (void)UpdateWindow(box);
    // The answerer runs with the box already shown and painted. If it returns 0, the box waits in
    // the loop like any other.
    if (answerer) s.answer = answerer(MessageBoxShown{box, owner, s.caption.c_str(), s.text.c_str(), type});
    while (!s.answer) {
      MSG msg{};
      const int got = GetMessage(&msg, 0, 0, 0);
      // Zero means WM_QUIT and a negative result means failure. Both end the wait, but only the
      // quit is posted again.
      if (got <= 0) {
        // A quit ends the box as Escape would, and is left for the loop
        // around it.
        if (got == 0) PostQuitMessage(int(msg.wParam));
        s.answer = s.escapeId ? s.escapeId : set.ids[defaultIndex];
        break;
      }
      (void)TranslateMessage(&msg);
      (void)DispatchMessage(&msg);
    }
    (void)SetWindowLongA(box, GWL_USERDATA, 0);
  }
  // The owners are enabled before the box is destroyed; with its owner still disabled, activation
  // could pass to some other window.
  for (auto w = disabled.rbegin(); w != disabled.rend(); ++w) (void)EnableWindow(*w, true);
  if (box) (void)DestroyWindow(box);
  (void)DeleteObject(s.font);
  if (owner) (void)SetActiveWindow(owner);
  // If the window could not be created, the text goes to standard error and the default button is
  // the answer.
  return box ? s.answer : BoxAnswerOnStandardError(s, set.ids[defaultIndex]);
}

}  // namespace platform
