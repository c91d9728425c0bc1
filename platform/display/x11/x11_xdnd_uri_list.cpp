/*
 * Cuts a URI list into lines and turns those that name local files into plain paths.
 * FilePathsOfUriList deals with line ends, blank lines and comments, while LocalPathOf checks
 * scheme and host and decodes the rest. A rejected line is left out and reading goes on with the
 * next.
 */
#include "platform/display/x11/x11_xdnd_uri_list.h"

#include <strings.h>

namespace platform::x11 {
namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasPrefixIgnoringCase(const std::string &text, size_t at, const char *prefix, size_t length) {
  // at must not lie past the end of text, or the unsigned subtraction would wrap.
  return text.size() - at >= length && strncasecmp(text.c_str() + at, prefix, length) == 0;
}

// The path of one URI line, percent escapes decoded; false when the URI
// does not name a local file.
bool LocalPathOf(const std::string &uri, std::string *path) {
  constexpr char kScheme[] = "file:";
  if (!HasPrefixIgnoringCase(uri, 0, kScheme, sizeof kScheme - 1)) return false;
  size_t at = sizeof kScheme - 1;
  if (uri.compare(at, 2, "//") == 0) {
    const size_t hostStart = at + 2;
    const size_t slash = uri.find('/', hostStart);
    if (slash == std::string::npos) return false;
    const size_t hostLength = slash - hostStart;
    if (hostLength != 0 && !(hostLength == 9 && HasPrefixIgnoringCase(uri, hostStart, "localhost", 9))) return false;
    at = slash;
  }
  if (at >= uri.size() || uri[at] != '/') return false;
  // A failure further on leaves the path partly filled, so it counts only when true is returned.
  path->clear();
  for (; at < uri.size(); ++at) {
    const char c = uri[at];
    if (c == '?' || c == '#' || c == '\0') return false;
    if (c != '%') {
      path->push_back(c);
      continue;
    }
    if (uri.size() - at < 3) return false;
    const int high = HexValue(uri[at + 1]), low = HexValue(uri[at + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
    path->push_back(char(high * 16 + low));
    // With the loop's own step this passes the whole escape; "%2F" has added 2 * 16 + 15 = 47, a
    // slash.
    at += 2;
  }
  return true;
}
}  // namespace

std::vector<std::string> FilePathsOfUriList(const std::string &list) {
  std::vector<std::string> paths;
  std::string path;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    // After a last line without a line feed this is one past the size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (LocalPathOf(line, &path)) paths.push_back(path);
  }
  return paths;
}
}  // namespace platform::x11
