// Fixture of the clipboard tests: the font manager (text goes on through a
// text record) and the window system up, an empty clipboard, the kind-31
// events the root window gets counted, and the configuration key
// "useUnicode" set when a test asks.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "tests/support/child_process.h"
#include "tests/support/other_program_clipboard.h"
#include "tests/ui/fonts/font_fixture.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/clipboard.h"
#include "zr/config.h"
#include "zr/memory.h"
#include "zr/strings.h"

// Derived fixtures call StartWindowSystem themselves, after SetUp, so they can first choose the
// watcher's mode or register viewers. TearDown undoes each part, whether or not the test used it.
class ClipboardUiTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    ASSERT_TRUE(clipboard_test::OtherProgramClearsClipboard());
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
  }
  void TearDown() override {
    // The window system goes down first, while the event queue and the font manager are still
    // there.
    StopWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
    if (prefsSet_) UsePrefs("");
    // Reset for every test, since the watcher tests may have hidden the number and it would stay
    // hidden for later ones.
    platform::HideClipboardSequenceNumber(false);
    FontTest::TearDown();
  }

  void StartWindowSystem() {
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    up_ = true;
    clipEvents() = 0;
    WSetEventProc(kRootWindow, [](WEventRec *event, intptr_t) -> int32 {
      if (event->kind == kClipboardChangedEventKind) ++clipEvents();
      return 0;
    });
  }
  // May be called twice: a test can shut down early, and TearDown then finds up_ false.
  void StopWindowSystem() {
    if (up_) WTermWindowSystem();
    up_ = false;
  }
  // Kind-31 events of one check.
  static int CheckOnce() {
    clipEvents() = 0;
    WCheckClipboardChanged();
    return clipEvents();
  }
  // A static, because the event procedure is a lambda without captures. It outlives each test, so
  // it is zeroed before counting.
  static int &clipEvents() {
    static int count;
    return count;
  }

  void SetUseUnicode() {
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string prefs = folder + "/clip.ini";
    std::ofstream(prefs) << "[" << TheAppGlobals()->shortName << "]\nuseUnicode=True\n";
    UsePrefs(prefs);
    prefsSet_ = true;
  }

  // Lays out a count followed by the bytes, with no terminator: "old" takes 4 + 3 = 7 bytes. Zero
  // bytes inside the text are kept, and the caller disposes the handle.
  static LStrHandle Str(const std::string &bytes) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(sizeof(int32) + bytes.size()));
    (**h).cnt = int32(bytes.size());
    memcpy((**h).str, bytes.data(), bytes.size());
    return h;
  }
  static std::string Text(LStrHandle h) { return std::string(reinterpret_cast<const char *>((**h).str), (**h).cnt); }
  static void Dispose(LStrHandle h) { (void)DSDisposeHandle(reinterpret_cast<UHandle>(h)); }

 private:
  // Hands the path over as a command line would, behind "-pref".
  static void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  bool up_ = false;
  bool prefsSet_ = false;
};
