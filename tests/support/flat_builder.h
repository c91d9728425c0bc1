// Writes flattened typed data straight from the format's definition
// (big-endian, packed, strings and arrays with i32 counts, flat paths),
// independent of the engine's writer, for golden and hostile tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace flat {

using Bytes = std::vector<uint8_t>;

class Builder {
 public:
  Builder &U8(uint8_t v);
  Builder &U16(uint16_t v);
  Builder &I32(int32_t v);
  Builder &U32(uint32_t v);
  Builder &I64(int64_t v);
  Builder &F32(float v);
  Builder &F64(double v);
  Builder &Raw(std::initializer_list<uint8_t> bytes);
  Builder &Raw(const Bytes &bytes);
  // {i32 count, bytes}.
  Builder &Str(const std::string &text);
  // "PTH0", u32 body length, i16 kind, i16 count, Pascal-string components.
  Builder &Path(int16_t kind, const std::vector<std::string> &components);
  // {i32 size per dimension}.
  Builder &Dims(std::initializer_list<int32_t> sizes);
  const Bytes &Done() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace flat
