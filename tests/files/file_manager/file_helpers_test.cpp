// Wildcards, modification dates, stored names, moving data by copying and
// the folders of the application and the engine.
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "tests/files/file_manager/file_fixture.h"

namespace {
TEST(FileWildcards, PatternsMatchNamesWithoutCase) {
  // A pattern has to cover the whole name, so "*.vi" does not fit "x.vi.bak". "*.*" also fits a
  // name without a dot, and a backquote makes the next character literal: "a`*c" fits "a*c" but
  // not "abc".
  struct {
    const char *pattern, *name;
    Bool32 fits;
  } rows[] = {
      {"*.vi", "Main.VI", 1},  {"*.vi", "main.ctl", 0}, {"*", "README", 1},    {"*", "a.b", 1},
      {"*.*", "noext", 1},     {"a?c", "abc", 1},       {"a?c", "abbc", 0},    {"a`*c", "a*c", 1},
      {"a`*c", "abc", 0},      {"*.vi", "x.vi.bak", 0}, {"*.v?", "x.vx", 1},
  };
  for (const auto &row : rows) {
    const auto *p = reinterpret_cast<const uInt8 *>(row.pattern);
    const auto *n = reinterpret_cast<const uInt8 *>(row.name);
    EXPECT_EQ(FStrFitsPat(p, n, int32(std::strlen(row.pattern)), int32(std::strlen(row.name))), row.fits)
        << row.pattern << " " << row.name;
  }
  // Texts longer than 253 bytes are refused.
  const std::string longName(254, 'a');
  // "*" would fit a name of any content, so the 0 can come only from the length.
  EXPECT_EQ(FStrFitsPat(reinterpret_cast<const uInt8 *>("*"), reinterpret_cast<const uInt8 *>(longName.data()), 1,
                        254),
            0);
  int32 position = 0;
  const char *text = "ab`c*d";
  // The search stops at the backquote at index 2, before it reaches the star at index 4.
  EXPECT_EQ(FFindMatchCh(reinterpret_cast<const uInt8 *>(text), &position, 6), 1);
  EXPECT_EQ(position, 2);
}

TEST_F(FileTest, ModificationDates) {
  Write("f", "x");
  // UTIME_OMIT leaves the access time alone; the modification time becomes 1000 seconds after the
  // start of 1970.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Native("f").c_str(), times, 0), 0);
  uInt32 modified = 0;
  int32 readOnly = -1;
  ASSERT_EQ(FGetModDateOfFile(P("f"), nullptr, &modified, &readOnly), 0);
  // Dates count seconds from 1904, so the system's 1000 is raised by the seconds between 1904 and
  // 1970.
  EXPECT_EQ(modified, 2082844800u + 1000);
  EXPECT_EQ(readOnly, 0);
  File file = nullptr;
  ASSERT_EQ(FMOpen(&file, P("f"), kAccessRead, kDenyNone), 0);
  // The mode changes after the file was opened for reading, so the next call must report the
  // present mode and not the one at opening.
  ASSERT_EQ(chmod(Native("f").c_str(), 0444), 0);
  ASSERT_EQ(FGetModDateOfFile(nullptr, file, &modified, &readOnly), 0);
  EXPECT_EQ(modified, 2082844800u + 1000);
  EXPECT_EQ(readOnly, 1);
  EXPECT_EQ(FMClose(file), 0);
  Path volume = ParsePath("C:");
  // A volume reports date 0, although it stands for a real folder.
  ASSERT_EQ(FGetModDateOfFile(volume, nullptr, &modified, &readOnly), 0);
  EXPECT_EQ(modified, 0u);
  FDestroyPath(&volume);
  EXPECT_EQ(FGetModDateOfFile(P("missing"), nullptr, &modified, nullptr), 7);
}

TEST_F(FileTest, StoredNamesReplaceTypedOnes) {
  ASSERT_EQ(FNewDir(P("Dir"), 0), 0);
  Write("Dir/File.TXT", "");
  Path p = P("dir/file.txt");
  ASSERT_EQ(FLongNamePath(p), 0);
  EXPECT_EQ(Names(p).back(), "File.TXT");
  EXPECT_EQ(Names(p)[Names(p).size() - 2], "Dir");
  Path missing = P("dir/none/x");
  // The first folder does exist under another spelling, so comparing the text shows that a failed
  // lookup leaves no half-replaced path.
  const std::string before = Text(missing);
  EXPECT_EQ(FLongNamePath(missing), 7);
  EXPECT_EQ(Text(missing), before);
  // With null as the first argument a new path is returned; given a path, as below, the call
  // refills that one and returns the same pointer.
  Path back = FNativePathRoundTrip(nullptr, P("dir/file.txt"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Text(back), Native("Dir/File.TXT"));
  Path empty = FEmptyPath(nullptr);
  ASSERT_EQ(FNativePathRoundTrip(back, empty), back);
  EXPECT_TRUE(FIsEmptyPath(back));
  Path unmapped = ParsePath("Q:\\x");
  EXPECT_EQ(FNativePathRoundTrip(nullptr, unmapped), nullptr);
  // These paths did not come from P(), so the fixture does not release them.
  for (Path *q : {&back, &empty, &unmapped}) FDestroyPath(q);
}

TEST_F(FileTest, MoveByCopyFillsTheExistingFile) {
  const std::string data(20000, 'd');
  Write("from", data);
  // The target starts longer than the source, so equal contents prove that the old 50000 bytes
  // were cut to 20000.
  Write("to", std::string(50000, 'x'));
  ASSERT_EQ(FMoveByCopy(P("from"), P("to")), 0);
  EXPECT_EQ(Read("to"), data);
  EXPECT_FALSE(Exists("from"));
  EXPECT_EQ(FMoveByCopy(P("from"), P("to")), 7);
  Write("from", "x");
  // The target has to exist already, and a failed move must leave the source in place.
  EXPECT_EQ(FMoveByCopy(P("from"), P("absent")), 7);
  EXPECT_TRUE(Exists("from"));
}

TEST_F(FileTest, ApplicationAndEngineFolders) {
  char exe[4096] = {};
  // readlink adds no terminating zero, so one byte of the zeroed buffer is kept back for it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  char name[4096];
  ASSERT_EQ(FAppCStr(name, sizeof name), 0);
  EXPECT_STREQ(name, exe);
  PathHolder program;
  ASSERT_EQ(FAppExePath(program.out()), 0);
  EXPECT_EQ(Text(program.get()), exe);
  Path folder = FEmptyPath(nullptr);
  ASSERT_EQ(FAppPath(folder), 0);
  std::string exeFolder(exe);
  exeFolder.resize(exeFolder.rfind('/'));
  EXPECT_EQ(Text(folder), exeFolder);
  FDestroyPath(&folder);
  PathHolder targets;
  ASSERT_EQ(FTargetsFolderPath(targets.out()), 0);
  EXPECT_EQ(Text(targets.get()), exeFolder + "/resource/Zorrel targets");
  // The tests link the engine into the program itself.
  PathHolder engine;
  ASSERT_EQ(FEngineDirPath(engine.out()), 0);
  EXPECT_EQ(Text(engine.get()), exeFolder);
  PathHolder cwd;
  ASSERT_EQ(FCurrentDirPath(cwd.out()), 0);
  EXPECT_EQ(FExists(cwd.get()), 2);
}
}  // namespace
