// The connector-pane map of a VI that is in memory: a VI of that name
// loaded from the same path answers with a copy of the map it keeps, so
// no file is opened (none exists here); a VI of that name from another
// path does not answer for this one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/find_vi_file.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {

// A cluster of one I32 in machine order: size 10, code 0x50 with flags 0,
// one element, then the I32 (size 4, code 3).
const std::vector<uInt8> kMachineMap = {0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03, 0x00};
// The same map claiming 32 bytes it does not hold.
const std::vector<uInt8> kDamagedMap = {0x20, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03, 0x00};

class ConnectorPaneInMemoryTest : public VIRecordTest {
 protected:
  void TearDown() override {
    for (Path &p : paths_) FDestroyPath(&p);
    VIRecordTest::TearDown();
  }
  Path PathOf(const std::string &folder, const std::string &name) {
    paths_.push_back(FMakePath(nullptr, kPathAbsolute, PName("nowhere").p(), PName(folder).p(), PName(name).p(),
                               nullptr));
    return paths_.back();
  }
  // A listed VI loaded from folder/name, keeping map (none when empty).
  VI *Loaded(const std::string &folder, const std::string &name, const std::vector<uInt8> &map) {
    VI *vi = Make(kVIKindSubVI, name);
    if (!vi) return nullptr;
    vi->path = FEmptyPath(nullptr);
    EXPECT_EQ(FPathCpy(vi->path, PathOf(folder, name)), kErrNone);
    if (!map.empty()) {
      vi->connPane = DSNewHandle(map.size());
      std::memcpy(*vi->connPane, map.data(), map.size());
    }
    return vi;
  }
  std::vector<Path> paths_;
};

TEST_F(ConnectorPaneInMemoryTest, CopyOfTheKeptMapAtTheSamePath) {
  VI *vi = Loaded("a", "Mem.vi", kMachineMap);
  ASSERT_NE(vi, nullptr);
  UHandle map = nullptr;
  ASSERT_EQ(ReadConnectorPaneTypeMap(PathOf("a", "Mem.vi"), &map), kErrNone);
  ASSERT_NE(map, nullptr);
  EXPECT_NE(map, vi->connPane);  // a copy: the caller may dispose it
  ASSERT_EQ(AZGetHandleSize(map), int32(kMachineMap.size()));
  EXPECT_EQ(std::memcmp(*map, kMachineMap.data(), kMachineMap.size()), 0);
  AZDisposeHandle(map);
  EXPECT_EQ(DSGetHandleSize(vi->connPane), int32(kMachineMap.size()));
}

TEST_F(ConnectorPaneInMemoryTest, OtherCasesTable) {
  ASSERT_NE(Loaded("a", "Mem.vi", kMachineMap), nullptr);
  ASSERT_NE(Loaded("a", "NoMap.vi", {}), nullptr);
  ASSERT_NE(Loaded("a", "Damaged.vi", kDamagedMap), nullptr);
  struct Case {
    const char *folder;
    const char *name;
    MgErr err;
  };
  const Case cases[] = {
      {"b", "Mem.vi", kErrNotFound},       // same name, another file: that file is looked for
      {"a", "NoMap.vi", kErrNotFound},     // the VI keeps no map
      {"a", "Damaged.vi", kErrBadData},    // a kept map that does not hold what it claims
      {"a", "Unknown.vi", kErrNotFound},   // nothing in memory, no file
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UHandle map = nullptr;
    EXPECT_EQ(ReadConnectorPaneTypeMap(PathOf(c.folder, c.name), &map), c.err);
    EXPECT_EQ(map, nullptr);
  }
}

}  // namespace
