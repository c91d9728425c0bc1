/*
 * Reads a value from the key store in two steps, first its size and then its bytes, on a key that
 * is open only for the length of the call. WithKey opens and closes the key around a lambda, so
 * the early returns inside the lambda cannot leave it open. One reader fills a caller's buffer,
 * the other a string.
 */
#include "hostprobe/value_text.h"

#include <vector>

using namespace platform;

namespace {
// Runs read on the key opened for reading, then closes it.
template <typename Read>
int32 WithKey(RegKey root, const char *subKey, Read read) {
  RegKey key = 0;
  int32 result = RegOpenKey(root, subKey, kKeyRead, &key);
  if (result != kRegOk) return result;
  result = read(key);
  RegCloseKey(key);
  return result;
}
}  // namespace

bool ValidSizeArguments(const char *buffer, const int32 *length) {
  return length && *length >= 0 && (*length == 0 || buffer);
}

int32 QueryValueText(RegKey root, const char *subKey, const char *valueName, char *buffer, int32 *length) {
  if (!ValidSizeArguments(buffer, length)) return kRegBadArgument;
  return WithKey(root, subKey, [&](RegKey key) {
    uint32_t size = 0;
    int32 result = RegQueryValue(key, valueName, nullptr, nullptr, &size);
    if (result != kRegOk) return result;
    if (*length == 0) {
      *length = int32(size);
      return result;
    }
    const uint32_t capacity = uint32_t(*length);
    // The store gets its own copy of the capacity to overwrite with the size, so the caller's
    // *length stays unchanged.
    uint32_t copied = capacity;
    result = RegQueryValue(key, valueName, nullptr, buffer, &copied);
    // A 5-byte value in an 8-byte buffer gets a NUL at index 5; one that fills the buffer gets
    // none.
    if (result == kRegOk && copied < capacity) buffer[copied] = '\0';
    return result;
  });
}

int32 ReadValueText(RegKey root, const char *subKey, const char *valueName, std::string *text) {
  return WithKey(root, subKey, [&](RegKey key) {
    uint32_t size = 0;
    int32 result = RegQueryValue(key, valueName, nullptr, nullptr, &size);
    if (result != kRegOk) return result;
    std::vector<char> bytes(size);
    result = RegQueryValue(key, valueName, nullptr, bytes.data(), &size);
    if (result == kRegOk) text->assign(bytes.data(), size);
    return result;
  });
}
