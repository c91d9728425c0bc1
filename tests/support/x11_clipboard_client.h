// Another client of the X server that uses the CLIPBOARD selection as
// any program does, written from the selection's conventions: it asks
// the owner for a target and reads the answer (also in INCR pieces), and
// it owns the selection and answers the engine's requests (with INCR
// pieces when told to). Everything runs on the test's thread, which is
// the desktop's: `pump` lets the engine take its part between the steps.
#pragma once

// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <functional>
#include <string>

namespace x11_clipboard_test {
class ClipboardClient {
 public:
  // spin: waits between rounds by yielding, not sleeping (for timing;
  // it gives a slow server fewer chances).
  ClipboardClient(::Display *connection, std::function<void()> pump, bool spin = false);
  ~ClipboardClient();

  // The owner's answer for the target: false when it refused or did not
  // answer; *type the answer's type name.
  bool Read(const char *target, std::string *data, std::string *type);
  // Owns the selection with the text under the type; answers requests in
  // pieces of `piece` bytes (0: all at once). announcedSize, when not
  // negative, is put in the INCR property instead of the true size.
  void Own(const std::string &type, const std::string &text, size_t piece = 0, long announcedSize = -1);
  // Whether this client owns the selection now.
  bool Owns() const { return XGetSelectionOwner(x_, clipboard_) == window_; }
  // Answers requests while the engine pumps, until the condition holds;
  // false when it never did.
  bool ServeUntil(const std::function<bool()> &condition);

 private:
  void Answer(const XSelectionRequestEvent &request);
  void ServeOnce();
  void Idle() const;
  // Waits (pumping) for an event of the type on our window.
  bool WaitFor(int type, XEvent *event, const std::function<bool(const XEvent &)> &match);

  ::Display *const x_;
  const std::function<void()> pump_;
  const bool spin_;
  ::Window window_;
  Atom clipboard_, property_, incr_;
  std::string type_, text_;
  size_t piece_ = 0;
  long announced_ = -1;
  // An outgoing INCR transfer.
  ::Window requestor_ = 0;
  Atom requestorProperty_ = 0;
  size_t sent_ = 0;
  bool sending_ = false;
};
}  // namespace x11_clipboard_test
