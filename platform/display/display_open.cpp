// Choosing the display by ZR_DISPLAY.
#include <cstdlib>
#include <cstring>

#include "platform/display/display_headless.h"
#include "platform/display/x11/x11_display.h"

namespace platform {
namespace {
std::unique_ptr<Display> OpenHeadless(std::string *error) {
  std::unique_ptr<Display> display = HeadlessDisplay::Open();
  if (!display) *error = "the headless display could not be opened";
  return display;
}
}  // namespace

// A name that is set is binding: when "x11" fails, the caller gets null and the reason, not a
// headless display. Only an unset or empty name falls back.
std::unique_ptr<Display> OpenDisplay(std::string *error) {
  const char *name = std::getenv("ZR_DISPLAY");
  if (!name || !*name) {
    // Unset: the X server of DISPLAY when it answers, else none.
    const char *server = std::getenv("DISPLAY");
    if (server && *server) {
      std::string ignored;
      // The X failure's text is dropped because the headless display is tried next; *error is
      // written only if that fails as well.
      if (std::unique_ptr<Display> display = OpenX11Display(nullptr, &ignored)) return display;
    }
    return OpenHeadless(error);
  }
  if (std::strcmp(name, "headless") == 0) return OpenHeadless(error);
  if (std::strcmp(name, "x11") == 0) return OpenX11Display(nullptr, error);
  *error = std::string("ZR_DISPLAY names no display that can be opened: \"") + name +
           "\" (there are \"headless\" and \"x11\")";
  return nullptr;
}
}  // namespace platform
