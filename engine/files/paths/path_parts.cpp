// Reading a path handle into its working form and writing it back.
#include <cstring>

#include "files/paths/path_internal.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace zr_path {

// Converts between the packed handle and PathParts. A handle holds a 16-bit kind, a 16-bit count
// and then the names, each behind one length byte, with no padding; both words are in native byte
// order, unlike the flat form. Reading checks each step against the handle's size, and writing
// computes the exact size before it fills. When ReadParts returns false the parts may be half
// filled, so callers must not use them.
bool ReadParts(Path path, PathParts *parts) {
  if (!path || !*path) return false;
  const int32 size = DSGetHandleSize(path);
  if (size < kHeaderSize) return false;
  const uInt8 *p = *path;
  int16 kind, count;
  std::memcpy(&kind, p, 2);
  std::memcpy(&count, p + 2, 2);
  if (count < 0 || kind < kPathAbsolute || kind > kPathUNC) return false;
  parts->kind = kind;
  parts->names.clear();
  parts->names.reserve(count);
  int32 offset = kHeaderSize;
  for (int16 i = 0; i < count; ++i) {
    // The first test makes the length byte readable before the second uses it to check that the
    // name ends inside the handle.
    if (offset >= size || offset + 1 + p[offset] > size) return false;
    parts->names.emplace_back(reinterpret_cast<const char *>(p + offset + 1), p[offset]);
    offset += 1 + p[offset];
  }
  return true;
}

// Looks at the header only, so callers that need the names must still have ReadParts check them.
bool IsValidPath(Path path) {
  if (!path || !*path || DSGetHandleSize(path) < kHeaderSize) return false;
  int16 kind, count;
  std::memcpy(&kind, *path, 2);
  std::memcpy(&count, *path + 2, 2);
  return count >= 0 && (kind == kPathAbsolute || kind == kPathRelative || kind == kPathUNC);
}

namespace {
int32 BodySize(const PathParts &parts) {
  int32 size = kHeaderSize;
  // The cut at 255 must match the one in Fill, or Fill would write past the handle. Names "C" and
  // "ab" need 4 + 2 + 3 = 9 bytes.
  for (const std::string &name : parts.names) size += 1 + int32(name.size() > 255 ? 255 : name.size());
  return size;
}

void Fill(uInt8 *p, const PathParts &parts) {
  const int16 count = int16(parts.names.size());
  std::memcpy(p, &parts.kind, 2);
  std::memcpy(p + 2, &count, 2);
  p += kHeaderSize;
  for (const std::string &name : parts.names) {
    const size_t length = name.size() > 255 ? 255 : name.size();
    *p++ = uInt8(length);
    std::memcpy(p, name.data(), length);
    p += length;
  }
}
}  // namespace

MgErr WriteParts(Path *path, const PathParts &parts) {
  // Keeps the count within the signed 16-bit word that Fill stores.
  if (parts.names.size() > size_t(kMaxComponents)) return kErrArg;
  const int32 size = BodySize(parts);
  if (MgErr err = DSSetHandleSizeOrNew(path, size)) return err;
  Fill(**path, parts);
  return kErrNone;
}

MgErr WritePartsInto(Path path, const PathParts &parts) {
  if (!path) return kErrArg;
  // WriteParts takes a slot, so it gets a local one; being non-null, it is resized and not
  // replaced.
  Path held = path;
  return WriteParts(&held, parts);
}

bool IsVolumeName(const std::string &name) { return !name.empty() && name != "."; }

bool IsShareName(const std::string &name) { return name.compare(0, 2, "\\\\") == 0; }

bool SameName(const std::string &a, const std::string &b) {
  // One length byte and up to 255 characters fill these buffers exactly.
  uInt8 pa[256], pb[256];
  pa[0] = uInt8(a.size() > 255 ? 255 : a.size());
  pb[0] = uInt8(b.size() > 255 ? 255 : b.size());
  std::memcpy(pa + 1, a.data(), pa[0]);
  std::memcpy(pb + 1, b.data(), pb[0]);
  return PStrCaseEqual(pa, pb);
}

}  // namespace zr_path
