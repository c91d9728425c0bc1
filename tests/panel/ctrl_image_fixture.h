// Tests of the control images after a start of the engine, whose own
// resource file holds the panel pixmap's pieces and the icon families and
// whose start-up makes the built-in procedural pictures. The engine is
// started once for each suite that derives from the fixture: a process
// takes only a few starts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/startup/init_main.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/manager.h"

namespace ctrl_image_fixture {

class EngineStartedTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::string(MakeTempFolder());
    ASSERT_FALSE(folder_->empty());
    home_ = new ScratchHome(*folder_);
    ASSERT_EQ(MgInit(0, nullptr, nullptr), kErrNone);
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "ctrlimages");
    SetPrefsPath(*folder_ + "/ctrlimages.ini");
    MgErr err = 1;
    const std::string log = CaptureDebugOutput([&] { err = ZRStartupHandler(); });
    ASSERT_EQ(err, kErrNone) << log;
  }
  static void TearDownTestSuite() {
    ZRShutdownHandler();
    (void)MgShutdown();
    SetPrefsPath("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    delete home_;
    std::error_code ignored;
    std::filesystem::remove_all(*folder_, ignored);
    delete folder_;
  }
  static void SetPrefsPath(std::string path) {
    std::string app = "app", pref = "-pref";
    char *argv[] = {app.data(), pref.data(), path.data()};
    CfgSetPrefsPath(3, argv);
  }

  static inline std::string *folder_ = nullptr;
  static inline ScratchHome *home_ = nullptr;
  static inline char savedName_[256];
};

}  // namespace ctrl_image_fixture
