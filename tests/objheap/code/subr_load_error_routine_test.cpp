// Routine slot 759: an error cluster whose source is the name the failing
// node keeps, or the node's name from the engine's diagram name list when
// it keeps none. The cluster is written by hand at its byte offsets
// (status 0, code 1, source handle 5).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/error_cluster.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/run_time_routine_table.h"

namespace {

// Checks what SetErrorFromNodeName writes into an error cluster for usable, cut-off, empty,
// missing and damaged node names. The fixture opens a scratch resource file holding three listed
// names, which the cases without a usable name fall back to. NewLStr takes the count apart from
// the text, so a case can store a count that disagrees with the bytes really there.
LStrHandle NewLStr(const std::string &text, int32 count) {
  auto h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()));
  (*h)->cnt = count;
  std::memcpy(LStrBuf(*h), text.data(), text.size());
  return h;
}

class NodeErrorRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(RMgrInit(), kErrNone);
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const Bytes file = RsrcBuilder().Add("STR#", kDiagramNameList, StringList({"Read File", "Add", "Wait"})).Build();
    // The file has to be on disk before OpenEngineResourcesIn is given its folder.
    WriteFile(folder + "/zrapp.rsc", std::string(file.begin(), file.end()));
    Path path = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(folder.data()), int32(folder.size()), &path), kErrNone);
    ASSERT_EQ(OpenEngineResourcesIn(path), kErrNone);
    FDestroyPath(&path);
  }
  void TearDown() override { CloseEngineResources(); }
};

TEST_F(NodeErrorRoutineTest, TheSourceIsTheNodesOwnNameElseItsListedName) {
  EXPECT_EQ(RunTimeRoutineTable()[kSlotSetErrorFromNodeName], reinterpret_cast<void *>(&SetErrorFromNodeName));
  const struct {
    const char *what;
    bool hasName;
    std::string name;
    // With "abc" the handle is 4 + 3 = 7 bytes, so a count of 40 points past its end.
    int32 count;  // the long string's count word
    // Counts from 1: index 2 picks "Add" out of "Read File", "Add", "Wait".
    int32 index;
    std::string source;
  } cases[] = {
      {"the node's own name", true, "Read Spreadsheet", 16, 2, "Read Spreadsheet"},
      {"up to its first NUL", true, std::string("Fir\0st", 6), 6, 2, "Fir"},
      {"no name: the listed name", false, "", 0, 2, "Add"},
      {"an empty name: the listed name", true, "", 0, 3, "Wait"},
      {"a count beyond the handle: the listed name", true, "abc", 40, 1, "Read File"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    uInt8 cluster[kErrClusterSize] = {};
    LStrHandle name = c.hasName ? NewLStr(c.name, c.count) : nullptr;
    EXPECT_EQ(SetErrorFromNodeName(cluster, 5, 7, name, c.index, nullptr), kErrNone);
    EXPECT_EQ(cluster[kErrClusterStatus], 1);
    int32 code = 0;
    // The code sits at offset 1, which is unaligned for an int32, so it is copied out rather than
    // read through a cast pointer.
    std::memcpy(&code, cluster + kErrClusterCode, 4);
    EXPECT_EQ(code, 7);
    LStrHandle source = nullptr;
    // Four bytes make a whole handle only where pointers are 32 bits wide.
    std::memcpy(&source, cluster + kErrClusterSource, 4);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*source)), size_t((*source)->cnt)), c.source);
    // The source is a handle of its own, released apart from the name passed in.
    DSDisposeHandle(reinterpret_cast<UHandle>(source));
    if (name) DSDisposeHandle(reinterpret_cast<UHandle>(name));
  }
}

}  // namespace
