// Typing: the text a routed key typed, kept from the routing of its press
// until TranslateMessage asks for it, and TranslateMessage, which posts it
// as character messages in the form the window reads.
//
// A key message has no room for text, so the text waits here, named by the
// whole message: window, message, key, lParam, time and point. The routing
// notes it before it queues the message; TranslateMessage takes the oldest
// note that matches the message it is given. Two presses alike in every
// field are taken in their order, so each gets its own text even when the
// keys between them changed what it was. A loop that never translates the
// keys it takes leaves their notes behind: only the newest kKeptKeyNotes
// are kept. A key message that has no note (one somebody posted) types
// what the US layout gives with the keys down now.
#include <deque>
#include <mutex>

#include "platform/locale/wide_text.h"
#include "platform/window/window_input_internal.h"

namespace platform {
namespace window_detail {
namespace {
constexpr size_t kKeptKeyNotes = 64;

struct KeyTextNote {
  MSG key;
  std::u16string text;
};

struct KeyTextNotes {
  std::mutex lock;
  std::deque<KeyTextNote> notes;  // oldest first
};

KeyTextNotes &TheKeyTextNotes() {
  static KeyTextNotes *notes = new KeyTextNotes;
  return *notes;
}

bool SameKeyMessage(const MSG &a, const MSG &b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time && a.pt.x == b.pt.x && a.pt.y == b.pt.y;
}

bool TakeKeyText(const MSG &key, std::u16string *text) {
  KeyTextNotes &n = TheKeyTextNotes();
  std::lock_guard<std::mutex> hold(n.lock);
  for (auto it = n.notes.begin(); it != n.notes.end(); ++it) {
    if (!SameKeyMessage(it->key, key)) continue;
    *text = std::move(it->text);
    n.notes.erase(it);
    return true;
  }
  return false;
}

bool IsHighSurrogateUnit(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogateUnit(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The display's text as it may be posted: at most kMaxKeyText units, a
// surrogate pair kept whole or not at all, a surrogate without its
// partner as U+FFFD, and no NUL, which no character message carries.
std::u16string PostableKeyText(const std::u16string &text) {
  std::u16string out;
  for (size_t i = 0; i < text.size() && out.size() < kMaxKeyText; ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogateUnit(unit) && i + 1 < text.size() && IsLowSurrogateUnit(text[i + 1])) {
      if (out.size() + 2 > kMaxKeyText) break;
      out.push_back(unit);
      out.push_back(text[++i]);
    } else if (IsHighSurrogateUnit(unit) || IsLowSurrogateUnit(unit)) {
      out.push_back(0xFFFD);
    } else if (unit != 0) {
      out.push_back(unit);
    }
  }
  return out;
}
}  // namespace

void NoteKeyText(const MSG &keyDown, const std::u16string &text) {
  KeyTextNotes &n = TheKeyTextNotes();
  std::lock_guard<std::mutex> hold(n.lock);
  if (n.notes.size() >= kKeptKeyNotes) n.notes.pop_front();
  n.notes.push_back(KeyTextNote{keyDown, PostableKeyText(text)});
}
}  // namespace window_detail

using namespace window_detail;

bool TranslateMessage(const MSG *msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  std::u16string text;
  if (!TakeKeyText(*msg, &text)) text = UsLayoutText(UINT(msg->wParam & 0xFF), ShiftKeysNow());
  if (text.empty()) return false;
  const UINT character = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  bool posted = false;
  if (IsWindowUnicode(msg->hwnd)) {
    for (const char16_t unit : text) posted = PostMessage(msg->hwnd, character, WPARAM(unit), msg->lParam) || posted;
    return posted;
  }
  for (const char byte : WideToCodePage(text.data(), text.size()))
    posted = PostMessage(msg->hwnd, character, WPARAM(uint8_t(byte)), msg->lParam) || posted;
  return posted;
}
}  // namespace platform
