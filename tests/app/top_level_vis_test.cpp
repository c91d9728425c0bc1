// The top-level VIs: the paths of list 200 of the engine's resources opened
// at start-up unless "skipAutoLaunchVIs" is set (relative paths logged and
// skipped), and the top-level entries of a VI library, all of them and
// only them whatever the order of their names.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/objheap/vi_record_fixture.h"
#include "fixtures/rsrc_builder.h"
#include "tests/support/path_list_builder.h"
#include "zr/app.h"
#include "zr/app_services.h"
#include "zr/config.h"
#include "zr/editor.h"
#include "zr/exit_status.h"
#include "zr/files.h"
#include "zr/vi_search_path.h"

namespace {

Path PathOf(const std::string &text) {
  Path path = nullptr;
  EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
  return path;
}

std::string TextOf(Path path) {
  char text[2048] = "";
  if (path) (void)FPathToCText(path, text, int32(sizeof text));
  return text;
}

class TopLevelVIsTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ASSERT_EQ(RMgrInit(), 0);
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "toplevel");
    RecentFilesClear();
    DlgScriptReset();
  }
  void TearDown() override {
    CloseEngineResources();
    UsePrefs("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    RecentFilesClear();
    DlgScriptReset();
    ResetExitStatus();
    SetAppOpenMode(0);
    VIRecordTest::TearDown();
  }
  void Configure(const std::string &lines) {
    UsePrefs(OnDisk("top.ini", Text("[toplevel]\n" + lines)));
  }
  static Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }
  static void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  // A library of entries (name, top-level) in that directory order, of
  // the type given.
  std::string Library(const std::string &name, const std::vector<std::pair<std::string, bool>> &entries,
                      const std::string &type = "ZRIN") {
    VILibraryBuilder builder;
    for (const auto &[entry, top] : entries) {
      LibFile file = LibEntry(entry, type, LibTestVIFile(type, Bytes{1, 2, 3}));
      file.flags = top ? 0x10 : 0;
      builder.Add(file);
    }
    return OnDisk(name, builder.Build());
  }

 private:
  char savedName_[256];
};

TEST_F(TopLevelVIsTest, StartUpPathsAreOpenedUnlessSkippedAndRelativeOnesAreLogged) {
  const std::string absolute = VIFileOnDisk("Start.vi");
  const std::string zrapp = OnDisk("zrapp.rsc", RsrcBuilder()
                                                     .Add("PTH#", 200, PathList({"relative/One.vi", absolute,
                                                                                 "Two.vi"}))
                                                     .Build());
  Path folder = PathOf(zrapp.substr(0, zrapp.rfind('/')));
  ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);
  FDestroyPath(&folder);
  const struct {
    const char *config;
    bool launched;
  } cases[] = {
      {"", true},
      {"skipAutoLaunchVIs=False\n", true},
      {"skipAutoLaunchVIs=True\n", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.config);
    Configure(c.config);
    const std::string log = CaptureDebugOutput([] { EXPECT_EQ(AutoLaunchVIs(), kErrNone); });
    EXPECT_EQ(log.find("Could not launch VI relative/One.vi (bad path type)") != std::string::npos, c.launched)
        << log;
    EXPECT_EQ(log.find("Could not launch VI Two.vi (bad path type)") != std::string::npos, c.launched) << log;
    EXPECT_EQ(log.find("Start.vi (bad path type)"), std::string::npos);
    // The absolute path is opened: its VI is not in memory, so the open
    // fails and says so.
    EXPECT_EQ(log.find("cannot open \"" + absolute + "\": error 7") != std::string::npos, c.launched) << log;
  }
}

TEST_F(TopLevelVIsTest, EveryTopLevelEntryOfALibraryOpensWhateverTheNameOrder) {
  // The VIs are not in memory: each open tried fails and says so, and the
  // last one tried is the latest recent file. Both top-level entries
  // "Alpha.vi" and "Beta.vi" are tried, in name order whatever the
  // directory order, and the entry that is not top-level never is.
  const struct {
    const char *what;
    std::vector<std::pair<std::string, bool>> entries;
  } cases[] = {
      {"in name order", {{"Alpha.vi", true}, {"Beta.vi", true}, {"Zed.vi", false}}},
      {"in reverse order", {{"Zed.vi", false}, {"Beta.vi", true}, {"Alpha.vi", true}}},
      {"another entry between", {{"Alpha.vi", true}, {"Aaa.vi", false}, {"Beta.vi", true}}},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string library = Library("lib" + std::to_string(++n) + ".qrb", c.entries);
    RecentFilesClear();
    Path path = PathOf(library);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenLibraryTopLevelVIs(path, 0), kErrNone);
    const std::string tried = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tried, "cannot open \"" + library + "/Alpha.vi\": error 7 (File or VI not found.)\ncannot open \"" +
                         library + "/Beta.vi\": error 7 (File or VI not found.)\n");
    EXPECT_EQ(TextOf(RecentFilesLatest()), library + "/Beta.vi");
    EXPECT_NE(TextOf(path), "") << "the path stays the caller's";
    FDestroyPath(&path);
    EXPECT_EQ(DlgScriptFileDialogsShown(), 0);
  }
}

TEST_F(TopLevelVIsTest, ALibraryWithoutTopLevelEntriesAsksTheUserAndCancelGives43) {
  for (const auto &entries : std::vector<std::vector<std::pair<std::string, bool>>>{{{"Plain.vi", false}}, {}}) {
    DlgScriptReset();
    const std::string library = Library("none" + std::to_string(entries.size()) + ".qrb", entries);
    Path path = PathOf(library);
    EXPECT_EQ(OpenLibraryTopLevelVIs(path, 0), kErrCancelled);
    EXPECT_EQ(DlgScriptFileDialogsShown(), 1);
    FDestroyPath(&path);
  }
  Path notALibrary = PathOf(OnDisk("text.qrb", Text("plain text")));
  EXPECT_NE(OpenLibraryTopLevelVIs(notALibrary, 0), kErrNone);
  FDestroyPath(&notALibrary);
}

// A library whose directory is missing or damaged fails with the
// directory's error; it is not taken for a library without top-level VIs,
// so nobody is asked to pick one of its VIs.
TEST_F(TopLevelVIsTest, ADamagedDirectoryFailsWithoutAskingTheUser) {
  const LibFile entry = LibEntry("Top.vi", "ZRIN", LibTestVIFile("ZRIN", Bytes{1, 2, 3}));
  const struct {
    const char *what;
    Bytes file;
  } cases[] = {
      {"no directory", VILibraryBuilder().Add(entry).Without("ADir", 0).Build()},
      {"damaged header", VILibraryBuilder().Add(entry).Directory(Bytes(24, 0xEE)).Build()},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DlgScriptReset();
    Path path = PathOf(OnDisk("damaged" + std::to_string(++n) + ".qrb", c.file));
    const MgErr err = OpenLibraryTopLevelVIs(path, 0);
    EXPECT_NE(err, kErrNone);
    EXPECT_NE(err, kErrCancelled);
    EXPECT_EQ(DlgScriptFileDialogsShown(), 0);
    FDestroyPath(&path);
  }
}

TEST_F(TopLevelVIsTest, ATemplateEntrySetsTheTemplateOpenMode) {
  // The open mode the loader finds when it opens the entry (the VIs are
  // not in memory and fail to open, which leaves the mode as set).
  const struct {
    const char *type;
    int32 before, after;
  } cases[] = {
      {"sVIN", 0, 3},
      {"sVCC", 1, 3},
      {"ZRIN", 0, 0},
      {"ZRIN", 1, 1},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.type) + " from " + std::to_string(c.before));
    const std::string library = Library("tmpl" + std::to_string(++n) + ".qrb", {{"Entry.vit", true}}, c.type);
    SetAppOpenMode(c.before);
    Path path = PathOf(library);
    testing::internal::CaptureStderr();
    (void)OpenLibraryTopLevelVIs(path, 0);
    const std::string tried = testing::internal::GetCapturedStderr();
    EXPECT_NE(tried.find("Entry.vit"), std::string::npos) << tried;
    EXPECT_EQ(AppOpenMode(), c.after);
    FDestroyPath(&path);
  }
}

}  // namespace
