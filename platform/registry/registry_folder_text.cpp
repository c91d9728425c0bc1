/*
 * Copies one text value of a key out through a stack buffer, leaving *text untouched on each
 * refusal.
 */
#include "platform/registry/registry_folder_text.h"

#include <cstring>

namespace platform {

bool RegReadFolderText(RegKey root, const char *subKey, const char *name, std::string *text) {
  RegKey key = 0;
  if (RegOpenKey(root, subKey, kKeyQueryValue, &key) != kRegOk) return false;
  char buffer[kRegFolderTextBytes];
  uint32_t type = kRegNone;
  uint32_t size = sizeof buffer;
  const int32_t result = RegQueryValue(key, name, &type, buffer, &size);
  RegCloseKey(key);
  if (result != kRegOk || (type != kRegSz && type != kRegExpandSz)) return false;
  // The buffer starts uninitialised, so the search for the NUL is bounded by size as the query
  // left it.
  const void *end = memchr(buffer, '\0', size);
  if (!end) return false;
  text->assign(buffer, size_t(static_cast<const char *>(end) - buffer));
  return true;
}

}  // namespace platform
