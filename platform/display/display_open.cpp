// Choosing the display by ZR_DISPLAY.
#include <cstdlib>
#include <cstring>

#include "platform/display/display_headless.h"

namespace platform {
std::unique_ptr<Display> OpenDisplay(std::string *error) {
  const char *name = std::getenv("ZR_DISPLAY");
  if (!name || !*name) name = "headless";
  if (std::strcmp(name, "headless") != 0) {
    *error = std::string("ZR_DISPLAY names no display that can be opened: \"") + name + "\" (there is \"headless\")";
    return nullptr;
  }
  std::unique_ptr<Display> display = HeadlessDisplay::Open();
  if (!display) *error = "the headless display could not be opened";
  return display;
}
}  // namespace platform
