// Property 547 of an entry-point pool's VI, read through the VI-server
// property read: the connector type of a VI in memory, whose data space
// names it in its type map, copied into the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/objheap/vi_record_fixture.h"
#include "zr/memory.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_refs.h"
#include "zr/vi_run_procs.h"
#include "zr/vi_server_ops.h"

namespace {
using Bytes = std::vector<uInt8>;

class EPPoolPropertyTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ASSERT_EQ(InitVIRefs(), kErrNone);
  }
  void TearDown() override {
    FinishVIRefs();
    if (vi_) {
      vi_->dataSpace = nullptr;
      vi_->connPane = nullptr;
    }
    if (space_) {
      EXPECT_EQ(DSDisposeHandle(space_), kErrNone);
    }
    if (map_) {
      EXPECT_EQ(DSDisposeHandle(map_), kErrNone);
    }
    VIRecordTest::TearDown();
  }

  // A VI with a data space whose connector-pane map is {connectors, I32}.
  VI *WithConnectors(const Bytes &connectors) {
    vi_ = Make(kVIKindTopLevel, "Entry.vi");
    EXPECT_NE(vi_, nullptr);
    Bytes map = {0, 0, 0x50, 0, 2, 0};
    map.insert(map.end(), connectors.begin(), connectors.end());
    map.insert(map.end(), {4, 0, 0x03, 0});
    map[0] = uInt8(map.size());
    map_ = DSNewHandle(map.size());
    std::memcpy(*map_, map.data(), map.size());
    space_ = DSNewHClr(ZR_DS_HEADER_SIZE + 4 * 32);
    vi_->connPane = map_;
    vi_->dataSpace = space_;
    return vi_;
  }

  VI *vi_ = nullptr;
  UHandle space_ = nullptr;
  UHandle map_ = nullptr;
};

TEST_F(EPPoolPropertyTest, Property547IsTheConnectorTypeOfThePoolsVI) {
  // Two terminals, an I32 input and a DBL output, written by hand:
  // size 20, code 0xF0, count 2, kind word 0, flags 0x100 and 0, then the
  // two terminal types.
  const Bytes connectors = {20, 0, 0xF0, 0, 2, 0, 0, 0, 0x00, 0x01, 0, 0, 4, 0, 0x03, 0, 4, 0, 0x0A, 0};
  VI *vi = WithConnectors(connectors);
  EPPool pool = {};
  ASSERT_EQ(AppOpenVIRefByName(ThisAppRefId(), VIName(vi), 0, 0, 0, &pool.viRef, nullptr, 0), kErrNone);

  uInt8 buffer[kVIPropBufferSize];
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(EPPoolGetVIProperty(&pool, buffer), kErrNone);
  EXPECT_EQ(Bytes(buffer, buffer + connectors.size()), connectors);
  EXPECT_EQ(buffer[connectors.size()], 0xEE) << "nothing past the type";

  EXPECT_EQ(EPPoolGetVIProperty(&pool, nullptr), kErrArg);
  EXPECT_EQ(EPPoolGetVIProperty(nullptr, buffer), kErrArg);
  EXPECT_EQ(CloseVIRef(pool.viRef), kErrNone);
  EXPECT_EQ(EPPoolGetVIProperty(&pool, buffer), kErrBadVIRef) << "a closed reference";
}

}  // namespace
