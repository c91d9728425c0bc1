// clang-format off
#include "tests/support/x11_clipboard_client.h"
// clang-format on

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace x11_clipboard_test {
namespace {
// Rounds of the engine's pump, 1 ms apart unless spinning: the engine
// answers long before.
constexpr int kRounds = 4000;
}  // namespace

// Property changes are selected before any transfer starts, since the pieces of an incremental
// read are announced only by those events. The final sync has the server process the window and
// its event mask before the constructor returns.
ClipboardClient::ClipboardClient(::Display *connection, std::function<void()> pump, bool spin)
    : x_(connection), pump_(std::move(pump)), spin_(spin) {
  window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(x_, window_, PropertyChangeMask);
  clipboard_ = XInternAtom(x_, "CLIPBOARD", False);
  property_ = XInternAtom(x_, "TEST_CLIP", False);
  incr_ = XInternAtom(x_, "INCR", False);
  XSync(x_, False);
}

ClipboardClient::~ClipboardClient() {
  XDestroyWindow(x_, window_);
  XSync(x_, False);
}

void ClipboardClient::Idle() const {
  if (spin_) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Events of this type that do not match are taken off the queue and dropped. The pump runs only
// once the queue holds no more of them, giving the engine a chance to answer. Without spinning,
// the 4000 rounds last at least about 4 seconds.
bool ClipboardClient::WaitFor(int type, XEvent *event, const std::function<bool(const XEvent &)> &match) {
  for (int round = 0; round < kRounds; ++round) {
    while (XCheckTypedWindowEvent(x_, window_, type, event))
      if (match(*event)) return true;
    pump_();
    Idle();
  }
  return false;
}

bool ClipboardClient::Read(const char *target, std::string *data, std::string *type) {
  data->clear();
  XConvertSelection(x_, clipboard_, XInternAtom(x_, target, False), property_, window_, CurrentTime);
  XFlush(x_);
  XEvent event;
  if (!WaitFor(SelectionNotify, &event, [](const XEvent &) { return true; })) return false;
  // The owner answers with no property when it refuses the target.
  if (event.xselection.property == None) return false;
  bool incremental = false;
  for (;;) {
    Atom got = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *bytes = nullptr;
    // Deleting the property while reading it tells the owner of an incremental transfer to send
    // the next piece. The length is in 32-bit units, so one read takes up to 64 MiB.
    if (XGetWindowProperty(x_, window_, property_, 0, 1 << 24, True, AnyPropertyType, &got, &format, &count, &after,
                           &bytes) != Success)
      return false;
    XFlush(x_);
    // A new value seen before the piece it announced was read: the INCR
    // property's own, already taken.
    if (incremental && got == None) {
    } else if (got == incr_) {
      // The size told is a lower bound: room for the pieces to come.
      incremental = true;
      if (format == 32 && count >= 1 && reinterpret_cast<const long *>(bytes)[0] > 0)
        data->reserve(std::min(size_t(reinterpret_cast<const long *>(bytes)[0]), size_t(1) << 26));
      XFree(bytes);
    } else {
      // Xlib returns format 32 items as longs, whatever their width in the protocol. Where long
      // has 8 bytes, three atoms append 24 bytes.
      const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
      if (bytes) data->append(reinterpret_cast<const char *>(bytes), count * unit);
      if (bytes) XFree(bytes);
      if (got != None) {
        char *name = XGetAtomName(x_, got);
        *type = name;
        XFree(name);
      }
      // A plain reply is complete after one read; an incremental one ends with an empty piece.
      if (!incremental || count == 0) return true;
    }
    // The next piece is a new value of the property.
    if (!WaitFor(PropertyNotify, &event, [this](const XEvent &e) {
          // The read above deletes the property and so causes a change event of its own; only new
          // values count here.
          return e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue;
        }))
      return false;
  }
}

// Claims the selection but sends nothing: requests are answered in ServeOnce. A piece size of 0
// sends the text whole, a larger one sends it incrementally, and a negative announced size stands
// for the text's real length.
void ClipboardClient::Own(const std::string &type, const std::string &text, size_t piece, long announcedSize) {
  type_ = type;
  text_ = text;
  piece_ = piece;
  announced_ = announcedSize;
  XSetSelectionOwner(x_, clipboard_, window_, CurrentTime);
  XSync(x_, False);
}

void ClipboardClient::Answer(const XSelectionRequestEvent &request) {
  const Atom type = XInternAtom(x_, type_.c_str(), False);
  const bool asked = request.target == type;
  if (asked && piece_ > 0) {
    const long size = announced_ >= 0 ? announced_ : long(text_.size());
    // The owner must see the requestor delete the property, so it listens on the other client's
    // window.
    XSelectInput(x_, request.requestor, PropertyChangeMask);
    // Deletions of an earlier transfer's pieces ask for nothing now.
    XSync(x_, False);
    XEvent stale;
    while (XCheckTypedWindowEvent(x_, request.requestor, PropertyNotify, &stale)) {
    }
    // Format 32 data is passed to Xlib as longs, which is why the size is a long.
    XChangeProperty(x_, request.requestor, request.property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&size), 1);
    requestor_ = request.requestor;
    requestorProperty_ = request.property;
    sent_ = 0;
    sending_ = true;
  } else if (asked) {
    XChangeProperty(x_, request.requestor, request.property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text_.data()), int(text_.size()));
  }
  XEvent notify{};
  notify.xselection.type = SelectionNotify;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  // A target other than the owned type is refused with None, but the requestor is still notified
  // so that it need not wait. The notice follows the property change because the requestor reads
  // on receiving it.
  notify.xselection.property = asked ? request.property : None;
  notify.xselection.time = request.time;
  XSendEvent(x_, request.requestor, False, NoEventMask, &notify);
  XFlush(x_);
}

void ClipboardClient::ServeOnce() {
  XEvent event;
  while (XCheckTypedWindowEvent(x_, window_, SelectionRequest, &event)) Answer(event.xselectionrequest);
  while (sending_ && XCheckTypedWindowEvent(x_, requestor_, PropertyNotify, &event)) {
    // Only a deletion of the transfer's property asks for more. The first one is the INCR
    // announcement being taken.
    if (event.xproperty.atom != requestorProperty_ || event.xproperty.state != PropertyDelete) continue;
    const size_t count = std::min(piece_, text_.size() - sent_);
    const Atom type = XInternAtom(x_, type_.c_str(), False);
    XChangeProperty(x_, requestor_, requestorProperty_, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text_.data() + sent_), int(count));
    sent_ += count;
    // The empty piece marks the end. A text of 10 bytes in pieces of 4 goes out as 4, 4, 2 and 0.
    if (count == 0) sending_ = false;
    XFlush(x_);
  }
}

bool ClipboardClient::ServeUntil(const std::function<bool()> &condition) {
  for (int round = 0; round < kRounds; ++round) {
    ServeOnce();
    pump_();
    if (condition()) return true;
    Idle();
  }
  // Looks once more, since the condition may have come true during the last idle wait.
  return condition();
}
}  // namespace x11_clipboard_test
