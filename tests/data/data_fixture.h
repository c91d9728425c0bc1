// Shared set-up of the typed-data tests: the memory zones, death tests that
// fork without exec, and a way to see the debug output of a call.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/type_desc.h"
#include "zr/typed_data.h"

class DataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// A value of a descriptor in a zeroed block, or filled with its default
// data when asked, emptied at the end.
class TypedValue {
 public:
  TypedValue(const tdb::Desc &d, bool withDefaults) : TypedValue(d.Native(), withDefaults) {}
  // A descriptor given by address (a copy is kept).
  TypedValue(const TypeDesc *td, bool withDefaults) : TypedValue(tdb::Bytes(td, td + TDSize(td)), withDefaults) {}
  ~TypedValue() { DeflateData(td(), data(), data() + data_.size()); }
  const TypeDesc *td() const { return td_.data(); }
  uInt8 *data() { return data_.data(); }
  template <typename T>
  T At(int32 offset = 0) const {
    T v;
    std::memcpy(&v, data_.data() + offset, sizeof v);
    return v;
  }
  template <typename T>
  void Put(T v, int32 offset = 0) {
    std::memcpy(data_.data() + offset, &v, sizeof v);
  }

 private:
  TypedValue(tdb::Bytes td, bool withDefaults) : td_(std::move(td)), data_(size_t(DataSize(td_.data())) + 1, 0) {
    if (withDefaults) {
      EXPECT_EQ(InflateDefData(this->td(), data()), 0);
    }
  }

  tdb::Bytes td_;
  std::vector<uInt8> data_;
};

// Values of any type at unaligned addresses.
template <typename T>
T Load(const void *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void Store(void *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

inline const TypeDesc *TD(const tdb::Bytes &bytes) { return bytes.data(); }

// A new DS long-string handle {i32 length, bytes}.
inline UHandle StringHandle(const std::string &text) {
  UHandle h = DSNewHandle(4 + text.size());
  const int32 n = int32(text.size());
  std::memcpy(*h, &n, 4);
  std::memcpy(*h + 4, text.data(), text.size());
  return h;
}
