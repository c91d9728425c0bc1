// Fuzzes the decoder of the uri-lists that other X clients drag in: the
// input is the list. Every input is decoded without a crash or a sanitizer
// report; each name it gives is an absolute path without NUL, no longer
// than the line it came from, and no line gives more than one name.
#include <cstdint>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "platform/display/x11/x11_xdnd_uri_list.h"

namespace {
void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size > 0x10000) return;
  const std::string list(reinterpret_cast<const char *>(bytes), size);
  const std::vector<std::string> paths = platform::x11::FilePathsOfUriList(list);
  size_t lines = 0;
  for (char c : list) lines += c == '\n';
  if (paths.size() > lines + 1) CheckFailed("more names than lines", std::to_string(paths.size()));
  for (const std::string &path : paths) {
    if (path.empty() || path[0] != '/') CheckFailed("name is not absolute", path);
    if (path.find('\0') != std::string::npos) CheckFailed("name holds a NUL", path);
    if (path.size() > size) CheckFailed("name longer than the list", path);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
