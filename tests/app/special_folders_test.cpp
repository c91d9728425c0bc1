// The special folders: what start-up keeps, what each kind answers, and
// where the key store and the environment supply folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "tests/app/special_folders_fixture.h"
#include "zr/vi_search_path.h"

namespace {
constexpr char kInstallerKey[] = "SOFTWARE\\Marlix\\Common\\Installer";
constexpr char kIviKey[] = "SOFTWARE\\IVI";
constexpr char kVxiKey[] = "SOFTWARE\\VXIPNP_Alliance\\VXIPNP\\CurrentVersion";
}  // namespace

TEST_F(SpecialFoldersTest, EveryKindAfterStartUp) {
  std::filesystem::create_directories(Native("shared"));
  std::filesystem::create_directories(Native("errors"));
  PutMachineText(kInstallerKey, "QJSHAREDDIR", Native("shared"));
  PutMachineText(kInstallerKey, "QJERRORSDIR", Native("errors"));
  PutMachineText(kIviKey, "IVIStandardRootDir", Native("ivi"));
  SetEnv("VXIPNPPATH", Native("vxi"));
  ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);

  struct Case {
    int32 kind;
    MgErr err;
    std::string folder;  // relative to the scratch tree
  };
  const Case cases[] = {
      {0, kErrNone, "full/menus"},
      {1, kErrNone, "full/corelib"},
      {2, kErrNone, "full/ctrllib"},
      {3, kErrNone, "full/help"},
      {4, kErrNone, "full/project"},
      {5, kErrNone, "full"},
      {6, kErrArg, ""},  // no top-level VI yet
      {7, kErrNone, "full/drvlib"},
      {8, kErrNone, "full/userlib"},
      {9, kErrNone, "vxi/WINNT"},
      {10, kErrNone, "vxi/GWINNT"},
      {11, kErrNone, "full/rtmenus"},
      {12, kErrNone, "full/tools"},
      {14, kErrNone, "full/PDA"},
      {15, kErrNone, "errors"},
      {16, kErrNone, "full/resource/objmgr"},
      {17, kErrNone, "full/rvi"},
      {18, kErrNone, "full/examples"},
      {20, kErrNone, "full/resource/BuiltInVIs"},
      {21, kErrNone, "home/Docs/Keplo Creations/Sprell"},
      {22, kErrNone, "ivi"},
      {26, kErrNone, "shared"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    MgErr err = kErrNone;
    const std::string folder = KindText(c.kind, &err);
    EXPECT_EQ(err, c.err);
    if (c.err == kErrNone) {
      EXPECT_EQ(folder, c.folder);
    }
  }
  // The user's data folder is made when missing.
  EXPECT_TRUE(std::filesystem::is_directory(Native("home/Docs/Keplo Creations/Sprell")));

  // The plug-in controls lie beside the engine library.
  PathHolder engine(FEmptyPath(nullptr)), plugIns(FEmptyPath(nullptr));
  ASSERT_EQ(FGetEngineDir(engine.get()), kErrNone);
  ASSERT_EQ(FAppendName(engine.get(), PStrOf("PlugInControls").data()), kErrNone);
  ASSERT_EQ(FGetSpecialDir(19, plugIns.get()), kErrNone);
  EXPECT_TRUE(FPathEqual(plugIns.get(), engine.get()));

  // The top-level VI's folder once the linker names one.
  ASSERT_EQ(FSetTopVIDir(P("vis")), kErrNone);
  MgErr err = kErrArg;
  EXPECT_EQ(KindText(6, &err), "vis");
  EXPECT_EQ(err, kErrNone);
}

TEST_F(SpecialFoldersTest, KindsOutsideTheTable) {
  ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);
  for (int32 kind : {23, 24, 25}) {
    SCOPED_TRACE(kind);
    PathHolder out(Own("elsewhere"));
    EXPECT_EQ(FGetSpecialDir(kind, out.get()), kErrNotFound);
    EXPECT_TRUE(IsNotAPath(out.get()));
  }
  for (int32 kind : {-1, 13, 27, 1000}) {
    SCOPED_TRACE(kind);
    PathHolder out(Own("elsewhere"));
    EXPECT_EQ(FGetSpecialDir(kind, out.get()), kErrNone);
    EXPECT_EQ(TextOf(out.get()), "elsewhere");
  }
  EXPECT_EQ(FGetSpecialDir(1, nullptr), kErrArg);
}

// Before start-up and after shutdown nothing is kept: the kept kinds
// answer 1 and the cached ones cannot be made.
TEST_F(SpecialFoldersTest, NothingKeptBeforeStartUpOrAfterShutdown) {
  for (bool started : {false, true}) {
    if (started) {
      ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);
      ASSERT_EQ(DisposeSpecialDirs(), kErrNone);
    }
    for (int32 kind : {0, 1, 5, 6, 7, 8, 15, 16, 21, 26}) {
      SCOPED_TRACE(kind);
      MgErr err = kErrNone;
      KindText(kind, &err);
      EXPECT_EQ(err, kErrArg);
    }
  }
}

// Folders the key store or the environment names, with their defaults; a
// value that is not text, or that is not ended within 260 bytes, is no
// folder and is never read past.
TEST_F(SpecialFoldersTest, KeyStoreAndEnvironmentFolders) {
  std::filesystem::create_directories(Native("shared"));
  const std::string longText(300, 'x');
  struct Case {
    const char *what;
    uint32_t type;
    std::string bytes;   // of the key store's values; empty: no value
    bool found;          // whether the value counts
  };
  const Case cases[] = {
      {"text", platform::kRegSz, Native("shared") + std::string(1, '\0'), true},
      {"expandable text", platform::kRegExpandSz, Native("shared") + std::string(1, '\0'), true},
      {"no value", platform::kRegSz, "", false},
      {"binary", platform::kRegBinary, Native("shared") + std::string(1, '\0'), false},
      {"a number", platform::kRegDword, std::string("\x01\x00\x00\x00", 4), false},
      {"without its NUL", platform::kRegSz, Native("shared"), false},
      {"longer than 260 bytes", platform::kRegSz, "/" + longText + std::string(1, '\0'), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Native("machine"));
    std::filesystem::create_directories(Native("machine"));
    if (!c.bytes.empty()) {
      PutMachineValue(kInstallerKey, "QJSHAREDDIR", c.type, c.bytes);
      PutMachineValue(kIviKey, "IVIStandardRootDir", c.type, c.bytes);
      PutMachineValue(kVxiKey, "VXIPNPPATH", c.type, c.bytes);
    }
    ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);
    MgErr err = kErrNone;
    // The shared folder's default, "C:\Program Files\Marlix\shared", does
    // not exist here: without a value there is no shared folder.
    EXPECT_EQ(KindText(kSpecialDirShared, &err), c.found ? "shared" : "");
    EXPECT_EQ(err, c.found ? kErrNone : kErrArg);
    const std::string ivi = KindText(kSpecialDirIVIRoot, &err);
    EXPECT_EQ(err, c.found ? kErrNone : kErrNotSupported);
    if (c.found) {
      EXPECT_EQ(ivi, "shared");
    }
    // Without the environment's or the store's folder, the default on
    // drive C (the root folder here).
    EXPECT_EQ(KindText(kSpecialDirVxiPnp, &err), c.found ? "shared/WINNT" : "/Vxipnp/WINNT");
    EXPECT_EQ(err, kErrNone);
    // The errors folder has no default.
    KindText(kSpecialDirErrors, &err);
    EXPECT_EQ(err, kErrArg);
  }
  // The environment's folder wins over the store's.
  PutMachineText(kVxiKey, "VXIPNPPATH", Native("shared"));
  SetEnv("VXIPNPPATH", Native("fromenv"));
  MgErr err = kErrArg;
  EXPECT_EQ(KindText(kSpecialDirVxiPnpGraphics, &err), "fromenv/GWINNT");
  EXPECT_EQ(err, kErrNone);
}

TEST_F(SpecialFoldersTest, StartUpChoosesTheLibraryFolder) {
  std::filesystem::create_directories(Native("elsewhere"));
  struct Case {
    const char *what;
    const char *launcher;
    std::string config;
    const char *libdir;
    bool engineLayout;
  };
  const Case cases[] = {
      {"corelib beside the launcher", "full", "", "full", false},
      {"a run-time installation: the engine folder", "runtime", "", "runtime/engine", true},
      {"libdir names another folder", "full", "libdir=" + Native("elsewhere") + "\n", "elsewhere", false},
      {"libdir naming no folder is ignored", "runtime", "libdir=" + Native("gone") + "\n", "runtime/engine", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UseConfig(c.config);
    ASSERT_EQ(SetUpLibraryFolders(P(c.launcher)), kErrNone);
    EXPECT_EQ(AppEngineLayout(), c.engineLayout);
    const std::string lib = c.libdir;
    MgErr err = kErrArg;
    EXPECT_EQ(KindText(kSpecialDirLibDir, &err), lib);
    for (const auto &[kind, name] : {std::pair<int32, const char *>{1, "corelib"}, {3, "help"}, {7, "drvlib"},
                                     {8, "userlib"}, {0, "menus"}, {17, "rvi"}}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(KindText(kind, &err), lib + "/" + name);
      EXPECT_EQ(err, kErrNone);
    }
    // The default data folder is the application folder.
    PathHolder data(FEmptyPath(nullptr));
    ASSERT_EQ(FGetDefaultDataDir(data.get()), kErrNone);
    EXPECT_EQ(TextOf(data.get()), c.engineLayout ? std::string(c.launcher) + "/engine" : std::string(c.launcher));
  }
}

// Start-up keeps the templates folder with the library folder, the blocks
// folder beside the engine library and the status log in the temporary
// folder.
TEST_F(SpecialFoldersTest, TemplatesBlocksAndTheStatusLog) {
  std::filesystem::create_directories(Native("elsewhere"));
  std::filesystem::create_directories(Native("temp"));
  const std::string elsewhere = Native("elsewhere");
  UseConfig("libdir=" + elsewhere + "\n");
  PathHolder out(FEmptyPath(nullptr)), expected(FEmptyPath(nullptr));
  // Nothing is kept before start-up.
  EXPECT_EQ(FGetTemplatesDir(out.get()), kErrArg);
  EXPECT_EQ(FGetBlocksDir(out.get()), kErrArg);
  EXPECT_EQ(FGetStatusLogPath(out.get()), kErrArg);
  ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);

  ASSERT_EQ(FGetTemplatesDir(out.get()), kErrNone);
  EXPECT_EQ(TextOf(out.get()), "elsewhere/templates");
  ASSERT_EQ(FGetEngineDir(expected.get()), kErrNone);
  ASSERT_EQ(FAppendName(expected.get(), PStrOf("blocks").data()), kErrNone);
  ASSERT_EQ(FGetBlocksDir(out.get()), kErrNone);
  EXPECT_TRUE(FPathEqual(out.get(), expected.get())) << TextOf(out.get());
  ASSERT_EQ(FGetTempDirCopy(expected.get()), kErrNone);
  ASSERT_EQ(FAppendName(expected.get(), PStrOf("ZRStatus.txt").data()), kErrNone);
  ASSERT_EQ(FGetStatusLogPath(out.get()), kErrNone);
  EXPECT_TRUE(FPathEqual(out.get(), expected.get())) << TextOf(out.get());

  // The templates folder follows a new library folder; the blocks folder
  // does not lie below it.
  ASSERT_EQ(FSetLibDir(P("other")), kErrNone);
  ASSERT_EQ(FGetTemplatesDir(out.get()), kErrNone);
  EXPECT_EQ(TextOf(out.get()), "other/templates");
  ASSERT_EQ(FGetBlocksDir(out.get()), kErrNone);
  ASSERT_EQ(FGetEngineDir(expected.get()), kErrNone);
  ASSERT_EQ(FAppendName(expected.get(), PStrOf("blocks").data()), kErrNone);
  EXPECT_TRUE(FPathEqual(out.get(), expected.get()));

  // Shutdown forgets them.
  ASSERT_EQ(DisposeSpecialDirs(), kErrNone);
  EXPECT_EQ(FGetTemplatesDir(out.get()), kErrArg);
  EXPECT_EQ(FGetBlocksDir(out.get()), kErrArg);
  EXPECT_EQ(FGetStatusLogPath(out.get()), kErrArg);
}

// The palette sets: "express" first, renamed by tokens 340 to 343, and the
// current set always the first whatever "menuSetup" chose.
TEST_F(SpecialFoldersTest, PaletteSetsFromTheConfiguration) {
  // A chain whose token names 340 to 343 are "set1" to "set4".
  std::string tokenNames = std::string("\x01\x57", 2) + std::string(339, '\0');
  for (const char *name : {"\x04set1", "\x04set2", "\x04set3", "\x04set4"}) tokenNames += name;
  WriteBytes("zrapp.rsc", RsrcBuilder().Add("STR#", 11400, BytesOf(tokenNames)).Build());
  ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
  ASSERT_NE(EngineResChain(), 0);

  const std::string longName(300, 'n');
  struct Case {
    const char *what;
    std::string config;
    std::string current;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"built-in", "", "express", {"express", "", "", ""}},
      {"menuSetup alone gives way to the first set", "menuSetup=mine\n", "express", {"express", "", "", ""}},
      {"renamed sets", "set1=mine\nset3=third\nset4=fourth\n", "mine", {"mine", "", "third", "fourth"}},
      {"menuSetup naming the first set", "menuSetup=mine\nset1=mine\n", "mine", {"mine", "", "", ""}},
      {"menuSetup naming another set", "menuSetup=two\nset1=one\nset2=two\n", "one", {"one", "two", "", ""}},
      {"an empty name keeps the built-in one", "set1=\n", "express", {"express", "", "", ""}},
      {"a long name is cut to 255 bytes", "set2=" + longName + "\n", "express",
       {"express", longName.substr(0, 255), "", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UseConfig(c.config);
    ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);
    EXPECT_EQ(PText(CurrentPaletteSetName()), c.current);
    for (int32 i = 0; i < kPaletteSetCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(PText(PaletteSetName(i)), c.names[size_t(i)]);
    }
  }
  EXPECT_EQ(PaletteSetName(-1), nullptr);
  EXPECT_EQ(PaletteSetName(kPaletteSetCount), nullptr);
}

// Replacing the library folder replaces every folder below it, also those
// cached before.
TEST_F(SpecialFoldersTest, ANewLibraryFolderReplacesTheFoldersBelowIt) {
  ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);
  MgErr err = kErrArg;
  EXPECT_EQ(KindText(kSpecialDirDrvLib, &err), "full/drvlib");
  EXPECT_EQ(KindText(kSpecialDirObjMgr, &err), "full/resource/objmgr");
  ASSERT_EQ(FSetLibDir(P("other")), kErrNone);
  for (const auto &[kind, folder] : {std::pair<int32, const char *>{1, "other/corelib"}, {7, "other/drvlib"},
                                     {8, "other/userlib"}, {16, "other/resource/objmgr"}, {11, "other/rtmenus"}}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(KindText(kind, &err), folder);
    EXPECT_EQ(err, kErrNone);
  }
}

// Without a temporary folder the start fails with 7. The private
// temporary folder is made once per process, so the child process
// releases it and then finds none where it would make another.
TEST_F(SpecialFoldersTest, NoTemporaryFolderFailsTheStart) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Path launcher = P("full");
  const std::string missing = Native("no-such-folder");
  EXPECT_EXIT(
      {
        platform::ReleasePrivateTempFolder();
        setenv("TMPDIR", missing.c_str(), 1);
        _exit(SetUpLibraryFolders(launcher));
      },
      testing::ExitedWithCode(kErrNotFound), "");
}

// Small helpers of the kept folders: a NULL argument is refused and a
// failure leaves no half-built variable.
TEST_F(SpecialFoldersTest, SubFolderHelpers) {
  Path var = nullptr;
  EXPECT_EQ(FSetSubPath(&var, nullptr, PStrOf("sub").data()), kErrArg);
  EXPECT_EQ(FSetSubPath(nullptr, P("a"), PStrOf("sub").data()), kErrArg);
  ASSERT_EQ(FSetSubPath(&var, P("a"), PStrOf("sub").data()), kErrNone);
  EXPECT_EQ(TextOf(var), "a/sub");
  // The base's failure destroys the variable.
  EXPECT_EQ(FSetSubPathOf(&var, [](Path) -> MgErr { return kErrNotFound; }, PStrOf("x").data()), kErrNotFound);
  EXPECT_EQ(var, nullptr);
  // A cache is filled once and then copied.
  static int calls = 0;
  Path cache = nullptr;
  PathHolder out(FEmptyPath(nullptr));
  auto base = [](Path p) -> MgErr {
    ++calls;
    return FAppPath(p);
  };
  for (int i = 0; i < 2; ++i) ASSERT_EQ(FGetCachedSubPath(&cache, base, PStrOf("c").data(), out.get()), kErrNone);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(FPathEqual(out.get(), cache));
  FDestroyPath(&cache);

  Path app = nullptr;
  ASSERT_EQ(FNewAppPath(&app), kErrNone);
  PathHolder held(app), expected(FEmptyPath(nullptr));
  ASSERT_EQ(FAppPath(expected.get()), kErrNone);
  EXPECT_TRUE(FPathEqual(app, expected.get()));
}
