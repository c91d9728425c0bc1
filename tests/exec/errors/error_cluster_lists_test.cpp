// Error sources from the engine's diagram name lists: the name modes, the
// argument number, an existing source before or after the name, and the
// error-source format read from the engine's string list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "fixtures/rsrc_builder.h"
#include "tests/exec/errors/error_cluster_fixture.h"
#include "zr/app.h"
#include "zr/error_cluster.h"
#include "zr/files.h"
#include "zr/path.h"
#include "zr/resources.h"

namespace {

// Writes string lists into a resource file, opens it as the engine's chain, and compares the names
// and cluster sources that come out. The chain is shared by the whole process, so each test puts
// its own lists in place before its first lookup, and EngineNameListsTest closes them afterwards.
// The tests go from the bare name lookup, through sources with an argument number or an existing
// source, to the stored format that joins a source with a call chain.
std::string PText(const uInt8 *p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

// Opens, as the engine's resource chain, a file in a new folder with the
// diagram name lists and what the builder adds: items 1 to 4 of the user
// names ('STR#') and items 1 to 3 of the data names ('DNm#'). Item 2 has
// the same name in both, item 4 no data name.
void OpenEngineNameLists(RsrcBuilder builder) {
  // Ends a chain left open earlier, so that the lists written below are the ones the lookups find.
  CloseEngineResources();
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  const Bytes file = builder.Add("STR#", kDiagramNameList, StringList({"Read File", "Add", "Wait", "Close"}))
                         .Add("DNm#", kDiagramNameList, StringList({"FRead", "Add", "WaitMs"}))
                         .Build();
  WriteFile(folder + "/zrapp.rsc", std::string(file.begin(), file.end()));
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(folder.data()), int32(folder.size()), &path), kErrNone);
  ASSERT_EQ(OpenEngineResourcesIn(path), kErrNone);
  FDestroyPath(&path);
  // A failed ASSERT returns from this helper only, not from the test, which is why callers wrap it
  // in ASSERT_NO_FATAL_FAILURE.
  ASSERT_NE(EngineResChain(), 0);
}

class EngineNameListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(RMgrInit(), kErrNone);
  }
  void TearDown() override { CloseEngineResources(); }
  static void OpenWith(RsrcBuilder builder) { OpenEngineNameLists(std::move(builder)); }
};

TEST_F(EngineNameListsTest, NameModes) {
  ASSERT_NO_FATAL_FAILURE(OpenWith(RsrcBuilder()));
  const struct {
    const char *what;
    int32 item, mode;
    bool ok;
    std::string expected;
  } cases[] = {
      {"mode 0: the data name", 1, 0, true, "FRead"},
      {"mode 0: no data name", 4, 0, false, ""},
      {"mode 1: the user name", 1, 1, true, "Read File"},
      {"mode 1: no such item", 9, 1, false, ""},
      {"mode 2: names that differ give both", 1, 2, true, "Read File\n[FRead]"},
      {"mode 2: the same name once", 2, 2, true, "Add"},
      {"mode 2: no data name, the user name", 4, 2, true, "Close"},
      {"mode 2: no user name", 9, 2, false, "???"},
      {"another mode: empty", 1, 3, true, ""},
  };
  for (const auto &c : cases) {
    // The buffer starts as the Pascal string "junk!" with count 5, so a case that expects empty
    // text passes only if the call itself sets the count to 0.
    uInt8 out[256] = {5, 'j', 'u', 'n', 'k', '!'};
    // In mode 2, item 1 gives "Read File", a line feed and "[FRead]", 17 characters; item 2 is
    // "Add" in both lists and comes out once, without brackets.
    const MgErr err = GetDiagramNameString(EngineResChain(), kDiagramNameList, c.item, out, c.mode);
    EXPECT_EQ(err == kErrNone, c.ok) << c.what << ": " << err;
    EXPECT_EQ(PText(out), c.expected) << c.what;
  }
}

TEST_F(EngineNameListsTest, SourcesFromTheListWithArgumentNumbers) {
  ASSERT_NO_FATAL_FAILURE(OpenWith(RsrcBuilder()));
  const struct {
    const char *what;
    int32 index, argument;
    std::string expected;
  } cases[] = {
      {"a positive argument number is added", 3, 2, "Wait (arg 2)"},
      {"argument number 0 adds nothing", 3, 0, "Wait"},
      {"a negative one neither", 3, -1, "Wait"},
      {"a missing name: no source, no argument", 12, 2, ""},
  };
  for (const auto &c : cases) {
    ErrorClusterBytes cluster;
    // Item 12 lies beyond the four names, yet the call answers no error and stores code 7; only
    // the source is empty, without " (arg 2)".
    EXPECT_EQ(SetErrorWithArg(cluster.bytes, 1, 7, c.index, c.argument, nullptr), kErrNone) << c.what;
    EXPECT_EQ(cluster.Source(), c.expected) << c.what;
    EXPECT_EQ(cluster.Code(), 7) << c.what;
  }
  ErrorClusterBytes plain;
  // Status 0 does not keep the source from being written: name 1 is stored while the status byte
  // stays 0.
  EXPECT_EQ(SetErrorFromStrList(plain.bytes, 0, 8, 1, nullptr), kErrNone);
  EXPECT_EQ(plain.Source(), "Read File");
  EXPECT_EQ(plain.bytes[0], 0);
}

TEST_F(EngineNameListsTest, AnExistingSourceBeforeOrAfterTheName) {
  ASSERT_NO_FATAL_FAILURE(OpenWith(RsrcBuilder()));
  // The text is the name, then a space and the detail if asked for, then the argument number. With
  // name 12 missing, "src", the joining space, an empty name and " in x.txt" leave two spaces in a
  // row.
  const struct {
    const char *what;
    const char *existing;  // null: no handle
    int32 index, argument, prepend, addDetail;
    std::string cluster, existingAfter;
  } cases[] = {
      {"no existing handle: as with an argument", nullptr, 3, 1, 1, 1, "Wait (arg 1)", ""},
      {"an empty existing handle: the same", "", 3, 1, 0, 1, "Wait (arg 1)", ""},
      {"prepend: the text, then a space and the existing source", "at step 4", 1, 2, 1, 1,
       "Read File in x.txt (arg 2) at step 4", "at step 4"},
      {"append: the existing source grows by a space and the text", "at step 4", 1, 2, 0, 0,
       "at step 4 Read File (arg 2)", "at step 4 Read File (arg 2)"},
      {"a missing name: empty text and no argument number", "src", 12, 3, 0, 1, "src  in x.txt", "src  in x.txt"},
  };
  for (const auto &c : cases) {
    ErrorClusterBytes cluster;
    LStrHandle existing = c.existing ? NewSource(c.existing) : nullptr;
    // The count byte 8 covers "in x.txt".
    const uInt8 detail[] = "\x08in x.txt";
    EXPECT_EQ(SetErrorWithSource(cluster.bytes, 1, 5, c.index, c.argument, existing, nullptr, c.prepend, c.addDetail,
                                 detail),
              kErrNone)
        << c.what;
    EXPECT_EQ(cluster.Source(), c.cluster) << c.what;
    // Only appending to a source that has text changes the caller's handle; prepending leaves it
    // as it was, and an empty one stays empty even with prepend 0.
    EXPECT_EQ(TextOf(existing), c.existingAfter) << c.what;
    // The handle still belongs to the caller after the call, whether or not it was grown.
    DSDisposeHandle(reinterpret_cast<UHandle>(existing));
  }
}

// The format is read once per process; the check runs in a child so that
// no earlier test's use decides it.
TEST_F(CallChainTest, TheStoredFormatJoinsSourceAndChain) {
  // Item 1 is the format, item 2 the source text used when the caller gives none: "Node" becomes
  // "Node <Top.vi>", no source "nowhere <Top.vi>".
  ASSERT_NO_FATAL_FAILURE(
      OpenEngineNameLists(RsrcBuilder().Add("STR#", kErrSourceStringList, StringList({"%P <%P>", "nowhere"}))));
  Chain chain = MakeChain({"Top.vi"});
  RunOnThisThread(chain.Innermost());
  // Runs in the child, where a failed EXPECT would not reach the parent's result, so each failing
  // step has its own exit code: 4, 5 or 6.
  const auto check = [&] {
    ErrorClusterBytes withSource, withoutSource;
    if (SetErrorCluster(withSource.bytes, 1, 1, kErrSourceCString, "Node", chain.Innermost())) return 4;
    if (SetErrorCluster(withoutSource.bytes, 1, 1, 0, nullptr, chain.Innermost())) return 5;
    return withSource.Source() == "Node <Top.vi>" && withoutSource.Source() == "nowhere <Top.vi>" ? 0 : 6;
  };
  // The fast style forks at the statement, so the child already has the open lists and the running
  // chain.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(std::_Exit(check()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
