// The value that the allocation-fault sweeps of typed data work on: a
// cluster of a string, a string array, a 2-D I32 array, a path and a
// variant with attributes, so that reading, writing and copying it allocate every kind
// of handle and pointer block. It is made by reading its flattened form,
// written here by hand.
#pragma once

#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "zr/flatten.h"

inline tdb::Desc SampleDesc() {
  using namespace tdb;
  return Cluster({Str(), Array({-1}, Str()), Array({-1, -1}, Scalar(0x03)), Str(-1, 0x32), Scalar(0x53)});
}

inline const flat::Bytes &SampleFlat() {
  // The variant: an I32 5 with three attributes. "" and "e" hold empty
  // variants (which read as no name and no variant, and are then made),
  // "a" an I16 7; each value is a variant form of its own.
  static const flat::Bytes empty = flat::Builder().I32(12).Raw({0x00, 0x04, 0x00, 0x00}).I32(0).Done();
  static const flat::Bytes seven = flat::Builder().I32(14).Raw({0x00, 0x04, 0x00, 0x02}).U16(7).I32(0).Done();
  static const flat::Bytes bytes = flat::Builder()
                                       .Str("sample")
                                       .Dims({2})
                                       .Str("ab")
                                       .Str("")
                                       .Dims({2, 3})
                                       .I32(1).I32(2).I32(3).I32(4).I32(5).I32(6)
                                       .Path(0, {"C", "a", "b"})
                                       .I32(68)
                                       .Raw({0x00, 0x04, 0x00, 0x03})
                                       .I32(5)
                                       .I32(3)
                                       .Str("").Raw(empty)
                                       .Str("a").Raw(seven)
                                       .Str("e").Raw(empty)
                                       .Done();
  return bytes;
}

// The sample, read from SampleFlat (a test failure when it cannot be).
class SampleValue : public TypedValue {
 public:
  SampleValue() : TypedValue(SampleDesc(), false) {
    const flat::Bytes &bytes = SampleFlat();
    EXPECT_EQ(UnflattenDataCore(bytes.data(), 0, td(), data(), int32(bytes.size()), 0), int32(bytes.size()));
  }
};
