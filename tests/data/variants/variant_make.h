// Variants for the tests of the variants' external forms: made from a
// descriptor and a value with the variant's own SetContents and
// SetAttribute, owned by a pointer that destroys them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fixtures/descriptor_builder.h"
#include "zr/memory.h"
#include "zr/variant.h"

struct VariantDeleter {
  void operator()(ZrVariant *v) const { ZrVariantDestroy(v, 1); }
};
using VariantPtr = std::unique_ptr<ZrVariant, VariantDeleter>;

inline const tdb::Bytes &VariantTD() {
  static const tdb::Bytes td = tdb::Scalar(0x53).Native();
  return td;
}

// A variant holding a copy of the value (null data: the type's default).
inline VariantPtr MakeVariant(const tdb::Desc &type, const void *data) {
  VariantPtr v(ZrVariantNew());
  const tdb::Bytes td = type.Native();
  EXPECT_EQ(v->SetContents(data, td.data(), 0), 0);
  return v;
}

inline void AddAttribute(ZrVariant *v, const std::string &name, const tdb::Desc &type, const void *data) {
  const tdb::Bytes td = type.Native();
  EXPECT_EQ(v->SetAttribute(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), td.data(), data,
                            nullptr),
            0);
}

// A long-string handle that the test owns.
class TestString {
 public:
  explicit TestString(const std::string &text) : h_(reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()))) {
    (*h_)->cnt = int32(text.size());
    std::memcpy(LStrBuf(*h_), text.data(), text.size());
  }
  ~TestString() { DSDisposeHandle(reinterpret_cast<UHandle>(h_)); }
  TestString(const TestString &) = delete;
  TestString &operator=(const TestString &) = delete;
  const LStrHandle *slot() const { return &h_; }

 private:
  LStrHandle h_;
};
