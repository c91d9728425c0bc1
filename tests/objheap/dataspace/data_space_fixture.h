// Shared set-up of the data-space tests: VIs whose data spaces are made by
// hand (a header-only type map written byte by byte), a front-panel heap
// whose root names its VI, and header reads by the header's offsets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/objheap/objheap_fixture.h"
#include "zr/compiled_code.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"

namespace dstest {

// The type map of a bare data space, written from the descriptor format:
// a cluster of one element, an opaque block of 336 bytes aligned to 4.
inline const std::vector<uInt8> kHeaderTypeMap = {0x10, 0, 0x50, 0, 1, 0, 0x0A, 0, 0x63, 0, 0x50, 0x01, 0, 0, 4, 0};

inline uInt8 Byte(UHandle ds, int32 offset) { return (*ds)[offset]; }
template <typename T>
T Field(UHandle ds, int32 offset) {
  T v;
  std::memcpy(&v, *ds + offset, sizeof v);
  return v;
}

}  // namespace dstest

class DataSpaceTest : public ObjHeapTest {
 protected:
  static void SetUpTestSuite() {
    ObjHeapTest::SetUpTestSuite();
    ASSERT_EQ(OccurInit(), kErrNone);  // data spaces hold a done occurrence
  }
  void TearDown() override {
    for (const std::unique_ptr<VI> &vi : vis_) {
      while (vi->dataSpace && Next(vi->dataSpace)) DisposeDataSpace(Next(vi->dataSpace), false);
      if (vi->dataSpace) DisposeDataSpace(vi->dataSpace, false);
      DSDisposeHandle(vi->dsTypeDesc);
    }
    ObjHeapTest::TearDown();
  }
  // A VI with a bare main data space, not yet initialised.
  VI *MakeVI() {
    vis_.push_back(std::make_unique<VI>());
    EXPECT_EQ(NewVIDataSpace(vis_.back().get()), kErrNone);
    return vis_.back().get();
  }
  // A clone data space of vi, not yet initialised: the VI's type map and
  // the VI in its header.
  UHandle MakeClone(VI *vi) {
    UHandle clone = DSNewHClr(ZR_DS_HEADER_SIZE);
    EXPECT_NE(clone, nullptr);
    std::memcpy(*clone + ZR_DS_TYPE_MAP, &vi->dsTypeDesc, 4);
    std::memcpy(*clone + ZR_DS_VI, &vi, 4);
    return clone;
  }
  // A front-panel heap whose root names vi, given to the VI.
  ObjHeap GivePanel(VI *vi) {
    ObjHeap heap = MakeHeap(400, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
    heaptest::SetWord(heap, (*heap)->root + kHdrExtOwnerVI, uInt32(uintptr_t(vi)));
    vi->fpHeap = heap;
    return heap;
  }
  // Code that runs at address (a record only: nothing is mapped there).
  void GiveCode(VI *vi, uInt32 address) {
    codes_.push_back(std::make_unique<VICode>(VICode{address, nullptr, 0, 0}));
    vi->code = codes_.back().get();
  }
  static UHandle Next(UHandle ds) { return dstest::Field<UHandle>(ds, ZR_DS_NEXT_CLONE); }

 private:
  std::vector<std::unique_ptr<VICode>> codes_;
  std::vector<std::unique_ptr<VI>> vis_;
};
