/*
 * Appends values to one growing byte vector, most significant byte first. Wider integers are split
 * into halves until U8 stores single bytes, and floating-point values go out as the integers with
 * the same bits. The writing calls return the builder, so a whole record can be chained and then
 * read with Done.
 */
#include "tests/support/flat_builder.h"

#include <cstring>

namespace flat {

Builder &Builder::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
Builder &Builder::U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
Builder &Builder::U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
Builder &Builder::I32(int32_t v) { return U32(uint32_t(v)); }
Builder &Builder::I64(int64_t v) { return U32(uint32_t(uint64_t(v) >> 32)).U32(uint32_t(v)); }
Builder &Builder::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}
Builder &Builder::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return I64(int64_t(bits));
}
Builder &Builder::Raw(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  return *this;
}
Builder &Builder::Raw(const Bytes &bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}
Builder &Builder::Str(const std::string &text) {
  I32(int32_t(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}
Builder &Builder::Path(int16_t kind, const std::vector<std::string> &components) {
  Raw({'P', 'T', 'H', '0'});
  // The body length counts the kind and the count (4 bytes) and each component with its length
  // byte: "ab" and "c" give 4 + 3 + 2 = 9.
  uint32_t body = 4;
  for (const std::string &c : components) body += uint32_t(1 + c.size());
  U32(body).U16(uint16_t(kind)).U16(uint16_t(components.size()));
  for (const std::string &c : components) {
    // The length takes one byte, so a component can have at most 255 bytes.
    U8(uint8_t(c.size()));
    bytes_.insert(bytes_.end(), c.begin(), c.end());
  }
  return *this;
}
Builder &Builder::Dims(std::initializer_list<int32_t> sizes) {
  for (int32_t s : sizes) I32(s);
  return *this;
}

}  // namespace flat
