// Reading and writing SDP data elements. A reader never trusts a length:
// each one is compared with the bytes left before anything is taken.
#include "platform/net/sdp_elements.h"

namespace platform {
namespace {
// Value sizes of the fixed size indexes 0-4.
constexpr size_t kFixedSizes[] = {1, 2, 4, 8, 16};

// Whether a type may carry a size index: nil and booleans have one fixed
// size, numbers the fixed sizes, UUIDs 2, 4 or 16 bytes, texts, URLs,
// sequences and alternatives an explicit length. Other types are reserved.
bool SizeIndexFits(uint8_t type, uint8_t index) {
  switch (type) {
    case kSdpNil:
      return index == 0;
    case kSdpBool:
      return index == 0;
    case kSdpUint:
    case kSdpInt:
      return index <= 4;
    case kSdpUuid:
      return index == 1 || index == 2 || index == 4;
    case kSdpText:
    case kSdpSequence:
    case kSdpAlternative:
    case kSdpUrl:
      return index >= 5;
    default:
      return false;
  }
}

// A header with an explicit length, in the fewest bytes that hold it.
void PutVariableHeader(std::vector<uint8_t> *out, uint8_t type, size_t length) {
  if (length <= 0xFF) {
    out->push_back(uint8_t(type << 3 | 5));
    SdpPutBigEndian(out, uint32_t(length), 1);
  } else if (length <= 0xFFFF) {
    out->push_back(uint8_t(type << 3 | 6));
    SdpPutBigEndian(out, uint32_t(length), 2);
  } else {
    out->push_back(uint8_t(type << 3 | 7));
    SdpPutBigEndian(out, uint32_t(length), 4);
  }
}
}  // namespace

uint32_t SdpBigEndian(const uint8_t *p, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

void SdpPutBigEndian(std::vector<uint8_t> *out, uint32_t value, size_t n) {
  for (size_t i = n; i-- > 0;) out->push_back(uint8_t(value >> (8 * i)));
}

bool SdpReadElement(const uint8_t **p, const uint8_t *end, SdpElement *out) {
  const uint8_t *q = *p;
  if (q >= end) return false;
  const uint8_t type = *q >> 3, index = *q & 7;
  ++q;
  if (!SizeIndexFits(type, index)) return false;
  size_t size;
  if (type == kSdpNil) {
    size = 0;
  } else if (index <= 4) {
    size = kFixedSizes[index];
  } else {
    const size_t lengthBytes = size_t(1) << (index - 5);
    if (size_t(end - q) < lengthBytes) return false;
    size = SdpBigEndian(q, lengthBytes);
    q += lengthBytes;
  }
  if (size_t(end - q) < size) return false;
  out->type = type;
  out->value = q;
  out->size = size;
  *p = q + size;
  return true;
}

bool SdpUintValue(const SdpElement &e, uint32_t *value) {
  if (e.type != kSdpUint || (e.size != 1 && e.size != 2 && e.size != 4)) return false;
  *value = SdpBigEndian(e.value, e.size);
  return true;
}

void SdpPutUint8(std::vector<uint8_t> *out, uint8_t value) {
  out->push_back(kSdpUint << 3 | 0);
  out->push_back(value);
}

void SdpPutUint16(std::vector<uint8_t> *out, uint16_t value) {
  out->push_back(kSdpUint << 3 | 1);
  SdpPutBigEndian(out, value, 2);
}

void SdpPutUint32(std::vector<uint8_t> *out, uint32_t value) {
  out->push_back(kSdpUint << 3 | 2);
  SdpPutBigEndian(out, value, 4);
}

void SdpPutUuid16(std::vector<uint8_t> *out, uint16_t value) {
  out->push_back(kSdpUuid << 3 | 1);
  SdpPutBigEndian(out, value, 2);
}

void SdpPutUuid128(std::vector<uint8_t> *out, const uint8_t bigEndian[16]) {
  out->push_back(kSdpUuid << 3 | 4);
  out->insert(out->end(), bigEndian, bigEndian + 16);
}

void SdpPutText(std::vector<uint8_t> *out, const std::string &text) {
  PutVariableHeader(out, kSdpText, text.size());
  out->insert(out->end(), text.begin(), text.end());
}

void SdpPutSequence(std::vector<uint8_t> *out, const std::vector<uint8_t> &contents) {
  PutVariableHeader(out, kSdpSequence, contents.size());
  out->insert(out->end(), contents.begin(), contents.end());
}
}  // namespace platform
