/*
 * Reads and writes a key's default value, opening the key below its parent and closing it again
 * within the same call. Failures are not reported: a read then answers an empty string.
 */
#include "ui/shell/key_defaults.h"

std::string KeyDefaultValue(platform::RegKey parent, const char *subKey) {
  platform::RegKey key = 0;
  if (platform::RegOpenKey(parent, subKey, platform::kKeyRead, &key) != platform::kRegOk) return std::string();
  char value[256] = {};
  // One byte less than the zeroed buffer, so the text ends in a NUL even when it was stored
  // without one.
  uint32_t size = sizeof value - 1;  // a longer value is none of the engine's
  const int32_t err = platform::RegQueryValue(key, "", nullptr, value, &size);
  platform::RegCloseKey(key);
  return err == platform::kRegOk ? std::string(value) : std::string();
}

void SetKeyDefaultValue(platform::RegKey parent, const char *subKey, const std::string &value) {
  platform::RegKey key = 0;
  if (platform::RegCreateKey(parent, subKey, platform::kKeyWrite, &key) != platform::kRegOk) return;
  (void)platform::RegSetValue(key, "", platform::kRegSz, value.c_str(), uint32_t(value.size() + 1));
  platform::RegCloseKey(key);
}
