// Seeded random contents for values that hold their defaults. The walk
// through enums, Booleans, measurements, arrays and clusters is shared;
// numbers, strings, paths and array sizes are drawn by the test, which
// knows what its format can carry.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "zr/numeric.h"

class RandomFiller {
 public:
  explicit RandomFiller(uint32_t seed) : rng_(seed) {}
  virtual ~RandomFiller() = default;
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Fill(const TypeDesc *td, uInt8 *data) {
    td = TDPSkipNames(td);
    const uInt8 code = TDCode(td);
    if (code >= TypeCode::EB && code <= TypeCode::EL) {
      const double item = Pick(TDGetU16(td, 4));  // a value the enum holds
      ConvertNum(kNumDouble, &item, code & 0x0F, data);
      return;
    }
    if (FillLeaf(td, data)) return;
    switch (code) {
      case TypeCode::Boolean: data[0] = uInt8(Pick(2)); return;
      case TypeCode::MeasureType:
        for (int i = 0; i < 16; ++i) data[i] = uInt8(Pick(256));
        return;
      case TypeCode::Array: {
        const int32 dims = TDGetU16(td, 4);
        const std::vector<int32> sizes = ArraySizes(dims);
        const int32 count = ArrayNumElts(dims, sizes.data());
        const TypeDesc *element = TDPArrayElement(td);
        UHandle h = Load<UHandle>(data);
        ASSERT_EQ(SetArraySizeFromTDPtr(element, dims, &h, count == 0 ? -1 : count), 0);
        Store(data, h);
        std::memcpy(*h, sizes.data(), 4 * sizes.size());
        const int32 size = DataSize(element);
        for (int32 i = 0; i < count; ++i) Fill(element, *h + 4 * dims + i * size);
        return;
      }
      case TypeCode::Cluster: {
        const TypeDesc *e = td + 6;
        int32 offset = 0;
        for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i, e = TDPNext(e)) {
          offset = AlignDatum(e, offset);
          Fill(e, data + offset);
          offset += DataSize(e);
        }
        return;
      }
      default: return;
    }
  }

 protected:
  // Numbers, strings, paths and whatever else the test draws; true when
  // the value was filled.
  virtual bool FillLeaf(const TypeDesc *td, uInt8 *data) = 0;
  // The sizes of a new array of dims dimensions.
  virtual std::vector<int32> ArraySizes(int32 dims) = 0;

  // Replaces the string handle at data.
  static void PutString(uInt8 *data, const std::string &text) {
    if (UHandle old = Load<UHandle>(data)) DSDisposeHandle(old);
    Store(data, StringHandle(text));
  }

  std::mt19937 rng_;
};
