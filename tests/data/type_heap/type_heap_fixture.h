// Shared set-up of the type-heap tests: the type manager started once per
// program, and VIs registered with it, each with a front-panel heap whose
// root names the VI (the way every type-ID call finds its VI).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/data/data_fixture.h"
#include "zr/objheap.h"
#include "zr/vi.h"

// Starts the type manager once per program, as the engine's start-up does.
inline void EnsureTypeManager() {
  if (!TheTypeHeap()) {
    ASSERT_EQ(InitTypeManager(), kErrNone);
  }
}

class TypeHeapTest : public DataTest {
 protected:
  static void SetUpTestSuite() {
    DataTest::SetUpTestSuite();
    EnsureTypeManager();
  }
};

// A VI registered with the type manager and its front-panel heap.
class TestVI {
 public:
  TestVI() {
    fp_ = NewObjHeap(64, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
    EXPECT_NE(fp_, nullptr);
    if (!fp_) return;
    const int32 owner = int32(uintptr_t(&vi_));
    std::memcpy(reinterpret_cast<uInt8 *>(*fp_) + (*fp_)->root + kHdrExtOwnerVI, &owner, 4);
    EXPECT_EQ(RegisterVI(&vi_), kErrNone);
  }
  ~TestVI() {
    if (HasInstrTypeRec(&vi_)) {
      EXPECT_EQ(DisposeInstrTypeRec(&vi_), kErrNone);
    }
    (void)DisposeObjHeap(fp_);
  }
  TestVI(const TestVI &) = delete;
  TestVI &operator=(const TestVI &) = delete;

  VI *vi() { return &vi_; }
  ObjHeap fp() const { return fp_; }
  // The descriptor bytes of an ID in use.
  std::vector<uInt8> TDBytes(TypeID id) const {
    TypeDesc *td = nullptr;
    TypeIDToTD(&td, fp_, id);
    return std::vector<uInt8>(td, td + typeheap::StoredTDSize(td));
  }

 private:
  VI vi_;
  ObjHeap fp_ = nullptr;
};
