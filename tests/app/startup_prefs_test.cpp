// The preferences read at start-up: each token by its value type into the
// shell's settings record, the tokens bounded or mapped on the way in, the
// server access lists, the drawing settings, the VI search path, the
// default numeric formats, the application file's flag and the library
// extension's handler, from a configuration file and without one.
#include "zr/startup_prefs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "draw/postscript/postscript_internal.h"
#include "fixtures/app_file_builder.h"
#include "fixtures/vi_library_builder.h"
#include "platform/net/socket.h"
#include "platform/registry/registry.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/recent_path_lists.h"
#include "zr/server_access.h"
#include "zr/special_folders.h"
#include "zr/vi_search_path.h"

namespace {
using Entries = std::vector<std::string>;

// The names of the file of each entry of a recent list, in order.
std::vector<std::string> EntryNames(int32 count, Path (*entry)(int32)) {
  std::vector<std::string> names;
  for (int32 i = 0; i < count; ++i) {
    uInt8 name[256];
    if (FNamePtr(entry(i), name) != kErrNone) return {"<bad entry>"};
    names.emplace_back(reinterpret_cast<const char *>(name + 1), name[0]);
  }
  return names;
}
}  // namespace

class StartupPrefsTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    home_.emplace(root_);  // the key stores too
    std::memcpy(savedShortName_, TheAppGlobals()->shortName, sizeof savedShortName_);
    std::strcpy(TheAppGlobals()->shortName, "prefs");
    *TheShellSettings() = ShellSettings{};
    *TheDrawingPrefs() = DrawingPrefs{};
    OpenChain({});
  }
  // The engine's chain: the token names, the mode lists and the given
  // version records.
  void OpenChain(const std::vector<std::pair<int32, Bytes>> &versions) {
    CloseEngineResources();
    // Key "keyN" names token N.
    std::vector<std::string> names(kShellTokenLimit);
    for (size_t i = 0; i < names.size(); ++i) names[i] = "key" + std::to_string(i + 1);
    RsrcBuilder chain;
    chain.Add("STR#", 11400, StringList(names))
        .Add("STR#", 11200, StringList({"never", "ask", "always"}))
        .Add("STR#", 11240, StringList({"off", "on"}));
    for (const auto &[id, bytes] : versions) chain.Add("vers", id, bytes);
    WriteBytes("zrapp.rsc", chain.Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), 0);
  }
  void TearDown() override {
    FreeStartupPreferences();
    UsePrefsFile("");
    std::memcpy(TheAppGlobals()->shortName, savedShortName_, sizeof savedShortName_);
    CloseEngineResources();
    home_.reset();
    RsrcTest::TearDown();
  }
  void UsePrefsFile(const std::string &file) {
    std::string app = "app", pref = "-pref", path = file;
    char *argv[] = {app.data(), pref.data(), path.data()};
    CfgSetPrefsPath(3, argv);
  }
  // The configuration file holds `lines` under the section.
  void UsePrefs(const std::string &lines) {
    Write("prefs.ini", "[prefs]\n" + lines);
    UsePrefsFile(Native("prefs.ini"));
  }
  // Reads the preferences from a file holding `lines`.
  void ReadFrom(const std::string &lines) {
    UsePrefs(lines);
    ReadStartupPreferences();
  }
  int32 Token(int32 token) { return TheShellSettings()->tokens[token]; }
  // The default value of a key of the classes root, made when missing.
  static void SetClassDefault(const std::string &subKey, const std::string &value) {
    platform::RegKey key = 0;
    ASSERT_EQ(platform::RegCreateKey(platform::kRegClassesRoot, subKey.c_str(), platform::kKeyAllAccess, &key),
              platform::kRegOk);
    EXPECT_EQ(platform::RegSetValue(key, "", platform::kRegSz, value.c_str(), uint32_t(value.size() + 1)),
              platform::kRegOk);
    platform::RegCloseKey(key);
  }
  static std::string ClassDefault(const std::string &subKey) {
    platform::RegKey key = 0;
    if (platform::RegOpenKey(platform::kRegClassesRoot, subKey.c_str(), platform::kKeyRead, &key) != platform::kRegOk)
      return "<no key>";
    char value[256] = {};
    uint32_t size = sizeof value - 1;
    const int32_t err = platform::RegQueryValue(key, "", nullptr, value, &size);
    platform::RegCloseKey(key);
    return err == platform::kRegOk ? std::string(value) : "<no value>";
  }

  char savedShortName_[256];
  std::optional<ScratchHome> home_;
};

TEST_F(StartupPrefsTest, WithoutAFileEachSettingKeepsItsDefault) {
  UsePrefsFile(Native("missing.ini"));
  ReadStartupPreferences();
  for (int32 token : {4, 19, 17, 178, 272, 18, 20, 375}) EXPECT_EQ(Token(token), 0) << token;
  EXPECT_EQ(Token(167), 1);  // pinned up to its floor
  EXPECT_EQ(TheShellSettings()->scales[0], 0.0f);
  EXPECT_EQ(SrvrAccessList(kVIServerTCPAccess), Entries{});
  EXPECT_EQ(SrvrAccessList(kVIServerVIAccess), Entries{"+*"});
  EXPECT_EQ(SrvrAccessList(kWebServerTCPAccess), Entries{"+*"});
  const DrawingPrefs &drawing = *TheDrawingPrefs();
  EXPECT_EQ(drawing.ditherBW, 0);
  EXPECT_EQ(drawing.compressPictures, 0);  // 248 is off until set
  EXPECT_EQ(drawing.mngAnimate, 0);
  EXPECT_EQ(drawing.mngMinFrameDelay, 0);
}

TEST_F(StartupPrefsTest, EachValueTypeIsReadIntoItsToken) {
  ReadFrom(
      "key4=00FF8000\nkey107=transparent\nkey19=True\nkey414=True\nkey17=42\nkey374=-7\n"
      "key171=1.5\nkey174=-0.25\nkey63=True\nkey64=True\nkey77=True\nkey281=True\n");
  EXPECT_EQ(uInt32(Token(4)), 0x00FF8000u);
  EXPECT_EQ(uInt32(Token(107)), 0x01000000u);  // transparent
  EXPECT_EQ(Token(19), 1);
  EXPECT_EQ(Token(414), 1);
  EXPECT_EQ(Token(17), 42);
  EXPECT_EQ(Token(374), -7);
  EXPECT_EQ(TheShellSettings()->scales[0], 1.5f);
  EXPECT_EQ(TheShellSettings()->scales[3], -0.25f);
  EXPECT_EQ(TheDrawingPrefs()->ditherBW, 1);
  EXPECT_EQ(TheDrawingPrefs()->ditherBWPrinting, 1);
  EXPECT_EQ(TheDrawingPrefs()->printInColor, 1);
  EXPECT_EQ(TheDrawingPrefs()->mngAnimate, 1);
}

// PostScript printing writes images in colour when the configuration's
// colour PostScript token is on, in grey otherwise.
TEST_F(StartupPrefsTest, ColourPostScriptFollowsItsToken) {
  ReadFrom("key76=True\n");
  EXPECT_TRUE(PSColorPostScript());
  ReadFrom("key76=False\n");
  EXPECT_FALSE(PSColorPostScript());
}

TEST_F(StartupPrefsTest, BoundedTokensAreBroughtIntoTheirRange) {
  struct Case {
    int32 token;
    std::string text;
    int32 expected;
  } cases[] = {
      {167, "0", 1},    {167, "-5", 1}, {167, "50", 50}, {167, "99", 99},
      {167, "100", 99}, {272, "71", 7}, {272, "63", 63}, {272, "64", 0},
  };
  for (const Case &c : cases) {
    *TheShellSettings() = ShellSettings{};
    ReadFrom("key" + std::to_string(c.token) + "=" + c.text + "\n");
    EXPECT_EQ(Token(c.token), c.expected) << c.token << "=" << c.text;
  }
}

TEST_F(StartupPrefsTest, TheMinimumFrameDelayIsRaisedToTenWhenPositive) {
  struct Case {
    std::string text;
    int32 expected;
  } cases[] = {{"1", 10}, {"9", 10}, {"10", 10}, {"250", 250}, {"0", 0}, {"-3", 0}};
  for (const Case &c : cases) {
    *TheDrawingPrefs() = DrawingPrefs{};
    ReadFrom("key291=" + c.text + "\n");
    EXPECT_EQ(TheDrawingPrefs()->mngMinFrameDelay, c.expected) << c.text;
  }
}

TEST_F(StartupPrefsTest, PictureCompressionNeedsBothTokens) {
  struct Case {
    std::string lines;
    Bool32 expected;
  } cases[] = {
      {"key248=True\n", 1},  // 249 defaults to on
      {"key248=True\nkey249=False\n", 0},
      {"key249=True\n", 0},
      {"key248=False\nkey249=True\n", 0},
  };
  for (const Case &c : cases) {
    *TheDrawingPrefs() = DrawingPrefs{};
    ReadFrom(c.lines);
    EXPECT_EQ(TheDrawingPrefs()->compressPictures, c.expected) << c.lines;
  }
}

TEST_F(StartupPrefsTest, StringTokensSelectTheModeTheirListNames) {
  ReadFrom("key18=ask\nkey20=always\nkey375=on\n");
  EXPECT_EQ(Token(18), 1);
  EXPECT_EQ(Token(20), 2);
  EXPECT_EQ(Token(375), 1);

  // A text no list item holds keeps the mode; so does a mode past the
  // token's own count (token 375 has two).
  TheShellSettings()->tokens[18] = 2;
  TheShellSettings()->tokens[375] = 1;
  ReadFrom("key18=sometimes\nkey375=always\nkey20=never\n");
  EXPECT_EQ(Token(18), 2);
  EXPECT_EQ(Token(375), 1);
  EXPECT_EQ(Token(20), 0);
}

TEST_F(StartupPrefsTest, AccessListsGoToTheServers) {
  ReadFrom("key178=True\nkey181=+host.example;-10.0.0.*\nkey182=-secret*.vi;+*\nkey240=+*.example\n");
  EXPECT_EQ(SrvrAccessList(kVIServerTCPAccess), (Entries{"+host.example", "-10.0.0.*"}));
  EXPECT_EQ(SrvrAccessList(kVIServerVIAccess), (Entries{"-secret*.vi", "+*"}));
  EXPECT_EQ(SrvrAccessList(kWebServerTCPAccess), Entries{"+*.example"});

  // With the VI server's TCP access off, its list is empty whatever the file holds.
  ReadFrom("key178=False\nkey181=+host.example\n");
  EXPECT_EQ(SrvrAccessList(kVIServerTCPAccess), Entries{});

  FreeStartupPreferences();
  EXPECT_EQ(SrvrAccessList(kVIServerVIAccess), Entries{});
}

TEST_F(StartupPrefsTest, RecentPathListsAreReadAndTrimmedToTheirMaximum) {
  UsePrefsFile(Native("missing.ini"));
  ReadStartupPreferences();
  EXPECT_EQ(RecentVIsCount(), 0);
  EXPECT_EQ(KeptPathCount(), 0);
  EXPECT_FALSE(RecentVIsShowFullPaths());

  ReadFrom("key226=2\nkey227=True\nkey228=/a/x.vi;/b/y.vi;/c/z.vi\nkey237=1\nkey238=/k/one.vi;/k/two.vi\n");
  EXPECT_EQ(EntryNames(RecentVIsCount(), RecentVIsEntry), (Entries{"x.vi", "y.vi"}));
  EXPECT_TRUE(RecentVIsShowFullPaths());
  EXPECT_FALSE(RecentVIsAmbiguous());
  EXPECT_EQ(EntryNames(KeptPathCount(), KeptPathEntry), Entries{"one.vi"});
  EXPECT_EQ(RecentVIsEntry(2), nullptr);

  // Two entries of one file name in different folders are ambiguous, until
  // the trim removes one.
  ReadFrom("key228=/a/x.vi;/b/x.vi\n");
  EXPECT_EQ(RecentVIsCount(), 2);  // the default maximum is 10
  EXPECT_TRUE(RecentVIsAmbiguous());
  ReadFrom("key226=1\nkey228=/a/x.vi;/b/x.vi\n");
  EXPECT_EQ(RecentVIsCount(), 1);
  EXPECT_FALSE(RecentVIsAmbiguous());

  // The maximum is pinned to 0..50.
  std::string many;
  for (int i = 0; i < 55; ++i) many += (i ? ";/m/" : "/m/") + std::to_string(i) + ".vi";
  ReadFrom("key226=60\nkey228=" + many + "\nkey237=-3\nkey238=/k/one.vi\n");
  EXPECT_EQ(RecentVIsCount(), 50);
  EXPECT_EQ(EntryNames(1, RecentVIsEntry), Entries{"0.vi"});
  EXPECT_EQ(KeptPathCount(), 0);

  FreeStartupPreferences();
  EXPECT_EQ(RecentVIsCount(), -1);
  EXPECT_EQ(KeptPathCount(), -1);
}

TEST_F(StartupPrefsTest, ALanguageWithARegionCodeTurnsItsTokenOnByDefault) {
  // The language record: its version word, then the signed 16-bit region.
  OpenChain({{5, Bytes{0x07, 0x15, 0x80, 0x01, 0x00, 0x03}}});
  UsePrefsFile(Native("missing.ini"));
  ReadStartupPreferences();
  EXPECT_EQ(Token(187), 1);
  ReadFrom("key187=False\n");
  EXPECT_EQ(Token(187), 0);  // the file still decides

  *TheShellSettings() = ShellSettings{};
  OpenChain({{5, Bytes{0x07, 0x15, 0x80, 0x01, 0x00, 0x00}}});
  UsePrefsFile(Native("missing.ini"));
  ReadStartupPreferences();
  EXPECT_EQ(Token(187), 0);
}

TEST_F(StartupPrefsTest, LiteralKeysAreReadByTheirValueType) {
  ReadFrom(
      "VisaSelectionIndex=3\nsuppressPopups=True\nPlotHitThreshold=7\nFindSpaceCreateZone=12\n"
      "suppressFileDlgForMissingVIs=True\nnotAKey=5\n");
  EXPECT_EQ(ShellLiteralSetting("VisaSelectionIndex"), 3);
  EXPECT_EQ(ShellLiteralSetting("suppressPopups"), 1);
  EXPECT_EQ(ShellLiteralSetting("PlotHitThreshold"), 7);
  EXPECT_EQ(ShellLiteralSetting("FindSpaceCreateZone"), 12);
  EXPECT_EQ(ShellLiteralSetting("suppressFileDlgForMissingVIs"), 1);
  EXPECT_EQ(ShellLiteralSetting("nixBadWires"), 0);  // not in the file
  EXPECT_EQ(ShellLiteralSetting("notAKey"), 0);      // not a start-up key

  // A value of the wrong type keeps what the record held.
  ReadFrom("VisaSelectionIndex=many\n");
  EXPECT_EQ(ShellLiteralSetting("VisaSelectionIndex"), 3);
}

// The VI search path of token 3, or the default list; where its first
// "<foundvi>" entry of one or two components stands.
TEST_F(StartupPrefsTest, TheSearchPathComesFromItsTokenOrTheDefaults) {
  struct Case {
    std::string lines;
    Entries firstNames;  // the first component of each entry
    int32 foundAt;
    bool recursive;
  } cases[] = {
      {"", {"<topvi>", "<foundvi>", "<corelib>", "<userlib>", "<drvlib>"}, 1, false},
      {"key3=\n", {"<topvi>", "<foundvi>", "<corelib>", "<userlib>", "<drvlib>"}, 1, false},
      {"key3=/a/b;<foundvi>;<corelib>\n", {"C", "<foundvi>", "<corelib>"}, 1, false},
      {"key3=<topvi>;/x;<FoundVI>\\*\n", {"<topvi>", "C", "<FoundVI>"}, 2, true},
      // Three components are no "<foundvi>" entry; a named sub-folder is
      // one, but not recursive.
      {"key3=<foundvi>\\a\\b;<foundvi>\\sub;<foundvi>\n", {"<foundvi>", "<foundvi>", "<foundvi>"}, 1, false},
      {"key3=/a;<corelib>\n", {"C", "<corelib>"}, -1, false},
      {"key3=/<foundvi>\n", {"C"}, -1, false},  // a real folder of that name
  };
  for (const Case &c : cases) {
    UsePrefs(c.lines);
    ASSERT_EQ(InitVISearchPath(), kErrNone) << c.lines;
    Entries names;
    for (int32 i = 0; i < VISearchPathCount(); ++i) {
      uInt8 name[256];
      ASSERT_EQ(FNthName(VISearchPathEntry(i), 0, name), kErrNone);
      names.emplace_back(reinterpret_cast<const char *>(name + 1), name[0]);
    }
    EXPECT_EQ(names, c.firstNames) << c.lines;
    EXPECT_EQ(VISearchPathFoundVIPosition(), c.foundAt) << c.lines;
    EXPECT_EQ(VISearchPathFoundVIRecursive(), c.recursive) << c.lines;
  }
  DisposeVISearchPath();
}

// Where the launcher's folder holds no "corelib", the engine folder holds
// the libraries and missing VIs are never asked for, whatever the file says.
TEST_F(StartupPrefsTest, TheEngineLayoutSuppressesTheMissingVIDialog) {
  std::filesystem::create_directories(Native("full/corelib"));
  std::filesystem::create_directories(Native("runtime/engine/corelib"));
  struct Case {
    const char *launcher;
    std::string lines;
    int32 expected;
  } cases[] = {
      {"full", "", 0},
      {"full", "suppressFileDlgForMissingVIs=True\n", 1},
      {"runtime", "", 1},
      {"runtime", "suppressFileDlgForMissingVIs=False\n", 1},
  };
  for (const Case &c : cases) {
    *TheShellSettings() = ShellSettings{};
    UsePrefs(c.lines);
    ASSERT_EQ(SetUpLibraryFolders(P(c.launcher)), kErrNone);
    ReadStartupPreferences();
    EXPECT_EQ(ShellLiteralSetting("suppressFileDlgForMissingVIs"), c.expected) << c.launcher << " " << c.lines;
    EXPECT_EQ(DisposeSpecialDirs(), kErrNone);
  }
}

// The default display formats of new numerics are kept only when they are
// usable numeric display formats.
TEST_F(StartupPrefsTest, DefaultNumericFormatsAreKeptOnlyWhenUsable) {
  const auto text = [](LStrHandle h) {
    return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string("<none>");
  };
  struct Case {
    std::string format;
    bool usable;
  } cases[] = {
      {"%.3f", true},        {"%#x", true}, {"Volts: %5.2e V", true},
      {"%_4g%%", true},      {"%h", false},  // accepted by the spec grammar, but no display format
      {"%q", false},                         // no conversion letter
      {"%--f", false},                       // a flag twice
      {"plain text", false},                 // no conversion at all
      {"%<%H", false},                       // a time format never closed
  };
  for (const Case &c : cases) {
    FreeStartupPreferences();
    ReadFrom("defaultIndicatorFormat=" + c.format + "\ndefaultControlFormat=" + c.format + "\n");
    const std::string expected = c.usable ? c.format : "<none>";
    EXPECT_EQ(text(TheShellSettings()->indicatorFormat), expected) << c.format;
    EXPECT_EQ(text(TheShellSettings()->controlFormat), expected) << c.format;
  }

  // An unusable format leaves the one read before; each key is its own.
  FreeStartupPreferences();
  ReadFrom("defaultIndicatorFormat=%.1f\ndefaultControlFormat=%d\n");
  ReadFrom("defaultIndicatorFormat=%h\n");
  EXPECT_EQ(text(TheShellSettings()->indicatorFormat), "%.1f");
  EXPECT_EQ(text(TheShellSettings()->controlFormat), "%d");
  FreeStartupPreferences();
  EXPECT_EQ(TheShellSettings()->indicatorFormat, nullptr);
  EXPECT_EQ(TheShellSettings()->controlFormat, nullptr);
}

TEST_F(StartupPrefsTest, TheDocumentClassTokenNeedsItsRegisteredClass) {
  std::filesystem::create_directories(Native("full/corelib"));
  ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);  // the full table of document types
  SetClassDefault(".QRB", "KeploLibrary");
  // Without the class the key leaves the file and the token is off; the
  // library's handler stays.
  ReadFrom("key282=True\nkey19=True\n");
  EXPECT_EQ(Token(282), 0);
  EXPECT_EQ(Read("prefs.ini").find("key282"), std::string::npos) << Read("prefs.ini");
  EXPECT_NE(Read("prefs.ini").find("key19=True"), std::string::npos) << Read("prefs.ini");
  EXPECT_EQ(ClassDefault(".QRB"), "KeploLibrary");

  // With the class, the token chooses the handler of the library extension
  // alone; other document types and extensions never registered are left.
  SetClassDefault("CLSID\\{855E8C10-1091-4B40-A879-FD7084710CB1}", "");
  SetClassDefault(".VI", "KeploInstrument");
  ReadFrom("key282=True\n");
  EXPECT_EQ(Token(282), 1);
  EXPECT_NE(Read("prefs.ini").find("key282=True"), std::string::npos) << Read("prefs.ini");
  EXPECT_EQ(ClassDefault(".QRB"), "CLSID\\{855E8C10-1091-4B40-A879-FD7084710CB1}");
  EXPECT_EQ(ClassDefault(".VI"), "KeploInstrument");
  EXPECT_EQ(ClassDefault(".SPRELL"), "<no key>");
  // Without a value in the file the token is whether the library is on
  // the shell extension's handler now, so the handler stays.
  *TheShellSettings() = ShellSettings{};
  ReadFrom("key19=True\n");
  EXPECT_EQ(Token(282), 1);
  EXPECT_EQ(ClassDefault(".QRB"), "CLSID\\{855E8C10-1091-4B40-A879-FD7084710CB1}");
  ReadFrom("key282=False\n");
  EXPECT_EQ(Token(282), 0);
  EXPECT_EQ(ClassDefault(".QRB"), "ZorrelLibrary");
  TheShellSettings()->tokens[282] = 1;
  ReadFrom("key19=True\n");
  EXPECT_EQ(Token(282), 0);
  EXPECT_EQ(ClassDefault(".QRB"), "ZorrelLibrary");

  // Where the engine folder holds the libraries, the library extension is
  // none of its document types.
  std::filesystem::create_directories(Native("runtime/engine/corelib"));
  EXPECT_EQ(DisposeSpecialDirs(), kErrNone);
  ASSERT_EQ(SetUpLibraryFolders(P("runtime")), kErrNone);
  ReadFrom("key282=True\n");
  EXPECT_EQ(Token(282), 1);
  EXPECT_EQ(ClassDefault(".QRB"), "ZorrelLibrary");
  EXPECT_EQ(DisposeSpecialDirs(), kErrNone);
}

TEST_F(StartupPrefsTest, PathTokensAreKeptUntilShutdown) {
  ReadFrom("key242=/data/logs\n");
  ASSERT_NE(TheShellSettings()->folders[0], nullptr);
  EXPECT_EQ(EntryNames(1, [](int32) { return TheShellSettings()->folders[0]; }), Entries{"logs"});
  EXPECT_EQ(TheShellSettings()->folders[1], nullptr);

  ReadFrom("key242=/data/other\nkey244=/spool\n");
  EXPECT_EQ(EntryNames(1, [](int32) { return TheShellSettings()->folders[0]; }), Entries{"other"});
  EXPECT_EQ(EntryNames(1, [](int32) { return TheShellSettings()->folders[1]; }), Entries{"spool"});

  FreeStartupPreferences();
  EXPECT_EQ(TheShellSettings()->folders[0], nullptr);
  EXPECT_EQ(TheShellSettings()->folders[1], nullptr);
}

// The application file's flag resource may turn token 177 off. The
// application file is this test program with a library appended that
// holds the resource; run as a child, it reads a file that turns the token
// on.
TEST_F(StartupPrefsTest, TheApplicationFilesFlagMayTurnItsTokenOff) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  self.resize(size_t(n));
  struct Case {
    const char *what;
    std::optional<Bytes> flag;  // 'FLAG' 1500
    const char *expected;       // token 177
  } cases[] = {
      {"bit 0 of the first byte clear", Bytes{0xFE, 0x01}, "0"},
      {"bit 0 of the first byte set", Bytes{0x01, 0x00}, "1"},
      {"no flag resource", std::nullopt, "1"},
      {"an empty flag resource", Bytes{}, "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VILibraryBuilder library;
    if (c.flag) library.Replace("FLAG", 1500, *c.flag);
    const std::string app = Native("app");
    // The program is copied, not read: the 32-bit address space of a
    // sanitizer build does not hold it several times over.
    std::filesystem::remove(app);
    std::filesystem::copy_file(self, app);
    Bytes tail = BuildAppFile({}, library.Build(), 0);
    PutBig32(tail, tail.size() - 4, uint32_t(std::filesystem::file_size(self)));  // where the library starts
    std::ofstream(app, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char *>(tail.data()), std::streamsize(tail.size()));
    ASSERT_EQ(chmod(app.c_str(), 0755), 0);
    setenv("ZR_TEST_FLAG_TOKEN", c.expected, 1);
    std::string output;
    const int code = RunChild(
        app, {app, "--gtest_also_run_disabled_tests", "--gtest_filter=StartupPrefsTest.DISABLED_ApplicationSide"},
        &output);
    unsetenv("ZR_TEST_FLAG_TOKEN");
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  }
}

// Runs only inside the application file made above.
TEST_F(StartupPrefsTest, DISABLED_ApplicationSide) {
  const char *expected = getenv("ZR_TEST_FLAG_TOKEN");
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(AppFileRefnum(), 0) << "the application's library is open";
  ReadFrom("key177=True\n");
  EXPECT_EQ(Token(177), std::atoi(expected));
}

TEST_F(StartupPrefsTest, AnAllowedVIServerDefaultsToThisMachineAlone) {
  // This machine's first address, looked up apart from the engine.
  Entries expected;
  char self[256];
  uint32_t addresses[8];
  if (platform::SockHostName(self, sizeof self) == 0 && platform::SockLookupHost(self, addresses, 8) > 0) {
    const uint32_t a = addresses[0];
    expected = {"+" + std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
                std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255)};
  }
  // The manager's start readies the network layer before the engine's.
  ASSERT_EQ(OccurInit(), 0);
  ASSERT_EQ(NCInit(), 0);
  ReadFrom("key178=True\n");
  EXPECT_EQ(SrvrAccessList(kVIServerTCPAccess), expected);
  NCExit();
}
