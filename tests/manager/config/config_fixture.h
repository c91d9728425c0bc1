// The configuration-file tests' fixture: a fixture INI file in a private
// folder, used as the configuration file, with the application's section.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/fonts.h"

// Points the configuration calls at an INI file of the test's own. SetUp puts cfgtest in the
// application's globals as the section name and makes the folder; WithConfig then writes a file
// there and selects it through UsePrefs; TearDown clears the path and puts the name back. The free
// helpers make and read the lists and paths the tests compare.
class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    strcpy(TheAppGlobals()->shortName, "cfgtest");
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    UsePrefs("");
    memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
  }
  // Hands the path over as a command line would, as the argument after -pref.
  void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  std::string WithConfig(const std::string &lines, const std::string &name = "cfgtest.ini") {
    const std::string path = folder_ + "/" + name;
    WriteFile(path, "[other]\nflag=off\n\n[cfgtest]\n" + lines);
    UsePrefs(path);
    return path;
  }
  // A length byte and then the text, so "keep" becomes 4 k e e p; the text can have at most 255
  // bytes. K points into its argument, so K(P("keep")) is valid only within the full expression.
  static std::string P(const char *text) { return std::string(1, char(strlen(text))) + text; }
  static ConstPStr K(const std::string &p) { return reinterpret_cast<ConstPStr>(p.data()); }

  char savedName_[256];
  std::string folder_;
};

inline UHandle NewList() {
  // Four bytes are the int32 count alone; items follow from offset 4.
  UHandle h = AZNewHandle(4);
  *reinterpret_cast<int32 *>(*h) = 0;
  return h;
}
inline int32 Count(UHandle h) { return *reinterpret_cast<int32 *>(*h); }
inline std::string PathText(Path p) {
  LStrHandle h = nullptr;
  EXPECT_EQ(FPathToAZString(p, &h), kErrNone);
  std::string text(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt));
  AZDisposeHandle(reinterpret_cast<UHandle>(h));
  return text;
}
