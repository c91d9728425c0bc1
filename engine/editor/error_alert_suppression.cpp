// The switch that keeps error alerts from being shown.
#include <atomic>

#include "zr/editor.h"

namespace {
std::atomic<bool> gSuppressed{false};
}  // namespace

bool ErrorAlertsSuppressed(void) { return gSuppressed.load(); }

bool SetErrorAlertsSuppressed(bool on) { return gSuppressed.exchange(on); }
