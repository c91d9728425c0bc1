// Reading the target out of a shell-link file. The file is outside input:
// every size and offset is checked against the bytes before it is used,
// and a string must end inside the structure that holds it.
//
// Layout (all numbers little-endian): a 76-byte header {u32 size 76,
// 16-byte class id, u32 flags, ...}; when flag 0x01 is set, an item-id
// list {u16 size, bytes}; when flag 0x02 is set, the link information
// {u32 size, u32 header size, u32 flags, u32 volume offset, u32 local base
// path offset, u32 network link offset, u32 path suffix offset, ...}. Its
// flag 0x01 means a local base path, 0x02 a network link {u32 size,
// u32 flags, u32 net name offset, ...}; either is followed by the common
// path suffix. Offsets in the link information count from its start, those
// in the network link from the network link's start.
#include <cstring>
#include <string>

#include "zr/shortcuts.h"

namespace {

constexpr uInt32 kHeaderSize = 0x4C;
constexpr uInt8 kLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uInt32 kHasIdList = 0x01;
constexpr uInt32 kHasLinkInfo = 0x02;
constexpr uInt32 kLocalBasePath = 0x01;
constexpr uInt32 kNetworkLink = 0x02;
constexpr uInt32 kLinkInfoFixedSize = 0x1C;
constexpr uInt32 kNetworkLinkFixedSize = 0x14;

// A bounded view of the file's bytes.
class Bytes {
 public:
  Bytes(const uInt8 *data, size_t length) : data_(data), length_(length) {}

  bool U16(size_t at, uInt32 *out) const {
    if (at > length_ || length_ - at < 2) return false;
    *out = uInt32(data_[at]) | uInt32(data_[at + 1]) << 8;
    return true;
  }
  bool U32(size_t at, uInt32 *out) const {
    if (at > length_ || length_ - at < 4) return false;
    *out = uInt32(data_[at]) | uInt32(data_[at + 1]) << 8 | uInt32(data_[at + 2]) << 16 | uInt32(data_[at + 3]) << 24;
    return true;
  }
  // A NUL-terminated string starting at `at` and ending before `end`.
  bool CString(size_t at, size_t end, std::string *out) const {
    if (end > length_ || at >= end) return false;
    const void *nul = memchr(data_ + at, 0, end - at);
    if (!nul) return false;
    out->assign(reinterpret_cast<const char *>(data_ + at), static_cast<const uInt8 *>(nul) - (data_ + at));
    return true;
  }
  const uInt8 *At(size_t at) const { return data_ + at; }
  size_t Length() const { return length_; }

 private:
  const uInt8 *data_;
  size_t length_;
};

// The network share's name from the network link at `at`, inside the link
// information that ends at `infoEnd`.
bool NetworkName(const Bytes &bytes, size_t at, size_t infoEnd, std::string *name) {
  uInt32 size = 0, nameOffset = 0;
  if (!bytes.U32(at, &size) || size < kNetworkLinkFixedSize || size > infoEnd - at) return false;
  if (!bytes.U32(at + 8, &nameOffset) || nameOffset >= size) return false;
  return bytes.CString(at + nameOffset, at + size, name);
}

}  // namespace

std::string ShortcutTargetText(const uInt8 *data, size_t length) {
  const Bytes bytes(data, length);
  uInt32 headerSize = 0, flags = 0;
  if (!bytes.U32(0, &headerSize) || headerSize != kHeaderSize || length < kHeaderSize) return {};
  if (memcmp(bytes.At(4), kLinkClassId, sizeof kLinkClassId) != 0) return {};
  if (!bytes.U32(0x14, &flags) || !(flags & kHasLinkInfo)) return {};

  size_t at = kHeaderSize;
  if (flags & kHasIdList) {
    uInt32 idListSize = 0;
    if (!bytes.U16(at, &idListSize)) return {};
    at += 2 + idListSize;
  }
  uInt32 infoSize = 0, infoHeaderSize = 0, infoFlags = 0, localOffset = 0, networkOffset = 0, suffixOffset = 0;
  if (!bytes.U32(at, &infoSize) || infoSize < kLinkInfoFixedSize || infoSize > length - at) return {};
  const size_t infoEnd = at + infoSize;
  if (!bytes.U32(at + 4, &infoHeaderSize) || infoHeaderSize < kLinkInfoFixedSize || infoHeaderSize > infoSize)
    return {};
  if (!bytes.U32(at + 8, &infoFlags) || !bytes.U32(at + 16, &localOffset) || !bytes.U32(at + 20, &networkOffset) ||
      !bytes.U32(at + 24, &suffixOffset))
    return {};

  std::string base;
  if (infoFlags & kLocalBasePath) {
    if (localOffset >= infoSize || !bytes.CString(at + localOffset, infoEnd, &base)) return {};
  } else if (infoFlags & kNetworkLink) {
    if (networkOffset >= infoSize || !NetworkName(bytes, at + networkOffset, infoEnd, &base)) return {};
  } else {
    return {};
  }
  std::string suffix;
  if (suffixOffset != 0 && (suffixOffset >= infoSize || !bytes.CString(at + suffixOffset, infoEnd, &suffix)))
    return {};
  if (!suffix.empty() && !base.empty() && base.back() != '\\') base += '\\';
  return base + suffix;
}
