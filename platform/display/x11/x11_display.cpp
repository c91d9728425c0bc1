#include "platform/display/x11/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/display/x11/x11_clipboard.h"
#include "platform/display/x11/x11_cursors.h"
#include "platform/display/x11/x11_errors.h"
#include "platform/display/x11/x11_frame_presenter.h"
#include "platform/display/x11/x11_keyboard_map.h"
#include "platform/display/x11/x11_keys.h"
#include "platform/display/x11/x11_xdnd.h"
#include "platform/locale/utf8_text.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"

namespace platform {
namespace {
using x11::ClipboardBridge;
using x11::CursorShapes;
using x11::FramePresenter;

// What a thread other than the desktop's asked for, shown by the desktop's
// thread when it next takes input.
struct Requests {
  bool frame = false;  // a new frame, to be shown whole
  bool cursor = false;
  uintptr_t cursorHandle = 0;
  int bells = 0;
  bool toFront = false;
};

class X11Display final : public Display {
 public:
  // Takes the connection; null with the reason when it cannot show frames.
  static std::unique_ptr<X11Display> Open(::Display *connection, std::string *error);
  ~X11Display() override;

  void Present(const FrameView &frame, const RECT *rects, int count) override;
  int PollDescriptor() const override { return ready_; }
  bool TakeInput(InputEvent *out) override;
  void SetCursor(uintptr_t cursor) override;
  void Bell(uint32_t type) override;
  int16_t KeyForCharacter(char16_t character) const override;
  void BringToFront() override;
  std::shared_ptr<uint32_t> FrameMemory(int width, int height) override;

 private:
  X11Display(::Display *connection, ::Window window, int ready, int wake);
  bool OnOwnThread() const { return OsThreadId() == owner_; }
  void Wake();
  // On the desktop's thread.
  void ShowCursor(uintptr_t cursor);
  void ShowRequests();
  // Makes the window the frame's size.
  void FitWindow(const FrameView &frame);
  void ReadEvents();
  void Translate(XEvent &event);
  // With filtered, the input method took the press.
  void TranslateKey(XKeyEvent &event, bool filtered);
  // The text the press types; *keyless when it is text the input method
  // composed, of no key.
  std::string LookUpText(XKeyEvent &event, bool *keyless);
  void QueueExposure();
  void Queue(const InputEvent &event) { input_.push_back(event); }
  POINT ScreenPoint(int x, int y) const;

  ::Display *const connection_;
  const ::Window window_;
  const int ready_;  // epoll over the connection and wake_
  const int wake_;   // an eventfd, set while input or requests wait
  const uint32_t owner_;
  std::unique_ptr<FramePresenter> presenter_;
  std::unique_ptr<CursorShapes> cursors_;
  std::unique_ptr<ClipboardBridge> clipboard_;
  std::unique_ptr<x11::XdndReceiver> drops_;
  XIM inputMethod_ = nullptr;
  XIC inputContext_ = nullptr;
  Atom deleteWindow_ = 0;
  int windowWidth_ = 0, windowHeight_ = 0;
  std::deque<InputEvent> input_;                // the desktop's thread alone
  std::vector<RECT> exposed_;                   // screen rects, until the last of a series
  std::map<unsigned, x11::KeyCodes> keysDown_;  // by keycode: what their presses reported
  POINT pointer_{0, 0};
  bool cursorShown_ = false;  // whether shownCursor_ is shown
  uintptr_t shownCursor_ = 0;
  mutable std::mutex lock_;  // over frame_, requests_ and keyboardMap_
  FrameView frame_{nullptr, 0, 0, 0, {0, 0}};
  Requests requests_;
  std::map<char16_t, int16_t> keyboardMap_;
};

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask | FocusChangeMask | ClipboardBridge::kWindowEvents;

// The window's title: the program's name, as the window manager shows it.
void SetTitle(::Display *connection, ::Window window) {
  const char *name = program_invocation_short_name;
  XStoreName(connection, window, name);
  const Atom utf8 = XInternAtom(connection, "UTF8_STRING", False);
  const Atom netName = XInternAtom(connection, "_NET_WM_NAME", False);
  XChangeProperty(connection, window, netName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char *>(name),
                  int(strlen(name)));
}
}  // namespace

std::unique_ptr<X11Display> X11Display::Open(::Display *connection, std::string *error) {
  const int screen = DefaultScreen(connection);
  if (!FramePresenter::TakesFrames(connection, screen, error)) {
    XCloseDisplay(connection);
    return nullptr;
  }
  const int width = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const int height = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(connection, screen);
  attributes.event_mask = kEventMask;
  const ::Window window =
      XCreateWindow(connection, RootWindow(connection, screen), 0, 0, unsigned(width), unsigned(height), 0, 24,
                    InputOutput, DefaultVisual(connection, screen), CWBackPixel | CWEventMask, &attributes);
  const int ready = epoll_create1(EPOLL_CLOEXEC);
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event watch{};
  watch.events = EPOLLIN;
  bool watched = ready >= 0 && wake >= 0;
  if (watched) {
    watch.data.fd = ConnectionNumber(connection);
    watched = epoll_ctl(ready, EPOLL_CTL_ADD, watch.data.fd, &watch) == 0;
  }
  if (watched) {
    watch.data.fd = wake;
    watched = epoll_ctl(ready, EPOLL_CTL_ADD, wake, &watch) == 0;
  }
  if (!window || !watched) {
    *error = "the X display's window or descriptors cannot be made";
    if (ready >= 0) close(ready);
    if (wake >= 0) close(wake);
    if (window) XDestroyWindow(connection, window);
    XCloseDisplay(connection);
    return nullptr;
  }
  std::unique_ptr<X11Display> display(new X11Display(connection, window, ready, wake));
  display->windowWidth_ = width;
  display->windowHeight_ = height;
  return display;
}

X11Display::X11Display(::Display *connection, ::Window window, int ready, int wake)
    : connection_(connection),
      window_(window),
      ready_(ready),
      wake_(wake),
      owner_(OsThreadId()),
      presenter_(new FramePresenter(connection, window, DefaultVisual(connection, DefaultScreen(connection)))),
      cursors_(new CursorShapes(connection)) {
  SetTitle(connection_, window_);
  deleteWindow_ = XInternAtom(connection_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(connection_, window_, &deleteWindow_, 1);
  // The server reports a held key's repeats as presses alone, so that they
  // can be told from new presses: the window layer repeats keys itself.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(connection_, True, &detectable);
  // Composed text comes through an input method of the X locale; without
  // one, keys type what their keysyms say.
  XSetLocaleModifiers("");
  inputMethod_ = XOpenIM(connection_, nullptr, nullptr, nullptr);
  if (inputMethod_) {
    inputContext_ = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window_,
                              XNFocusWindow, window_, nullptr);
  }
  long filtered = 0;
  if (inputContext_ && !XGetICValues(inputContext_, XNFilterEvents, &filtered, nullptr))
    XSelectInput(connection_, window_, kEventMask | filtered);
  keyboardMap_ = x11::ReadKeyboardMap(connection_);
  clipboard_ = std::make_unique<ClipboardBridge>(connection_, window_, [this] { Wake(); });
  drops_ =
      std::make_unique<x11::XdndReceiver>(connection_, window_, [this](int x, int y) { return ScreenPoint(x, y); });
  XMapWindow(connection_, window_);
  XSync(connection_, False);
}

X11Display::~X11Display() {
  if (inputContext_) XDestroyIC(inputContext_);
  if (inputMethod_) XCloseIM(inputMethod_);
  drops_.reset();
  clipboard_.reset();
  presenter_.reset();
  cursors_.reset();
  XDestroyWindow(connection_, window_);
  XCloseDisplay(connection_);
  close(ready_);
  close(wake_);
}

POINT X11Display::ScreenPoint(int x, int y) const {
  std::lock_guard<std::mutex> hold(lock_);
  return POINT{x + frame_.origin.x, y + frame_.origin.y};
}

void X11Display::Wake() {
  const uint64_t one = 1;
  (void)!write(wake_, &one, sizeof one);
}

void X11Display::FitWindow(const FrameView &frame) {
  if (frame.width == windowWidth_ && frame.height == windowHeight_) return;
  if (frame.width <= 0 || frame.height <= 0) return;
  windowWidth_ = frame.width;
  windowHeight_ = frame.height;
  XResizeWindow(connection_, window_, unsigned(frame.width), unsigned(frame.height));
}

void X11Display::Present(const FrameView &frame, const RECT *rects, int count) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    frame_ = frame;
    if (!OnOwnThread()) {
      requests_.frame = true;
      Wake();
      return;
    }
  }
  FitWindow(frame);
  presenter_->Present(frame, rects, count);
  // Waiting for the server may have read events that the descriptor no
  // longer shows.
  if (XEventsQueued(connection_, QueuedAlready) > 0) Wake();
}

int16_t X11Display::KeyForCharacter(char16_t character) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = keyboardMap_.find(character);
  return found == keyboardMap_.end() ? int16_t(-1) : found->second;
}

void X11Display::SetCursor(uintptr_t cursor) {
  if (!OnOwnThread()) {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.cursor = true;
    requests_.cursorHandle = cursor;
    Wake();
    return;
  }
  ShowCursor(cursor);
  XFlush(connection_);
}

std::shared_ptr<uint32_t> X11Display::FrameMemory(int width, int height) {
  // Another thread's frame is allocated as any other and goes through
  // the request stream.
  if (!OnOwnThread()) return nullptr;
  return presenter_->FrameMemory(width, height);
}

void X11Display::BringToFront() {
  if (!OnOwnThread()) {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.toFront = true;
    Wake();
    return;
  }
  XRaiseWindow(connection_, window_);
  XSetInputFocus(connection_, window_, RevertToParent, CurrentTime);
  XFlush(connection_);
}

void X11Display::ShowCursor(uintptr_t cursor) {
  // The window layer tells of the cursor at every move of the pointer;
  // the server hears only of changes.
  if (cursorShown_ && shownCursor_ == cursor) return;
  cursors_->Show(window_, cursor);
  cursorShown_ = true;
  shownCursor_ = cursor;
}

void X11Display::Bell(uint32_t) {
  if (!OnOwnThread()) {
    std::lock_guard<std::mutex> hold(lock_);
    ++requests_.bells;
    Wake();
    return;
  }
  XBell(connection_, 0);
  XFlush(connection_);
}

void X11Display::ShowRequests() {
  Requests asked;
  FrameView frame;
  {
    std::lock_guard<std::mutex> hold(lock_);
    asked = requests_;
    requests_ = Requests{};
    frame = frame_;
  }
  if (asked.frame) {
    FitWindow(frame);
    const RECT whole{frame.origin.x, frame.origin.y, frame.origin.x + frame.width, frame.origin.y + frame.height};
    presenter_->Present(frame, &whole, 1);
  }
  if (asked.cursor) ShowCursor(asked.cursorHandle);
  for (int i = 0; i < asked.bells; ++i) XBell(connection_, 0);
  if (asked.toFront) BringToFront();
  XFlush(connection_);
}

void X11Display::QueueExposure() {
  if (exposed_.empty()) return;
  FrameView frame;
  {
    std::lock_guard<std::mutex> hold(lock_);
    frame = frame_;
  }
  presenter_->Present(frame, exposed_.data(), int(exposed_.size()));
  exposed_.clear();
}

std::string X11Display::LookUpText(XKeyEvent &event, bool *keyless) {
  char buffer[64];
  *keyless = false;
  if (inputContext_) {
    KeySym keysym = NoSymbol;
    Status status = XLookupNone;
    const int length = Xutf8LookupString(inputContext_, &event, buffer, int(sizeof buffer), &keysym, &status);
    // The input method hands over what it composed as a press of no key.
    *keyless = event.keycode == 0;
    if (status != XLookupChars && status != XLookupBoth) return std::string();
    return std::string(buffer, size_t(std::max(0, length)));
  }
  // Without an input method a key types its keysym's Latin-1 text.
  const int length = XLookupString(&event, buffer, int(sizeof buffer), nullptr, nullptr);
  std::string utf8;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c < 0x80) {
      utf8 += char(c);
    } else {
      utf8 += char(0xC0 | c >> 6);
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

void X11Display::TranslateKey(XKeyEvent &event, bool filtered) {
  const POINT at = ScreenPoint(event.x, event.y);
  if (event.type == KeyRelease) {
    // The release is of the key its press reported, whatever the modifiers
    // say now; a key whose press was not reported is not released either.
    const auto found = keysDown_.find(event.keycode);
    if (found == keysDown_.end()) return;
    const x11::KeyCodes key = found->second;
    keysDown_.erase(found);
    Queue(InputEvent{.kind = InputEvent::Kind::kKeyUp,
                     .point = at,
                     .virtualKey = key.virtualKey,
                     .scanCode = key.scanCode,
                     .extended = key.extended});
    return;
  }
  bool keyless = false;
  // A press the input method took (a dead key, say) types nothing itself;
  // one it took to end a composition has lost its keycode and is not
  // reported, nor is its release.
  const std::string utf8 = filtered ? std::string() : LookUpText(event, &keyless);
  if (keyless) {
    // Text of no key: what the input method composed.
    Queue(InputEvent{.kind = InputEvent::Kind::kKeyDown,
                     .point = at,
                     .virtualKey = VK_PACKET,
                     .typed = true,
                     .text = Utf8ToWide(utf8)});
    Queue(InputEvent{.kind = InputEvent::Kind::kKeyUp, .point = at, .virtualKey = VK_PACKET});
    return;
  }
  KeySym typed = NoSymbol;
  unsigned int consumed = 0;
  XkbLookupKeySym(connection_, KeyCode(event.keycode), event.state, &consumed, &typed);
  const KeySym unshifted = XkbKeycodeToKeysym(connection_, KeyCode(event.keycode), 0, 0);
  const x11::KeyCodes key = x11::KeyFromX(event.keycode, unshifted, typed);
  if (!key.virtualKey) return;
  // A press of a key that is down already is the server's repeat: the
  // window layer repeats held keys itself.
  if (!keysDown_.emplace(event.keycode, key).second) return;
  Queue(InputEvent{.kind = InputEvent::Kind::kKeyDown,
                   .point = at,
                   .virtualKey = key.virtualKey,
                   .scanCode = key.scanCode,
                   .extended = key.extended,
                   .typed = true,
                   .text = Utf8ToWide(utf8)});
}

void X11Display::Translate(XEvent &event) {
  // Drops come first: their data arrives as a selection too.
  if (drops_->Handle(event) || clipboard_->Handle(event)) return;
  if (XFilterEvent(&event, None)) {
    if (event.type == KeyPress || event.type == KeyRelease) TranslateKey(event.xkey, true);
    return;
  }
  switch (event.type) {
    case Expose: {
      const POINT at = ScreenPoint(event.xexpose.x, event.xexpose.y);
      exposed_.push_back(RECT{at.x, at.y, at.x + event.xexpose.width, at.y + event.xexpose.height});
      if (event.xexpose.count == 0) QueueExposure();
      return;
    }
    case MotionNotify:
      pointer_ = ScreenPoint(event.xmotion.x, event.xmotion.y);
      Queue(InputEvent{.kind = InputEvent::Kind::kPointerMove, .point = pointer_});
      return;
    case ButtonPress:
    case ButtonRelease: {
      pointer_ = ScreenPoint(event.xbutton.x, event.xbutton.y);
      const bool down = event.type == ButtonPress;
      switch (event.xbutton.button) {
        case Button1:
        case Button2:
        case Button3: {
          const InputEvent::Button button = event.xbutton.button == Button1   ? InputEvent::kLeft
                                            : event.xbutton.button == Button2 ? InputEvent::kMiddle
                                                                              : InputEvent::kRight;
          Queue(InputEvent{.kind = down ? InputEvent::Kind::kButtonDown : InputEvent::Kind::kButtonUp,
                           .point = pointer_,
                           .button = button});
          return;
        }
        case Button4:
        case Button5:
          // A notch of the wheel is a press and a release; the press counts.
          if (down)
            Queue(InputEvent{.kind = InputEvent::Kind::kWheel,
                             .point = pointer_,
                             .wheelDelta = event.xbutton.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA});
          return;
        default: return;
      }
    }
    case KeyPress:
    case KeyRelease: TranslateKey(event.xkey, false); return;
    case FocusIn:
    case FocusOut: {
      // Focus that moves between the window and its children stays ours.
      if (event.xfocus.detail == NotifyInferior) return;
      const bool in = event.type == FocusIn;
      if (inputContext_) (in ? XSetICFocus : XUnsetICFocus)(inputContext_);
      Queue(InputEvent{.kind = in ? InputEvent::Kind::kFocusIn : InputEvent::Kind::kFocusOut, .point = pointer_});
      return;
    }
    case ClientMessage:
      if (event.xclient.format == 32 && Atom(event.xclient.data.l[0]) == deleteWindow_)
        Queue(InputEvent{.kind = InputEvent::Kind::kCloseRequest, .point = pointer_});
      return;
    case MappingNotify:
      if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
        XRefreshKeyboardMapping(&event.xmapping);
        std::map<char16_t, int16_t> map = x11::ReadKeyboardMap(connection_);
        {
          std::lock_guard<std::mutex> hold(lock_);
          keyboardMap_.swap(map);
        }
        Queue(InputEvent{.kind = InputEvent::Kind::kKeyboardChanged, .point = pointer_});
      }
      return;
    default: return;
  }
}

void X11Display::ReadEvents() {
  while (XPending(connection_) > 0) {
    XEvent event;
    XNextEvent(connection_, &event);
    Translate(event);
  }
}

bool X11Display::TakeInput(InputEvent *out) {
  uint64_t count;
  (void)!read(wake_, &count, sizeof count);
  ShowRequests();
  clipboard_->ServeRequests();
  ReadEvents();
  if (input_.empty()) return false;
  *out = input_.front();
  input_.pop_front();
  // The descriptor stays readable while input is left.
  if (!input_.empty()) Wake();
  return true;
}
}  // namespace platform

namespace platform {
std::unique_ptr<Display> OpenX11Display(const char *name, std::string *error) {
  x11::InstallErrorHandler();
  ::Display *connection = XOpenDisplay(name);
  if (!connection) {
    const char *shown = name ? name : std::getenv("DISPLAY");
    *error = std::string("the X display \"") + (shown ? shown : "") + "\" does not answer";
    return nullptr;
  }
  return X11Display::Open(connection, error);
}
}  // namespace platform
