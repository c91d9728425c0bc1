// The application's start-up and shutdown as the start and shutdown events
// run them in this process, watched through the step observer: their
// order, a start that stops at a failing step, the settings written back
// only after a good start, and the temporary resource file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/init_main.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/files.h"
#include "zr/manager.h"
#include "zr/path.h"
#include "zr/support.h"
#include "zr/window_ops.h"

namespace {
std::vector<std::string> gSteps;
void RecordStep(const char *name) { gSteps.emplace_back(name); }

bool Ran(const std::string &name) { return std::find(gSteps.begin(), gSteps.end(), name) != gSteps.end(); }

// The steps named are recorded in this order (others may come between).
void ExpectOrder(const std::vector<std::string> &names) {
  auto at = gSteps.begin();
  for (const std::string &name : names) {
    at = std::find(at, gSteps.end(), name);
    ASSERT_NE(at, gSteps.end()) << name << " missing or out of order";
  }
}

std::string InitMainReadText(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

class InitMainTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);
    ASSERT_EQ(MgInit(0, nullptr, nullptr), kErrNone);
    // After the manager's start, which sets the launcher's own file.
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "initmain");
    prefs_ = folder_ + "/initmain.ini";
    SetPrefsPath(prefs_);
    gSteps.clear();
    ZRSetStepObserver(RecordStep);
  }
  void TearDown() override {
    ZRSetStepObserver(nullptr);
    (void)MgShutdown();
    SetPrefsPath("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    home_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static void SetPrefsPath(std::string path) {
    std::string app = "app", pref = "-pref";
    char *argv[] = {app.data(), pref.data(), path.data()};
    CfgSetPrefsPath(3, argv);
  }
  void WritePrefs(const std::string &lines) { std::ofstream(prefs_) << "[initmain]\n" << lines; }

  // A file of the temporary folder, and the temporary resource file of
  // this process there.
  static std::string TempFolderFile(const std::string &name) {
    PathHolder temp;
    if (FGetTempDir(temp.out()) != kErrNone) return "";
    char text[1024];
    FPathToCText(temp.get(), text, sizeof text);
    return std::string(text) + "/" + name;
  }
  static std::string TempResFilePath() { return TempFolderFile("zrtl" + std::to_string(ProcessUniqueNumber()) + ".rsc"); }

  std::string folder_, prefs_;
  std::optional<ScratchHome> home_;
  char savedName_[256];
};

TEST_F(InitMainTest, StartAndShutdownRunEveryStepInOrder) {
  // Read as on at start; written back at shutdown into a file that lost it.
  WritePrefs("preallocShell=yes\ndumpLoadLog=True\n");
  // What an earlier run left: the start resets it.
  NoteVIRunning();
  ChangeCallInstrNesting(2);
  ASSERT_EQ(ZRStartupHandler(), kErrNone);
  EXPECT_EQ(gSteps.size(), size_t(kZRStartStepCount));
  ExpectOrder({"diagnostics settings", "OpenEngineResourceChain", "SetUpFolders", "version check", "TInitTextManager", "manager texts",
               "InitMenuMetrics", "ThemeLoad", "visual styles", "InitAppColors", "SetDelayLoadDir", "utility window", "CheckAvailableDiskSpace", "ReadSpecialVersions", "ReadStartupPreferences", "CreateTempResFile",
               "InitLinker", "InitExec", "InitFPImages", "ResetExecGlobals", "type manager",
               "VI server reference objects", "ApplyFileTypePolicy", "queue and notifier factories", "error-text mutex", "load trace", "AutoLaunchVIs"});
  ASSERT_GE(gSteps.size(), 3u);
  EXPECT_EQ(gSteps[gSteps.size() - 3], "error-text mutex") << "made last, before the load trace starts";
  EXPECT_EQ(gSteps.back(), "AutoLaunchVIs") << "the start-up VIs open once everything else is up";
  EXPECT_FALSE(AnyVIHasRun());
  EXPECT_EQ(CallInstrNestingDepth(), 0);
  const std::string temp = TempResFilePath();
  EXPECT_TRUE(std::filesystem::exists(temp)) << temp;
  const std::string loadTrace = TempFolderFile("LoadTrace.txt");
  EXPECT_TRUE(std::filesystem::exists(loadTrace)) << loadTrace;
  EXPECT_NE(gClipVI, nullptr);
  // The utility window: hidden, of style 0x2C, titled "Closed".
  const WindHandle utility = ZRUtilityWindow();
  ASSERT_NE(utility, 0);
  EXPECT_EQ(WGetStyle(utility), 0x2C);
  EXPECT_FALSE(WIsVisible(utility));
  uInt8 title[256];
  WGetTitle(utility, title);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(title + 1), title[0]), "Closed");

  gSteps.clear();
  WritePrefs("");
  ZRShutdownHandler();
  EXPECT_EQ(gSteps.size(), size_t(kZRFinishStepCount) + 1);
  ExpectOrder({"SaveSessionSettings", "ClearErrorMaps", "load trace", "VI server reference objects", "VIs",
               "utility window", "FinishExec", "type manager", "temporary resource file", "CloseEngineResourceChain",
               "special folders", "ThemeUnload", "error-text mutex"});
  EXPECT_EQ(gSteps.back(), "error-text mutex") << "destroyed once nothing else is taken down";
  std::error_code ignored;
  std::filesystem::remove(loadTrace, ignored);
  EXPECT_FALSE(std::filesystem::exists(temp)) << temp;
  EXPECT_EQ(gClipVI, nullptr);
  EXPECT_EQ(ZRUtilityWindow(), 0);
  EXPECT_FALSE(WIsListedWindow(utility));
  EXPECT_NE(InitMainReadText(prefs_).find("preallocShell=True"), std::string::npos) << InitMainReadText(prefs_);
}

// The start sequence alone: the handler would report the failure to the
// manager, which ends a hosted engine's run (the launcher tests run that).
TEST_F(InitMainTest, AFailingStepStopsTheStartAndNoSettingsAreWrittenBack) {
  // 2^30 KB is 1 TiB: more than the volume has free, and 0 when the
  // threshold is turned into bytes in 32 bits.
  WritePrefs("checkDiskSpace=True\nabortMin=1073741824\npreallocShell=yes\n");
  MgErr err = kErrNone;
  const std::string output = CaptureDebugOutput([&] { err = ZRInitMain(); });
  EXPECT_EQ(err, kErrDiskFull);
  ASSERT_FALSE(gSteps.empty());
  EXPECT_EQ(gSteps.back(), "CheckAvailableDiskSpace");
  EXPECT_FALSE(Ran("CreateTempResFile"));
  EXPECT_NE(output.find("Not enough free disk space: 1073741824 KB are needed"), std::string::npos) << output;

  gSteps.clear();
  WritePrefs("");
  ZRShutdownHandler();
  EXPECT_FALSE(Ran("SaveSessionSettings"));
  EXPECT_EQ(gSteps.size(), size_t(kZRFinishStepCount));
  EXPECT_EQ(InitMainReadText(prefs_), "[initmain]\n");
}

// The warning threshold only warns, taken in 64 bits as the abort one is
// (2^30 KB would be 0 in 32).
TEST_F(InitMainTest, TheDiskSpaceCheckWarnsWithoutStopping) {
  WritePrefs("warnMin=1073741824\n");
  ASSERT_EQ(OpenEngineResources(), kErrNone);
  PathHolder temp;
  ASSERT_EQ(FGetTempDir(temp.out()), kErrNone);
  MgErr err = kErrDiskFull;
  const std::string output = CaptureDebugOutput([&] { err = CheckAvailableDiskSpace(temp.get()); });
  EXPECT_EQ(err, kErrNone);
  EXPECT_NE(output.find("Little free disk space: less than 1073741824 KB"), std::string::npos) << output;
  CloseEngineResources();
  FSetExtensionTables(nullptr, nullptr);
}
