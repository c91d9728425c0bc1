// Conversion between path text and path handles. A path handle holds
// {i16 kind, i16 component count, Pascal-string components}; text on this
// platform is POSIX: absolute paths start at "/" and components are
// separated by "/". Empty components (doubled separators) are dropped.
#include <cstring>
#include <vector>

#include "zr/memory.h"
#include "zr/path.h"

namespace {
// Parsing makes two passes: the components are first collected as pointers into the caller's text
// while their size is summed, then copied into one handle of exactly that size. The way back walks
// the handle by its length bytes and cuts the text to fit the buffer. The caller owns a path it
// receives and gives it back through FDisposePath.
constexpr int32 kPathHeader = 4;

struct Component {
  const uInt8 *bytes;
  int32 length;
};
}  // namespace

MgErr FTextToPath(const uInt8 *text, int32 length, Path *path) {
  if (!path) return kErrArg;
  *path = nullptr;
  if (!text || length < 0) return kErrArg;
  std::vector<Component> components;
  const bool absolute = length > 0 && text[0] == '/';
  int32 size = kPathHeader;
  // "/usr//lib" yields "usr" and "lib", so size is 4 + (1 + 3) + (1 + 3) = 12; the empty run
  // between the two slashes adds nothing.
  for (int32 start = 0; start < length;) {
    int32 end = start;
    while (end < length && text[end] != '/') ++end;
    if (end > start) {
      if (text[start] == '\0' || end - start > 255) return kErrArg;
      components.push_back({text + start, end - start});
      size += 1 + (end - start);
    }
    start = end + 1;
  }
  // The count is stored as a signed 16-bit number.
  if (components.size() > 0x7FFF) return kErrArg;
  UHandle h = DSNewHandle(size);
  if (!h) return kErrMemFull;
  uInt8 *p = *h;
  int16 kind = absolute ? kPathAbsolute : kPathRelative;
  int16 count = int16(components.size());
  std::memcpy(p, &kind, 2);
  std::memcpy(p + 2, &count, 2);
  p += kPathHeader;
  for (const Component &c : components) {
    *p++ = uInt8(c.length);
    std::memcpy(p, c.bytes, c.length);
    p += c.length;
  }
  *path = h;
  return kErrNone;
}

MgErr FDisposePath(Path path) { return path ? DSDisposeHandle(path) : kErrNone; }

int32 FPathToCText(Path path, char *buffer, int32 size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!path || DSCheckHandle(path) != kErrNone) return 0;
  const int32 handleSize = DSGetHandleSize(path);
  if (handleSize < kPathHeader) return 0;
  const uInt8 *p = *path;
  int16 kind, count;
  std::memcpy(&kind, p, 2);
  std::memcpy(&count, p + 2, 2);
  int32 offset = kPathHeader, out = 0;
  if (kind == kPathAbsolute && out < size - 1) buffer[out++] = '/';
  for (int16 i = 0; i < count; ++i) {
    // The offset is tested first because p[offset] is itself read from the handle.
    if (offset >= handleSize || offset + 1 + p[offset] > handleSize) return 0;
    const int32 length = p[offset];
    if (i > 0 && out < size - 1) buffer[out++] = '/';
    // One byte stays reserved for the terminator: with size 5, "/usr/lib" becomes "/usr" and 4 is
    // returned.
    const int32 n = length < size - 1 - out ? length : size - 1 - out;
    std::memcpy(buffer + out, p + offset + 1, n);
    out += n;
    offset += 1 + length;
  }
  buffer[out] = '\0';
  return out;
}
