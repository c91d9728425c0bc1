// SDP data elements, the self-describing values of the Bluetooth service
// discovery protocol. A header byte holds the type in its high five bits
// and a size index in its low three: 0-4 mean a value of 1, 2, 4, 8 or 16
// bytes (0 bytes for nil), 5, 6 and 7 mean that a big-endian length of 1,
// 2 or 4 bytes follows the header. Sequences and alternatives hold further
// elements as their value. Everything here is pure: no socket is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
enum SdpType : uint8_t {
  kSdpNil = 0,
  kSdpUint = 1,
  kSdpInt = 2,
  kSdpUuid = 3,
  kSdpText = 4,
  kSdpBool = 5,
  kSdpSequence = 6,
  kSdpAlternative = 7,
  kSdpUrl = 8,
};

// One element: its type and the bytes of its value, which lie inside the
// buffer it was read from.
struct SdpElement {
  uint8_t type = kSdpNil;
  const uint8_t *value = nullptr;
  size_t size = 0;
};

// Reads the element at *p, whose bytes end at end, and moves *p past it.
// False, with *p unchanged, when the header, its length or the value would
// pass end, or when the size index does not fit the type.
[[nodiscard]] bool SdpReadElement(const uint8_t **p, const uint8_t *end, SdpElement *out);

// Walks the elements held by a sequence or alternative, one at a time.
class SdpElementReader {
 public:
  explicit SdpElementReader(const SdpElement &container)
      : p_(container.value), end_(container.value + container.size) {}
  SdpElementReader(const uint8_t *bytes, size_t size) : p_(bytes), end_(bytes + size) {}
  // False at the end, or on a malformed element, after which Failed()
  // holds and the walk is over.
  [[nodiscard]] bool Next(SdpElement *out) {
    if (p_ == end_) return false;
    if (SdpReadElement(&p_, end_, out)) return true;
    failed_ = true;
    p_ = end_;
    return false;
  }
  bool Failed() const { return failed_; }

 private:
  const uint8_t *p_;
  const uint8_t *end_;
  bool failed_ = false;
};

// Numbers of n bytes (at most 4), most significant first, as SDP carries
// them.
uint32_t SdpBigEndian(const uint8_t *p, size_t n);
void SdpPutBigEndian(std::vector<uint8_t> *out, uint32_t value, size_t n);

// The unsigned value of a uint element of 1, 2 or 4 bytes; false otherwise.
[[nodiscard]] bool SdpUintValue(const SdpElement &e, uint32_t *value);

// Writers: each appends one element, with the shortest header that holds
// its length.
void SdpPutUint8(std::vector<uint8_t> *out, uint8_t value);
void SdpPutUint16(std::vector<uint8_t> *out, uint16_t value);
void SdpPutUint32(std::vector<uint8_t> *out, uint32_t value);
void SdpPutUuid16(std::vector<uint8_t> *out, uint16_t value);
void SdpPutUuid128(std::vector<uint8_t> *out, const uint8_t bigEndian[16]);
void SdpPutText(std::vector<uint8_t> *out, const std::string &text);
void SdpPutSequence(std::vector<uint8_t> *out, const std::vector<uint8_t> &contents);
}  // namespace platform
