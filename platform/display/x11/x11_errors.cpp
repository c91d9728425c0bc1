/*
 * Live traps form a per-thread chain, innermost first; the handler marks the nearest one on the
 * failing connection, and XSync brings pending errors in before a trap is set, asked or removed.
 */
#include "platform/display/x11/x11_errors.h"

#include <cstdio>
#include <mutex>

namespace platform::x11 {
namespace {
thread_local ErrorTrap *gTrap = nullptr;
}  // namespace

int HandleError(::Display *display, XErrorEvent *event) {
  for (ErrorTrap *trap = gTrap; trap; trap = trap->outer_) {
    if (trap->display_ == display) {
      trap->caught_ = true;
      return 0;
    }
  }
  char text[256];
  XGetErrorText(display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %u.%u)\n", text, unsigned(event->request_code),
               unsigned(event->minor_code));
  return 0;
}

void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] { XSetErrorHandler(HandleError); });
}

ErrorTrap::ErrorTrap(::Display *display) : display_(display), outer_(gTrap) {
  InstallErrorHandler();
  // Errors of earlier requests are not this trap's.
  XSync(display_, False);
  gTrap = this;
}

ErrorTrap::~ErrorTrap() {
  // Errors still on their way must arrive while this trap is linked, or they would reach an outer
  // trap or be printed.
  XSync(display_, False);
  // Correct only when traps end in reverse order, on their own thread.
  gTrap = outer_;
}

bool ErrorTrap::Caught() {
  XSync(display_, False);
  return caught_;
}
}  // namespace platform::x11
