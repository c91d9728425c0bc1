// Errors the X server reports. Xlib's own handler ends the process at the
// first one; ours writes an error that nothing expects to standard error
// and goes on, and an ErrorTrap catches those of the requests made while
// it lives (on its thread, for its connection), for a request whose
// failure is an answer (a segment the server will not share, say).
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {
// Puts our handler in place of Xlib's; once is enough, more is harmless.
void InstallErrorHandler();

class ErrorTrap {
 public:
  explicit ErrorTrap(::Display *display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap &) = delete;
  ErrorTrap &operator=(const ErrorTrap &) = delete;
  // Waits until the server has handled the requests made so far; true
  // when one of those since the trap was set failed.
  bool Caught();

 private:
  friend int HandleError(::Display *, XErrorEvent *);
  ::Display *const display_;
  ErrorTrap *const outer_;
  bool caught_ = false;
};
}  // namespace platform::x11
