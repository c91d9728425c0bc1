// Where the launcher looks for the engine, in which order, and what it
// hands the engine.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace {
constexpr char kRunTimeKey[] = "SOFTWARE\\Marlix\\Zorrel Run-Time\\7.1.5";
constexpr char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kShared[] = "/Marlix/Shared/Zorrel Run-Time/7.1.5";

class EngineSearchTest : public LauncherFixture {};

// The folder the engine was loaded from, relative to the scratch folder.
std::string LoadedFrom(const std::string &output, const std::string &root) {
  const std::string mark = "engine: " + root + "/";
  const size_t at = output.find(mark);
  if (at == std::string::npos) return "";
  const size_t end = output.find("/libzrcore.so\n", at);
  return end == std::string::npos ? "" : output.substr(at + mark.size(), end - at - mark.size());
}
}  // namespace

TEST_F(EngineSearchTest, SearchOrder) {
  struct Case {
    const char *what;
    std::vector<std::string> engines;  // folders holding an engine
    std::string ini;                   // the launcher's configuration file
    bool registry;                     // the run-time key names "registered"
    bool programFilesVariable;         // else the store's "ProgramFilesDir" names "store-programs"
    std::string loadedFrom;
  };
  const std::string shared = std::string("programs") + kShared;
  const std::string storeShared = std::string("store-programs") + kShared;
  const Case cases[] = {
      {"the configured folder first", {"configured", "app"}, "[ZRCORE]\nDLLPath=ROOT/configured\n", true, true,
       "configured"},
      {"a configured folder without the engine", {"app"}, "[ZRCORE]\nDLLPath=ROOT/empty\n", true, true, "app"},
      {"a folder named like the engine is no engine", {"app"}, "[ZRCORE]\nDLLPath=ROOT/dirs\n", true, true, "app"},
      {"an empty DLLPath", {"app"}, "[ZRCORE]\nDLLPath=\n", true, true, "app"},
      {"beside the launcher before the key store", {"app", "registered", shared}, "", true, true, "app"},
      {"the key store before the shared folder", {"registered", shared}, "", true, true, "registered"},
      {"the shared folder", {shared}, "", false, true, shared},
      {"the shared folder by the store's program files", {storeShared}, "", false, false, storeShared},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const char *folder : {"configured", "registered", "programs", "store-programs", "dirs", "machine"})
      std::filesystem::remove_all(root_ + "/" + folder);
    std::filesystem::remove(root_ + "/app/libzrcore.so");
    std::filesystem::create_directories(root_ + "/machine");
    std::filesystem::create_directories(root_ + "/dirs/libzrcore.so");
    std::filesystem::create_directories(root_ + "/empty");
    for (const std::string &folder : c.engines) PutEngine("engine_full", folder);
    std::string ini = c.ini;
    if (const size_t at = ini.find("ROOT"); at != std::string::npos) ini.replace(at, 4, root_);
    std::filesystem::remove(root_ + "/app/myapp.ini");
    if (!ini.empty()) WriteFile(root_ + "/app/myapp.ini", ini);
    if (c.registry) PutMachineText(kRunTimeKey, "Path", root_ + "/registered");
    PutMachineText(kWindowsKey, "ProgramFilesDir", root_ + "/store-programs");
    if (c.programFilesVariable)
      setenv("ProgramFiles", (root_ + "/programs").c_str(), 1);
    else
      unsetenv("ProgramFiles");
    std::string output;
    EXPECT_EQ(Run({}, &output), 42) << output;
    EXPECT_EQ(LoadedFrom(output, root_), c.loadedFrom) << output;
  }
}

// With no candidate folder holding it, the bare name goes to the dynamic
// loader, which finds it on the library path.
TEST_F(EngineSearchTest, BareNameLeftToTheDynamicLoader) {
  PutEngine("engine_full", "libpath");
  SetEnv("LD_LIBRARY_PATH", root_ + "/libpath");
  std::string output;
  EXPECT_EQ(Run({}, &output), 42) << output;
  EXPECT_EQ(LoadedFrom(output, root_), "libpath") << output;
}

// The configuration file replaces the launcher's extension, or is
// appended to a name without one.
TEST_F(EngineSearchTest, ConfigurationFileName) {
  std::filesystem::rename(Launcher(), root_ + "/app/my.app");
  PutEngine("engine_full", "configured");
  WriteFile(root_ + "/app/my.ini", "[ZRCORE]\nDLLPath=" + root_ + "/configured\n");
  std::string output;
  EXPECT_EQ(RunChild(root_ + "/app/my.app", {}, &output), 42) << output;
  EXPECT_EQ(LoadedFrom(output, root_), "configured") << output;
}

// The command line reaches the engine byte for byte, without the
// program's own name; the engine's table is copied before the call.
TEST_F(EngineSearchTest, HandsOverTheCommandLineAndTheTable) {
  PutEngine("engine_full", "app");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"two words", "x", ""}, "\"two words\" x \"\""},
      {{"-pref", "/p/q.ini", "caf\xc3\xa9"}, "-pref /p/q.ini caf\xc3\xa9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    std::string output;
    EXPECT_EQ(Run(c.args, &output), 42) << output;
    EXPECT_NE(output.find("line: [" + c.line + "]\n"), std::string::npos) << output;
    EXPECT_NE(output.find("table: copied\n"), std::string::npos) << output;
  }
}
