// Text to path and back: kinds, components, both text forms, normalising
// and volume mapping, each row also read back from the text the engine
// writes.
#include <string>
#include <vector>

#include "files/volumes/volume_table.h"
#include "tests/files/paths/path_fixture.h"
#include "tests/support/live_memory.h"

namespace {
using V = std::vector<std::string>;

// One text with its expected parse and both written forms. An up-level that stays in the path
// appears in the names as "..", because that is how Names spells it.
struct Row {
  const char *text;
  int32 kind;
  V names;
  const char *platformText;  // what FPathToText writes (POSIX unless unmapped)
  const char *slashText;
};

// Drive text and POSIX text treat the top differently: "C:\.." drops the volume and leaves the
// empty path, while "/.." stays at the root and keeps C. A backslash separates names in drive and
// relative text but is an ordinary character in text that starts with "/". Empty text is the empty
// absolute path, "." the empty relative one. In "\\server:x\..\y" the up-level removes the whole
// share name, so y becomes the volume and the kind turns absolute.
const Row kRows[] = {
    // Windows text with the default table (C stands for "/").
    {"c:", kPathAbsolute, {"c"}, "/", "/c"},
    {"C:\\", kPathAbsolute, {"C"}, "/", "/C"},
    {"C:\\a\\b", kPathAbsolute, {"C", "a", "b"}, "/a/b", "/C/a/b"},
    {"c:\\A\\B", kPathAbsolute, {"c", "A", "B"}, "/A/B", "/c/A/B"},
    {"C:/a/b", kPathAbsolute, {"C", "a", "b"}, "/a/b", "/C/a/b"},
    {"C:\\a\\\\\\b\\", kPathAbsolute, {"C", "a", "b"}, "/a/b", "/C/a/b"},
    {"C:\\a\\.\\b", kPathAbsolute, {"C", "a", "b"}, "/a/b", "/C/a/b"},
    {"C:\\a\\..\\b", kPathAbsolute, {"C", "b"}, "/b", "/C/b"},
    {"C:foo", kPathAbsolute, {"C", "foo"}, "/foo", "/C/foo"},
    {"C:::\\x", kPathAbsolute, {"C", "x"}, "/x", "/C/x"},
    {"C:\\a:b\\c", kPathAbsolute, {"C", "a:b", "c"}, "/a:b/c", "/C/a:b/c"},
    {"C:\\a b\\c.vi", kPathAbsolute, {"C", "a b", "c.vi"}, "/a b/c.vi", "/C/a b/c.vi"},
    {"\\a\\b", kPathAbsolute, {"C", "a", "b"}, "/a/b", "/C/a/b"},
    {":a", kPathAbsolute, {"C", "a"}, "/a", "/C/a"},
    // Up-levels above a drive end at the computer level, never relative.
    {"C:\\..", kPathAbsolute, {}, "", "/"},
    {"C:\\..\\..", kPathAbsolute, {}, "", "/"},
    {"C:\\a\\..\\..\\..", kPathAbsolute, {}, "", "/"},
    // ... and a name after them is the volume.
    {"C:\\..\\x\\y", kPathAbsolute, {"x", "y"}, "x:\\y", "/x/y"},
    // A drive without a folder keeps its Windows form.
    {"Q:\\x\\y", kPathAbsolute, {"Q", "x", "y"}, "Q:\\x\\y", "/Q/x/y"},
    {"q:", kPathAbsolute, {"q"}, "q:\\", "/q"},
    {"ab:\\x", kPathAbsolute, {"ab", "x"}, "ab:\\x", "/ab/x"},
    // Network shares (none mapped by default).
    {"\\\\server\\share\\dir", kPathUNC, {"\\\\server\\share", "dir"}, "\\\\server\\share\\dir",
     "\\\\server\\share/dir"},
    {"\\\\server\\share", kPathUNC, {"\\\\server\\share"}, "\\\\server\\share", "\\\\server\\share"},
    {"\\\\server\\\\share\\a\\..\\b", kPathUNC, {"\\\\server\\share", "b"}, "\\\\server\\share\\b",
     "\\\\server\\share/b"},
    // The server ends at ':', the share only at a separator.
    {"\\\\server:x\\y", kPathUNC, {"\\\\server\\:x", "y"}, "\\\\server\\:x\\y", "\\\\server\\:x/y"},
    {"\\\\server:x\\..\\y", kPathAbsolute, {"y"}, "y:\\", "/y"},
    // Relative text, either separator.
    {"a\\b\\", kPathRelative, {"a", "b"}, "a/b", "a/b"},
    {"a/b", kPathRelative, {"a", "b"}, "a/b", "a/b"},
    {"a\\b/c", kPathRelative, {"a", "b", "c"}, "a/b/c", "a/b/c"},
    {".\\a", kPathRelative, {"a"}, "a", "a"},
    {"..\\a", kPathRelative, {"..", "a"}, "../a", "../a"},
    {"..\\..\\a", kPathRelative, {"..", "..", "a"}, "../../a", "../../a"},
    {"a\\..\\..", kPathRelative, {".."}, "..", ".."},
    {"a\\..", kPathRelative, {}, ".", "."},
    {".", kPathRelative, {}, ".", "."},
    {"rel/b.vi", kPathRelative, {"rel", "b.vi"}, "rel/b.vi", "rel/b.vi"},
    // A first name holding ':' is written after "./", or it would read
    // back as a volume.
    {".\\b:c", kPathRelative, {"b:c"}, "./b:c", "b:c"},
    {"a\\..\\b:c\\d", kPathRelative, {"b:c", "d"}, "./b:c/d", "b:c/d"},
    {"a\\b:c", kPathRelative, {"a", "b:c"}, "a/b:c", "a/b:c"},
    {"", kPathAbsolute, {}, "", "/"},
    // POSIX text.
    {"/", kPathAbsolute, {"C"}, "/", "/C"},
    {"/a/b", kPathAbsolute, {"C", "a", "b"}, "/a/b", "/C/a/b"},
    {"/docs/a.vi", kPathAbsolute, {"C", "docs", "a.vi"}, "/docs/a.vi", "/C/docs/a.vi"},
    {"/a//b/", kPathAbsolute, {"C", "a", "b"}, "/a/b", "/C/a/b"},
    {"/a/./b/../c", kPathAbsolute, {"C", "a", "c"}, "/a/c", "/C/a/c"},
    {"/..", kPathAbsolute, {"C"}, "/", "/C"},
    {"/../a", kPathAbsolute, {"C", "a"}, "/a", "/C/a"},
    {"/a\\b", kPathAbsolute, {"C", "a\\b"}, "/a\\b", "/C/a\\b"},
    {"/x:y", kPathAbsolute, {"C", "x:y"}, "/x:y", "/C/x:y"},
};

// Combines the shared set-up with a row as parameter, so each row runs as its own test with a
// fresh volume table.
class PathTableTest : public PathTest, public ::testing::WithParamInterface<Row> {};

TEST_P(PathTableTest, ParsesWritesAndReadsBack) {
  const Row &row = GetParam();
  Path p = ParsePath(row.text);
  ASSERT_NE(p, nullptr) << row.text;
  EXPECT_EQ(Kind(p), row.kind) << row.text;
  EXPECT_EQ(Names(p), row.names) << row.text;
  EXPECT_EQ(Text(p), row.platformText) << row.text;
  EXPECT_EQ(SlashText(p), row.slashText) << row.text;
  // The engine's own text names the same path again.
  Path back = ParsePath(Text(p));
  ASSERT_NE(back, nullptr) << row.text;
  // FPathCmp is used here and not Names, because case may change on the way: "c:" is written as
  // "/", which reads back as C.
  EXPECT_EQ(FPathCmp(p, back), 0) << row.text;
  EXPECT_EQ(Kind(back), row.kind) << row.text;
  FDestroyPath(&back);
  FDestroyPath(&p);
}

// The instances are numbered by row order, so a row inserted in the middle renumbers those after
// it. The checks print the row's text for that reason.
INSTANTIATE_TEST_SUITE_P(Texts, PathTableTest, ::testing::ValuesIn(kRows));

TEST_F(PathTest, NullTextGivesTheEmptyPathAndReusesTheHandle) {
  Path p = ParsePath("/a/b/c");
  ASSERT_NE(p, nullptr);
  Path same = p;
  // Null text with length 0 is valid input. It empties the path inside the handle already held,
  // while a negative length or a null output is refused with 1.
  ASSERT_EQ(FTextToPath(nullptr, 0, &p), 0);
  EXPECT_EQ(p, same);
  EXPECT_TRUE(FIsEmptyPath(p));
  EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("x"), -1, &p), 1);
  EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("x"), 1, nullptr), 1);
  FDestroyPath(&p);
}

TEST_F(PathTest, LongComponentsAreCutTo255Bytes) {
  // A name's length has to fit in one byte. Drive, POSIX and relative text are all tried, and each
  // cuts the 300 bytes to 255 without reporting an error.
  const std::string name(300, 'x');
  for (const std::string &text : {"C:\\" + name, "/" + name, name}) {
    Path p = ParsePath(text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Names(p).back(), std::string(255, 'x'));
    FDestroyPath(&p);
  }
}

TEST_F(PathTest, ShareNamesStayWithin255Bytes) {
  const std::string server(300, 's'), share(300, 'h');
  Path p = ParsePath("\\\\" + server + "\\" + share + "\\x");
  ASSERT_NE(p, nullptr);
  // The first name holds two backslashes, the server, a backslash and the share. The server is cut
  // to 251 bytes, so that 2 + 251 + 1 leaves one byte of the 255 for the share.
  const std::string first = Names(p)[0];
  EXPECT_EQ(first.size(), 255u);
  EXPECT_EQ(first.substr(0, 2 + 251 + 1), "\\\\" + std::string(251, 's') + "\\");
  FDestroyPath(&p);
}

TEST_F(PathTest, DoubleByteTrailBytesAreNotSeparators) {
  // The code page is a process-wide setting, and the fixture selects CP1252 again afterwards.
  ASSERT_TRUE(platform::CodePageSelect("CP932"));
  // 0x83 0x5C is one character whose trail byte is a backslash.
  const std::string name = "\x83\x5C" "a";
  // The literal above is written in two pieces because 'a' is a hex digit and would otherwise
  // become part of the escape before it.
  Path p = ParsePath("C:\\" + name + "\\b");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Names(p), (V{"C", name, "b"}));
  FDestroyPath(&p);
}

// The volume table: drive and share mapping both ways.
TEST_F(PathTest, MappedVolumesReadAndWriteTheirFolders) {
  // The volume is registered in lower case but matches D in either case. Paths read from POSIX
  // text get the upper-case letter.
  ASSERT_EQ(FSetVolumeFolder(PName("d").p(), "/mnt/d"), 0);
  // The closing slash of the folder is not doubled on writing: the share gives "/net/sh/a".
  ASSERT_EQ(FSetVolumeFolder(PName("\\\\srv\\sh").p(), "/net/sh/"), 0);
  // "/mnt/d/x" lies under both "/" and "/mnt/d", and the longer folder wins. "/mnt/dx" belongs to
  // C, since a folder matches only whole names. "/mnt/d/.." gives C, mnt because the up-level acts
  // on the POSIX folder, while "D:\.." removes the volume itself. A share typed as "\\SRV\SH"
  // keeps its own spelling but still finds the folder.
  struct MapRow {
    const char *text;
    int32 kind;
    V names;
    const char *platformText;
  } rows[] = {
      {"D:\\x", kPathAbsolute, {"D", "x"}, "/mnt/d/x"},
      {"d:", kPathAbsolute, {"d"}, "/mnt/d"},
      {"/mnt/d/x", kPathAbsolute, {"D", "x"}, "/mnt/d/x"},
      {"/mnt/d", kPathAbsolute, {"D"}, "/mnt/d"},
      {"/mnt/dx", kPathAbsolute, {"C", "mnt", "dx"}, "/mnt/dx"},
      {"/mnt", kPathAbsolute, {"C", "mnt"}, "/mnt"},
      {"/mnt/d/..", kPathAbsolute, {"C", "mnt"}, "/mnt"},
      {"D:\\..", kPathAbsolute, {}, ""},
      {"\\\\srv\\sh\\a", kPathUNC, {"\\\\srv\\sh", "a"}, "/net/sh/a"},
      {"/net/sh/a", kPathUNC, {"\\\\srv\\sh", "a"}, "/net/sh/a"},
      {"\\\\SRV\\SH", kPathUNC, {"\\\\SRV\\SH"}, "/net/sh"},
  };
  for (const MapRow &row : rows) {
    Path p = ParsePath(row.text);
    ASSERT_NE(p, nullptr) << row.text;
    EXPECT_EQ(Kind(p), row.kind) << row.text;
    EXPECT_EQ(Names(p), row.names) << row.text;
    EXPECT_EQ(Text(p), row.platformText) << row.text;
    FDestroyPath(&p);
  }
  char letters[8];
  // Only drive letters are counted, so the mapped share does not appear.
  EXPECT_EQ(FMappedDriveLetters(letters, sizeof letters), 2);
  EXPECT_STREQ(letters, "CD");
}

TEST_F(PathTest, PosixTextOutsideEveryMappedFolderIsNotFound) {
  // Moving C away from "/" leaves no volume that covers "/etc/x", so the text is refused with 7
  // and no path is made.
  ASSERT_EQ(FSetVolumeFolder(PName("C").p(), "/home/u"), 0);
  Path p = nullptr;
  EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/etc/x"), 6, &p), 7);
  EXPECT_EQ(p, nullptr);
  p = ParsePath("/home/u/doc");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Names(p), (V{"C", "doc"}));
  FDestroyPath(&p);
}

TEST_F(PathTest, VolumeTableRefusesBadEntries) {
  // A volume is one letter or a share, and its folder must be absolute. Empty, two-letter, digit
  // and null volumes are each refused.
  EXPECT_EQ(FSetVolumeFolder(PName("").p(), "/x"), 1);
  EXPECT_EQ(FSetVolumeFolder(PName("CD").p(), "/x"), 1);
  EXPECT_EQ(FSetVolumeFolder(PName("1").p(), "/x"), 1);
  EXPECT_EQ(FSetVolumeFolder(PName("E").p(), "relative/x"), 1);
  EXPECT_EQ(FSetVolumeFolder(nullptr, "/x"), 1);
  // Removing C leaves POSIX text nowhere to go.
  ASSERT_EQ(FSetVolumeFolder(PName("c").p(), nullptr), 0);
  Path p = nullptr;
  EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/a"), 2, &p), 7);
  p = ParsePath("C:\\a");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Text(p), "C:\\a");
  FDestroyPath(&p);
}

// Items of the configuration's drive table, as the configuration hands
// them over: a malformed one is refused with 1 and leaves the table (C is
// "/") and memory as they were; a sound one maps its volume.
TEST_F(PathTest, DriveTableItems) {
  struct Item {
    const char *what;
    std::string item;
    MgErr err;
    std::string probe;   // text whose path is checked afterwards
    const char *mapsTo;  // its platform text
  };
  // Two backslashes, "srv" and another backslash make 6 bytes, and 249 more reach the limit of
  // 255. The refused row adds one further byte.
  const std::string longShare = "\\\\srv\\" + std::string(249, 's');  // 255 bytes
  // The probe shows the table after the item: an unmapped D keeps its Windows form, and C gives
  // "/p" while it still stands for "/". Items with a zero byte are built with an explicit length,
  // because the string would otherwise end at that byte. Dots in a folder are resolved first, so
  // "/mnt/./x/../d/" becomes "/mnt/d" and "/../.." becomes "/".
  const Item items[] = {
      {"empty", "", 1, "C:\\p", "/p"},
      {"no equals sign", "D:/mnt/d", 1, "D:\\p", "D:\\p"},
      {"no volume", "=/mnt/d", 1, "C:\\p", "/p"},
      {"no folder", "D:=", 1, "D:\\p", "D:\\p"},
      {"a relative folder", "D:=mnt/d", 1, "D:\\p", "D:\\p"},
      {"two letters", "DE=/mnt/d", 1, "C:\\p", "/p"},
      {"a digit", "1:=/mnt/d", 1, "C:\\p", "/p"},
      {"a colon alone", ":=/mnt/d", 1, "C:\\p", "/p"},
      {"a share without a name", "\\\\=/net", 1, "C:\\p", "/p"},
      {"a volume past 255 bytes", longShare + "s=/net", 1, "C:\\p", "/p"},
      {"a NUL in the folder", std::string("C:=/mnt\0/x", 10), 1, "C:\\p", "/p"},
      {"a NUL in the volume", std::string("D\0=/mnt/d", 8), 1, "D:\\p", "D:\\p"},
      {"the first equals sign ends the volume", "D:=/a=b", 0, "D:\\p", "/a=b/p"},
      {"dots in the folder", "d=/mnt/./x/../d/", 0, "D:\\p", "/mnt/d/p"},
      {"up above the root", "C:=/../..", 0, "C:\\p", "/p"},
      {"a share of 255 bytes", longShare + "=/net", 0, longShare + "\\p", "/net/p"},
  };
  for (const Item &c : items) {
    SCOPED_TRACE(c.what);
    FResetVolumeTable();
    // Memory is measured right after a reset, so the mapping of an earlier row cannot blur the
    // figure.
    const LiveMemory before = ReadLiveMemory();
    EXPECT_EQ(ApplyVolumeTableItem(c.item), c.err);
    Path p = ParsePath(c.probe);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Text(p), c.mapsTo);
    FDestroyPath(&p);
    // After a refusal C must be the only mapped drive, which also catches a half-entered volume
    // that the probe would miss.
    if (c.err) {
      char letters[8];
      EXPECT_EQ(FMappedDriveLetters(letters, sizeof letters), 1);
      EXPECT_STREQ(letters, "C");
    }
    // The path is already destroyed and the table is reset before the second measurement, so
    // growth found here was left behind by applying the item or by the probe.
    FResetVolumeTable();
    EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
  }
}
}  // namespace
