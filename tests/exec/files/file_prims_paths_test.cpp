// The path, volume, information and date primitives of the file palette.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/exec/files/file_prims_fixture.h"
#include "zr/time.h"

namespace {
// Adds one round-trip helper to the shared fixture. Array tests go through Build or split a parsed
// path, while the other tests call the primitives directly and compare the error code as well as
// the result.
class FilePathsTest : public FilePrimsTest {
 protected:
  // Names -> path -> names again.
  std::string Build(const std::vector<std::string> &names, bool relative, MgErr *err) {
    Path p = nullptr;
    *err = RTArrayToPath(StringArray(names), relative, &p);
    // The check comes first because a refused array leaves no path to print. An empty array is
    // different: it gives a real path whose text is "".
    std::string text = FIsAPath(p) ? PathText(p) : "<not a path>";
    FDestroyPath(&p);
    return text;
  }
};

TEST_F(FilePathsTest, NameArraysBecomePathsWithEmptyNamesGoingUp) {
  struct Case {
    std::vector<std::string> names;
    bool relative;
    std::string text;
    MgErr answer;
  } cases[] = {
      // An absolute path's first name is its volume; C stands for "/".
      {{"C", "usr", "lib"}, false, "/usr/lib", kErrNone},
      {{"C", "usr", "lib", ""}, false, "/usr", kErrNone},
      {{"C", "usr", "lib", "", "", "tmp"}, false, "/tmp", kErrNone},
      {{"a", "b"}, true, "a/b", kErrNone},
      {{"a", "", "c"}, true, "c", kErrNone},
      {{"", "a"}, true, "../a", kErrNone},
      {{"", "", "x"}, true, "../../x", kErrNone},
      {{}, false, "", kErrNone},
      {{"", "a"}, false, "<not a path>", kErrArg},  // an absolute path needs its volume
  };
  // An empty name removes the name before it: in C, usr, lib, "", "", "tmp" the two empties drop
  // lib and usr, leaving /tmp. A relative path with nothing left to remove gains ".." instead, so
  // "", "", "x" becomes ../../x.
  for (const Case &c : cases) {
    MgErr err = kErrNone;
    const std::string text = Build(c.names, c.relative, &err);
    EXPECT_EQ(err, c.answer) << c.text;
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(FilePathsTest, PathsSplitIntoTheirNamesOutermostFirst) {
  struct Case {
    const char *text;
    std::vector<std::string> names;
    uInt8 relative;
  } cases[] = {
      {"/usr/lib/x", {"C", "usr", "lib", "x"}, 0},
      {"a/b", {"a", "b"}, 1},
      {"/", {"C"}, 0},
  };
  for (const Case &c : cases) {
    Path p = ParsePath(c.text);
    ASSERT_NE(p, nullptr) << c.text;
    UHandle names = nullptr;
    // Starts at 9, which is neither valid answer, so a call that never sets the flag fails the
    // comparison below.
    uInt8 relative = 9;
    EXPECT_EQ(RTPathToArray(p, &relative, &names), kErrNone) << c.text;
    EXPECT_EQ(Strings(names), c.names) << c.text;
    EXPECT_EQ(relative, c.relative) << c.text;
    KeepArray(names);
    FDestroyPath(&p);
  }
  // Not a path: an empty array, the flag cleared; old strings go.
  Path notAPath = FNotAPath(nullptr);
  UHandle out = StringArray({"old", "older"});
  const UHandle before = out;
  // Starts at 1 so that the clearing to 0 can be seen.
  uInt8 relative = 1;
  EXPECT_EQ(RTPathToArray(notAPath, &relative, &out), kErrNone);
  EXPECT_EQ(out, before);  // resized in place, its strings disposed
  EXPECT_TRUE(Strings(out).empty());
  EXPECT_EQ(relative, 0);
  FDestroyPath(&notAPath);
}

TEST_F(FilePathsTest, TypesStripsCopiesAndBuilds) {
  int16 type = -1;
  Path abs = ParsePath("/a/b"), rel = ParsePath("x/y"), notAPath = FNotAPath(nullptr);
  EXPECT_EQ(RTPathType(abs, &type), kErrNone);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(RTPathType(rel, &type), kErrNone);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(RTPathType(notAPath, &type), kErrNone);
  EXPECT_EQ(type, 2);

  LStrHandle name = nullptr;
  // RTStripPath shortens the path it is given, so it works on a copy; abs must still be /a/b for
  // the build calls below.
  Path strip = OwnedCopy(abs);
  EXPECT_EQ(RTStripPath(&strip, &name), kErrNone);
  EXPECT_EQ(PathText(strip), "/a");
  EXPECT_EQ(Text(name), "b");
  Path empty = FEmptyPath(nullptr);
  // name still holds "b" from the strip above, so this also covers an output that arrives with an
  // old string in it.
  EXPECT_EQ(RTStripPath(&empty, &name), kErrNone);
  EXPECT_FALSE(FIsAPath(empty));
  EXPECT_EQ(name, nullptr);  // disposed

  Path copy = nullptr;
  EXPECT_EQ(RTCopyPath(rel, &copy), kErrNone);
  EXPECT_EQ(PathText(copy), "x/y");
  // A null source is not an error: the "x/y" already in copy is replaced by not-a-path.
  EXPECT_EQ(RTCopyPath(nullptr, &copy), kErrNone);
  EXPECT_FALSE(FIsAPath(copy));

  Path built = nullptr;
  LStrHandle relText = Str("c/d");
  // The code passed must match the second argument: 0x30 goes with a string handle, 0x32 with a
  // Path. built is reused by all three calls, so each one replaces the last result.
  EXPECT_EQ(RTBuildPath(abs, &relText, 0x30, &built), kErrNone);
  EXPECT_EQ(PathText(built), "/a/b/c/d");
  EXPECT_EQ(RTBuildPath(abs, &rel, 0x32, &built), kErrNone);
  EXPECT_EQ(PathText(built), "/a/b/x/y");
  EXPECT_EQ(RTBuildPath(abs, &abs, 0x32, &built), kErrArg);  // an absolute name cannot be added
  EXPECT_FALSE(FIsAPath(built));
  for (Path *p : {&abs, &rel, &notAPath, &strip, &empty, &copy, &built}) FDestroyPath(p);
}

TEST_F(FilePathsTest, ARefnumGivesItsPathAndADeadOneNotAPath) {
  Write("f", "x");
  const FileRefNum r = Open("f");
  Path out = nullptr;
  EXPECT_EQ(RTRefNumToPath(r, &out), kErrNone);
  EXPECT_EQ(PathText(out), Native("f"));
  EXPECT_EQ(RTRefNumToPath(r + 1, &out), kErrNone);
  EXPECT_FALSE(FIsAPath(out));
  // The output pointer may be null; the call still reports no error.
  EXPECT_EQ(RTRefNumToPath(r, nullptr), kErrNone);
  FDestroyPath(&out);
}

TEST_F(FilePathsTest, VolumesAndFilesDescribeThemselves) {
  Path volume = OwnedCopy(P());
  double total = -1, used = -1, free = -1;
  ASSERT_EQ(RTVolumeInfo(&volume, &total, &used, &free), kErrNone);
  EXPECT_GT(total, 0);
  EXPECT_GE(free, 0);
  EXPECT_DOUBLE_EQ(used, total - free);
  // Less than or equal, because the test folder may itself be the root of a volume.
  EXPECT_LE(FDepth(volume), FDepth(P()));  // the folder became its volume
  Path notAPath = FNotAPath(nullptr);
  // The three figures still hold the values from the good call, so the zeros below prove that a
  // failure overwrites them.
  EXPECT_EQ(RTVolumeInfo(&notAPath, &total, &used, &free), kErrArg);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(free, 0);
  FDestroyPath(&volume);
  FDestroyPath(&notAPath);

  Write("f", "12345");
  std::filesystem::create_directory(Native("d"));
  Write("d/a", "");
  Write("d/b", "");
  uInt8 folder = 9;
  int32 size = -1;
  QJTime modified{};
  ASSERT_EQ(RTFileInfo(P("f"), &folder, &size, &modified), kErrNone);
  EXPECT_EQ(folder, 0);
  EXPECT_EQ(size, 5);
  EXPECT_GT(QJTimeSeconds(modified), int64(3600) * 24 * 365 * 100);  // after 2004
  ASSERT_EQ(RTFileInfo(P("d"), &folder, &size, &modified), kErrNone);
  EXPECT_EQ(folder, 1);
  // For a folder the size counts its entries, not bytes: a and b are both empty files, yet the
  // answer is 2.
  EXPECT_EQ(size, 2);

  LStrHandle type = nullptr, creator = nullptr;
  EXPECT_EQ(RTFileTypeCreator(P("f"), nullptr, nullptr, &type, &creator), kErrNone);
  EXPECT_EQ(Text(type).size(), 4u);
  EXPECT_EQ(Text(creator).size(), 4u);
  Keep(type);
  Keep(creator);
  // A new type must have exactly four characters to get past the argument check: "TEXT" does,
  // while "TXT" with three gives kErrArg.
  EXPECT_EQ(RTFileTypeCreator(P("f"), Str("TEXT"), nullptr, &type, &creator), 12);
  EXPECT_EQ(RTFileTypeCreator(P("f"), Str("TXT"), nullptr, &type, &creator), kErrArg);
}

TEST_F(FilePathsTest, DateStylesAreClampedAndThreeMeansZero) {
  // The product is 3,468,960,000, which fits in uInt32 but would overflow a signed 32-bit int,
  // hence the 3600u.
  const uInt32 seconds = 3600u * 24 * 365 * 110;
  auto date = [&](int32 style) {
    LStrHandle text = nullptr;
    EXPECT_EQ(RTDateString(seconds, style, &text), kErrNone);
    Keep(text);
    return Text(text);
  };
  EXPECT_FALSE(date(0).empty());
  EXPECT_EQ(date(3), date(0));
  EXPECT_EQ(date(-4), date(0));
  // Styles run from 0 to 2. Below that -4 becomes 0 and above it 9 becomes 2, but 3 is a case of
  // its own and gives 0 rather than 2.
  EXPECT_EQ(date(9), date(2));
  LStrHandle time = nullptr;
  // 3661 is 3600 + 60 + 1, so the time is one hour, one minute and one second past a whole number
  // of days. A time zone shift of whole hours leaves the minutes at 01, so the search holds
  // without fixing the hour.
  EXPECT_EQ(RTTimeString(seconds + 3661, 1, &time), kErrNone);
  Keep(time);
  EXPECT_NE(Text(time).find("01"), std::string::npos);
}
}  // namespace
