// The start step that registers the document types: only when the
// configuration key "RegisterExtensions" asks for it; this test program is
// not started by the launcher, so by default nothing is registered.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/file_types.h"

namespace {
// The default value of a key of the classes root, or "<none>".
std::string ClassDefault(const char *subKey) {
  platform::RegKey key = 0;
  if (platform::RegOpenKey(platform::kRegClassesRoot, subKey, platform::kKeyRead, &key) != platform::kRegOk)
    return "<none>";
  char value[256] = {};
  uint32_t size = sizeof value - 1;
  const int32_t err = platform::RegQueryValue(key, "", nullptr, value, &size);
  platform::RegCloseKey(key);
  return err == platform::kRegOk ? value : "<none>";
}

TEST(FileTypePolicyTest, TheConfigurationKeyDecidesWhetherTypesAreRegistered) {
  struct Row {
    const char *prefs;
    const char *vi;  // the ".VI" key's default afterwards
  } rows[] = {
      {"", "<none>"},
      {"RegisterExtensions=False\n", "<none>"},
      {"RegisterExtensions=True\n", "Keplo Brakon ZEKInstrument"},
  };
  char savedName[sizeof TheAppGlobals()->shortName];
  memcpy(savedName, TheAppGlobals()->shortName, sizeof savedName);
  strcpy(TheAppGlobals()->shortName, "policy");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.prefs);
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    {
      ScratchHome home(folder);
      std::string prefs = folder + "/prefs.ini";
      std::ofstream(prefs) << "[policy]\n" << row.prefs;
      std::string app = "app", pref = "-pref";
      char *argv[] = {app.data(), pref.data(), prefs.data()};
      CfgSetPrefsPath(3, argv);
      EXPECT_EQ(ApplyFileTypePolicy(), kErrNone);
      EXPECT_EQ(ClassDefault(".VI"), row.vi);
      std::string none;
      char *reset[] = {app.data(), pref.data(), none.data()};
      CfgSetPrefsPath(3, reset);
    }
    std::filesystem::remove_all(folder);
  }
  memcpy(TheAppGlobals()->shortName, savedName, sizeof savedName);
}
}  // namespace
