// The flat path: "PTH0", a big-endian u32 body length L, then the body
// {i16 kind, i16 count, Pascal-string components} in big-endian order.
// A NULL path has L = 0 and four zero bytes for its body.
//
// Flat paths arrive from files and peers, so the reader checks everything
// before it allocates: the magic, that L is 0 or at least 4 and no larger
// than the input and the largest possible path, the kind, the count, and
// that the components fill the body exactly. Up-level components are then
// normalised away as for any other path.
#include <cstring>

#include "files/paths/path_internal.h"
#include "platform/big_endian.h"
#include "zr/memory.h"

using namespace zr_path;

using platform::LoadBig32;
using platform::StoreBig32;

namespace {
int16 LoadBigI16(const uInt8 *p) { return int16(platform::LoadBig16(p)); }
void StoreBigI16(uInt8 *p, int16 v) { platform::StoreBig16(p, uInt16(v)); }

// Checks a body of the given size and reads it into parts; 74 when it is
// malformed.
MgErr ReadBody(const uInt8 *body, uInt32 size, PathParts *parts) {
  const int16 kind = LoadBigI16(body), count = LoadBigI16(body + 2);
  if (kind < kPathAbsolute || kind > kPathUNC || count < 0) return kErrBadData;
  if (kind == kPathNotAPath && count != 0) return kErrBadData;
  parts->kind = kind;
  parts->names.clear();
  uInt32 at = kHeaderSize;
  for (int16 i = 0; i < count; ++i) {
    if (at >= size || at + 1 + body[at] > size) return kErrBadData;
    std::string name(reinterpret_cast<const char *>(body + at + 1), body[at]);
    if (name == ".") return kErrBadData;
    parts->names.push_back(std::move(name));
    at += 1 + body[at];
  }
  if (at != size) return kErrBadData;
  if (kind == kPathAbsolute && count > 0 && !IsVolumeName(parts->names[0])) return kErrBadData;
  if (kind == kPathUNC && (count == 0 || !IsShareName(parts->names[0]))) return kErrBadData;
  if (kind != kPathNotAPath) NormalizeParts(parts);
  return kErrNone;
}
}  // namespace

int32 FFlattenPath(Path path, UPtr buffer) {
  PathParts parts;
  bool present = false;
  try {
    present = path && ReadParts(path, &parts);
  } catch (const std::bad_alloc &) {
  }
  if (!present) {
    // NULL, and a handle too damaged to read, are written as a NULL path.
    if (buffer) {
      std::memcpy(buffer, "PTH0", 4);
      std::memset(buffer + 4, 0, 8);
    }
    return kNullPathSize;
  }
  uInt32 body = kHeaderSize;
  for (const std::string &n : parts.names) body += 1 + uInt32(n.size());
  if (buffer) {
    std::memcpy(buffer, "PTH0", 4);
    StoreBig32(buffer + 4, body);
    StoreBigI16(buffer + 8, parts.kind);
    StoreBigI16(buffer + 10, int16(parts.names.size()));
    uInt8 *p = buffer + kFlatHeader + kHeaderSize;
    for (const std::string &n : parts.names) {
      *p++ = uInt8(n.size());
      std::memcpy(p, n.data(), n.size());
      p += n.size();
    }
  }
  return int32(kFlatHeader + body);
}

MgErr FUnFlattenPathBytes(const uInt8 *flat, int32 length, Path *path, int32 *used) {
  if (used) *used = 0;
  if (!flat || length < kFlatHeader) return kErrBadData;
  if (std::memcmp(flat, "PTH0", 4) != 0) return kErrBadData;
  const uInt32 body = LoadBig32(flat + 4);
  if (body == 0) {
    if (length < kNullPathSize || LoadBig32(flat + kFlatHeader) != 0) return kErrBadData;
    if (used) *used = kNullPathSize;
    return path && *path ? kErrArg : kErrNone;
  }
  if (body < uInt32(kHeaderSize) || body > kMaxFlatBody || body > uInt32(length - kFlatHeader)) return kErrBadData;
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (MgErr err = ReadBody(flat + kFlatHeader, body, &parts)) return err;
    if (used) *used = int32(kFlatHeader + body);
    if (!path) return kErrNone;
    return WriteParts(path, parts);
  });
}

int32 FUnFlattenPath(const uInt8 *flat, Path *path) {
  // The caller vouches for the input's length; the body is still bounded
  // by the largest possible path.
  int32 used = 0;
  return FUnFlattenPathBytes(flat, INT32_MAX, path, &used) == kErrNone ? used : 0;
}

int32 FUnFlattenPathLen(const uInt8 *flat, Path *path, int32 length) {
  int32 used = 0;
  if (length < 0) return 0;
  return FUnFlattenPathBytes(flat, length, path, &used) == kErrNone ? used : length + 1;
}
