// Folders and volumes named by the configuration file: the drive table
// and path-typed keys under configuration tokens.
#include <cstring>
#include <string>

#include "tests/files/resources/rsrc_fixture.h"
#include "zr/app.h"
#include "zr/config.h"

namespace {
// Checks how drive letters, shares and folder keys from a configuration file turn into paths. The
// application's short name is set to "folders", the section WithConfig writes, and restored after
// each test. A test writes its configuration first and then calls the code that reads it; folder
// lookups also need WithTokenNames, which ties token numbers to key names.
class ConfigFolderTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "folders");
  }
  void TearDown() override {
    CloseEngineResources();
    UsePrefs("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    RsrcTest::TearDown();
  }
  void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  void WithConfig(const std::string &lines) {
    Write("prefs.ini", "[folders]\n" + lines);
    UsePrefs(Native("prefs.ini"));
  }
  // A chain whose string list 11400 names token 1 "firstFolder" and token
  // 2 "secondFolder".
  void WithTokenNames() {
    // The explicit length 2 keeps the leading zero byte, which would otherwise end the text. The
    // bytes hold the count 2, then each name after its length: 11 for "firstFolder", 12 for
    // "secondFolder". Splitting the literal after \x0b stops the "f" from being read as another
    // hex digit.
    WriteBytes("zrapp.rsc", RsrcBuilder().Add("STR#", 11400, BytesOf(std::string("\0\2", 2) +
                                                                     "\x0b" "firstFolder" "\x0c" "secondFolder"))
                                .Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), 0);
    ASSERT_NE(EngineResChain(), 0);
  }
  Path Held(const std::string &text) {
    Path p = ParsePath(text);
    EXPECT_NE(p, nullptr) << text;
    held_.push_back(p);
    return p;
  }
  char savedName_[256];
};

TEST_F(ConfigFolderTest, TheDriveTableMapsLettersAndSharesAndSkipsBadItems) {
  WithConfig("driveTable=\"D:=/mnt/d;nonsense;E=relative;\\\\srv\\sh=/net/sh;f:=/media/f\"\n");
  FReadVolumeTable();
  char letters[32];
  FMappedDriveLetters(letters, sizeof letters);
  // C is listed though the table has no item for it, "f" comes back as a capital, and "nonsense"
  // and the relative E folder add no letter.
  EXPECT_STREQ(letters, "CDF");
  EXPECT_EQ(Text(Held("D:\\x")), "/mnt/d/x");
  EXPECT_EQ(Text(Held("f:\\y")), "/media/f/y");
  EXPECT_EQ(Text(Held("\\\\srv\\sh\\z")), "/net/sh/z");
}

TEST_F(ConfigFolderTest, AConfiguredFolderOrTheFallback) {
  std::filesystem::create_directory(Native("there"));
  WithConfig("firstFolder=" + Native("there") + "\nsecondFolder=" + Native("missing") + "\n");
  WithTokenNames();
  Path fallback = P("fallback");

  Path found = nullptr;
  ASSERT_EQ(FGetConfigFolder(1, &found, fallback), 0);
  EXPECT_TRUE(FPathEqual(found, P("there")));
  // A key naming no existing folder, or a token without a key, gives the
  // fallback; without one the caller's path stays.
  ASSERT_EQ(FGetConfigFolder(2, &found, fallback), 0);
  EXPECT_TRUE(FPathEqual(found, fallback));
  // Token 1 first replaces the fallback in found with "there"; token 7, which the list does not
  // name, must then leave it.
  ASSERT_EQ(FGetConfigFolder(1, &found, nullptr), 0);
  ASSERT_EQ(FGetConfigFolder(7, &found, nullptr), 0);
  EXPECT_TRUE(FPathEqual(found, P("there")));
  FDestroyPath(&found);

  Path made = nullptr;
  ASSERT_EQ(FGetConfigFolder(2, &made, fallback), 0);
  // The result is a path of its own, equal to the fallback, so destroying it leaves the fallback
  // usable in the last call.
  ASSERT_NE(made, fallback);
  EXPECT_TRUE(FPathEqual(made, fallback));
  FDestroyPath(&made);
  EXPECT_EQ(FGetConfigFolder(1, nullptr, fallback), kErrArg);
}
}  // namespace
