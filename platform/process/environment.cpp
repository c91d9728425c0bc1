/*
 * Copies the variable's text out; one set but empty still answers true.
 */
#include "platform/process/environment.h"

#include <cstdlib>

namespace platform {

bool EnvironmentValue(const char *name, std::string *value) {
  const char *text = getenv(name);
  if (!text) return false;
  *value = text;
  return true;
}

}  // namespace platform
