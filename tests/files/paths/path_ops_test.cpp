// Path operations: construction, access, comparison, joining and relating.
#include <cstring>
#include <string>
#include <vector>

#include "tests/files/paths/path_fixture.h"
#include "zr/memory.h"

namespace {
using V = std::vector<std::string>;

// Owns the paths a test parses.
class Paths {
 public:
  // Frees the handles at the end of the test. A failed parse leaves a null in the list, which
  // FDestroyPath accepts.
  ~Paths() {
    for (Path &p : held_) FDestroyPath(&p);
  }
  // The returned handle is borrowed: a test may change the path in place but must not destroy it,
  // or the destructor would free it twice. Parsing the same text twice gives two separate handles.
  Path operator()(const std::string &text) {
    held_.push_back(ParsePath(text));
    EXPECT_NE(held_.back(), nullptr) << text;
    return held_.back();
  }

 private:
  // Owned handles, one for each call, kept until the object goes out of scope.
  std::vector<Path> held_;
};

// The result is a position counted from 1, with the volume as the first component, 0 for equal
// paths and -1 when the two cannot be compared, as with different kinds. "C:\a\b" and "C:\a\c"
// differ in the third component, hence 3. Case is ignored.
TEST_F(PathTest, CompareGivesTheFirstDifferingComponent) {
  Paths P;
  struct {
    const char *a, *b;
    int32 result;
  } rows[] = {
      {"C:\\a\\b", "C:\\a\\c", 3},
      // One path a prefix of the other: the first difference is just past
      // the shorter path (count + 1), the same index as for a differing
      // last name.
      {"C:\\a", "C:\\a\\b", 3},
      {"C:\\a\\b", "C:\\a", 3},
      {"C:\\a\\b", "c:\\A\\B", 0},
      {"C:\\x", "D:\\x", 1},
      {"C:\\a", "\\\\s\\sh\\a", -1},
      {"a\\b", "C:\\a\\b", -1},
      {"a\\b", "a\\c", 2},
      {"", "", 0},
  };
  for (const auto &row : rows) {
    // Both sides are parsed afresh, so a result of 0 comes from equal contents and not from a
    // shared handle.
    EXPECT_EQ(FPathCmp(P(row.a), P(row.b)), row.result) << row.a << " / " << row.b;
    EXPECT_EQ(FPathEqual(P(row.a), P(row.b)), row.result == 0) << row.a << " / " << row.b;
  }
  // Two null paths are equal, but a null against a real path gives -1 and not a position.
  EXPECT_EQ(FPathCmp(nullptr, nullptr), 0);
  EXPECT_EQ(FPathCmp(nullptr, P("C:\\a")), -1);
  EXPECT_EQ(FPathCmp(P("C:\\a"), nullptr), -1);
}

// Unlike FPathCmp, this gives a sign that can be used for sorting. A null path comes first, then
// the kinds in numeric order, and a path comes before a longer one that starts with it.
TEST_F(PathTest, LexicalOrder) {
  Paths P;
  Path a = P("C:\\a"), b = P("C:\\B"), ab = P("C:\\a\\b"), rel = P("a");
  EXPECT_EQ(FPathCmpLexical(a, a), 0);
  // Comparing raw bytes would put 'B' before 'a'. The expected order holds only because case is
  // ignored.
  EXPECT_LT(FPathCmpLexical(a, b), 0);
  EXPECT_GT(FPathCmpLexical(b, a), 0);
  EXPECT_LT(FPathCmpLexical(a, ab), 0);
  EXPECT_EQ(FPathCmpLexical(a, P("c:\\A")), 0);
  EXPECT_LT(FPathCmpLexical(nullptr, a), 0);
  EXPECT_GT(FPathCmpLexical(a, nullptr), 0);
  EXPECT_LT(FPathCmpLexical(a, rel), 0);  // kind 0 before kind 1
  Path n1 = FNotAPath(nullptr), n2 = FNotAPath(nullptr);
  EXPECT_EQ(FPathCmpLexical(n1, n2), 0);
  // Not-a-path is kind 2, so it sorts after the relative kind 1.
  EXPECT_GT(FPathCmpLexical(n1, rel), 0);
  FDestroyPath(&n1);
  FDestroyPath(&n2);
}

TEST_F(PathTest, RelativePathBetweenTwoAbsolutePaths) {
  Paths P;
  Path out = FEmptyPath(nullptr);
  // The shared start is C, a. The one name left over in the first path becomes one up-level, and
  // the rest of the second path follows it.
  ASSERT_EQ(FRelPath(P("C:\\a\\b"), P("C:\\a\\c\\d"), out), 0);
  EXPECT_EQ(Kind(out), kPathRelative);
  EXPECT_EQ(Names(out), (V{"..", "c", "d"}));
  ASSERT_EQ(FRelPath(P("/x/y"), P("/X/Y/z"), out), 0);
  EXPECT_EQ(Names(out), (V{"z"}));
  // Equal paths give a relative path without names, and that is a success.
  ASSERT_EQ(FRelPath(P("C:\\a"), P("C:\\a"), out), 0);
  EXPECT_EQ(Names(out), V{});
  // A relative first path has no fixed place to start from, so it is refused with 1, as is a null
  // output.
  EXPECT_EQ(FRelPath(P("a"), P("C:\\a"), out), 1);
  EXPECT_EQ(FRelPath(P("C:\\a"), P("C:\\a"), nullptr), 1);
  // Joining the relative path to the first path gives the second.
  ASSERT_EQ(FRelPath(P("C:\\a\\b\\c"), P("C:\\a\\x"), out), 0);
  Path joined = FEmptyPath(nullptr);
  ASSERT_EQ(FAddPath(P("C:\\a\\b\\c"), out, joined), 0);
  EXPECT_EQ(FPathCmp(joined, P("C:\\a\\x")), 0);
  FDestroyPath(&joined);
  FDestroyPath(&out);
}

TEST_F(PathTest, AddPathJoinsAndNormalises) {
  Paths P;
  Path out = FEmptyPath(nullptr);
  ASSERT_EQ(FAddPath(P("C:\\a"), P("..\\b"), out), 0);
  EXPECT_EQ(Names(out), (V{"C", "b"}));
  // The first up-level removes "a", the second removes C, and the third finds nothing and is
  // dropped. The kind stays absolute, so "b" now stands where the volume was.
  ASSERT_EQ(FAddPath(P("C:\\a"), P("..\\..\\..\\b"), out), 0);
  EXPECT_EQ(Kind(out), kPathAbsolute);
  EXPECT_EQ(Names(out), (V{"b"}));
  // Empty text parses to the empty absolute path, and an absolute path may be joined to that.
  // Joined to a base that has names, it is refused, as the check further down shows.
  ASSERT_EQ(FAddPath(P(""), P("C:\\x"), out), 0);
  EXPECT_EQ(Names(out), (V{"C", "x"}));
  EXPECT_EQ(FAddPath(P("C:\\a"), P("C:\\x"), out), 1);
  EXPECT_EQ(FAddPath(nullptr, P("x"), out), 1);
  // The base may be the output.
  Path base = P("C:\\a");
  // Input and output are the same handle, so the base must be read before it is overwritten. The
  // handle value does not change, and P still frees it.
  ASSERT_EQ(FAddPath(base, P("b\\c"), base), 0);
  EXPECT_EQ(Names(base), (V{"C", "a", "b", "c"}));
  FDestroyPath(&out);
}

TEST_F(PathTest, NormaliseKeepsLeadingUpLevelsOfRelativePaths) {
  // An empty name stands for an up-level and a null pointer ends the list. The names are up-level,
  // a, up-level, up-level: "a" cancels against the one after it, and the remaining two stay
  // because a relative path may begin above its starting point.
  Path p = FMakePath(nullptr, kPathRelative, PName("").p(), PName("a").p(), PName("").p(), PName("").p(), nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Names(p), (V{"..", ".."}));
  FDestroyPath(&p);
  // Components C, a, up-level, b become C, b.
  p = FMakePath(nullptr, kPathAbsolute, PName("C").p(), PName("a").p(), PName("").p(), PName("b").p(), nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Names(p), (V{"C", "b"}));
  // Normalising a path that is already normal changes nothing.
  EXPECT_EQ(FNormalizePath(p), 0);
  EXPECT_EQ(Names(p), (V{"C", "b"}));
  FDestroyPath(&p);
}

TEST_F(PathTest, CommonPrefix) {
  Paths P;
  Path p = P("C:\\a\\b\\c");
  // The result replaces the first path and keeps its spelling: C and a stay as they were although
  // the other path has c and A.
  ASSERT_EQ(FCommonPrefixPath(p, P("c:\\A\\b\\d")), 0);
  EXPECT_EQ(Names(p), (V{"C", "a", "b"}));
  // Paths of different kinds share nothing. That is still a success, and the path is left empty.
  ASSERT_EQ(FCommonPrefixPath(p, P("a\\b")), 0);
  EXPECT_TRUE(FIsEmptyPath(p));
}

TEST_F(PathTest, MakePath) {
  Path p = FMakePath(nullptr, kPathAbsolute, PName("C").p(), PName("x").p(), nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Text(p), "/x");
  // Reusing the handle; a bad kind or a non-path handle gives NULL.
  Path q = FMakePath(p, kPathRelative, PName("y").p(), nullptr);
  EXPECT_EQ(q, p);
  EXPECT_EQ(Text(p), "y");
  // Kinds run from 0 to 3, so 4 and -1 lie just outside the range.
  EXPECT_EQ(FMakePath(nullptr, 4, nullptr), nullptr);
  EXPECT_EQ(FMakePath(nullptr, -1, nullptr), nullptr);
  // An empty volume disposes even the caller's handle.
  EXPECT_EQ(FMakePath(p, kPathAbsolute, PName("").p(), nullptr), nullptr);
  UHandle damaged = DSNewHClr(4);
  const int16 bad = int16(0x8001);
  // The name count is at offset 2, after the 2-byte kind, and 0x8001 makes it negative. FMakePath
  // refuses this handle without disposing it, so the test does so itself.
  std::memcpy(*damaged + 2, &bad, 2);
  EXPECT_EQ(FMakePath(damaged, kPathRelative, nullptr), nullptr);
  DSDisposeHandle(damaged);
}

TEST_F(PathTest, DamagedAndNotAPathValues) {
  UHandle damaged = DSNewHClr(4);
  const int16 bad = int16(0x8001);
  std::memcpy(*damaged + 2, &bad, 2);
  EXPECT_FALSE(FIsAPath(damaged));
  EXPECT_FALSE(FIsAPathOrNotAPath(damaged));
  EXPECT_EQ(FDepth(damaged), -1);
  int32 kind = 0;
  EXPECT_EQ(FGetPathType(damaged, &kind), 1);
  // The call fails with 1 but still sets the kind, so a caller that ignores the error sees
  // not-a-path.
  EXPECT_EQ(kind, kPathNotAPath);
  EXPECT_EQ(FPathBodySize(damaged), 0);
  // A damaged path does not even equal itself, whereas two null paths do.
  EXPECT_EQ(FPathCmp(damaged, damaged), -1);
  DSDisposeHandle(damaged);

  Path n = FNotAPath(nullptr);
  EXPECT_FALSE(FIsAPath(n));
  EXPECT_TRUE(FIsAPathOrNotAPath(n));
  EXPECT_EQ(FGetPathType(n, &kind), 0);
  EXPECT_EQ(kind, kPathNotAPath);
  EXPECT_EQ(Text(n), "<Not A Path>");
  EXPECT_EQ(Text(nullptr), "<Not A Path>");
  // A not-a-path value cannot be turned into a real path by changing its kind.
  EXPECT_EQ(FSetPathType(n, kPathAbsolute), 1);
  EXPECT_FALSE(FIsAPath(nullptr));
  FDestroyPath(&n);
}

TEST_F(PathTest, NamesAndDepth) {
  Paths P;
  Path p = P("C:\\a\\bb\\c.vi");
  EXPECT_EQ(FDepth(p), 4);
  // A name has a length byte and at most 255 bytes, so 256 is enough for any of them.
  uInt8 name[256];
  ASSERT_EQ(FNamePtr(p, name), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "c.vi");
  EXPECT_EQ(FNthName(p, 4, name), 1);
  EXPECT_EQ(FNthName(p, -1, name), 1);
  // The new name is longer than the old one, so the names behind it have to move. The full list is
  // compared to show that they survived.
  ASSERT_EQ(FSetNthName(p, PName("longer").p(), 1), 0);
  EXPECT_EQ(Names(p), (V{"C", "longer", "bb", "c.vi"}));
  EXPECT_EQ(FSetNthName(p, PName("x").p(), 4), 1);
  EXPECT_EQ(FSetNthName(p, nullptr, 0), 1);
  UHandle h = AZNewHandle(0);
  ASSERT_EQ(FName(p, h), 0);
  // The handle started with size 0 and has been resized to the length byte plus the four bytes of
  // "c.vi".
  EXPECT_EQ(AZGetHandleSize(h), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*h + 1), (*h)[0]), "c.vi");
  EXPECT_EQ(FName(P(""), h), 1);
  AZDisposeHandle(h);
  // The stale length shows that a failing FNamePtr clears the name instead of leaving the old one
  // to be read.
  name[0] = 9;
  EXPECT_EQ(FNamePtr(P(""), name), 1);
  EXPECT_EQ(name[0], 0);
}

TEST_F(PathTest, VolumeAndParent) {
  Paths P;
  Path out = FEmptyPath(nullptr);
  ASSERT_EQ(FVolName(P("C:\\a\\b"), out), 0);
  EXPECT_EQ(Names(out), (V{"C"}));
  EXPECT_EQ(FVolName(P("a\\b"), out), 1);
  EXPECT_EQ(FVolName(P(""), out), 1);
  ASSERT_EQ(FDirName(P("C:\\a\\b"), out), 0);
  EXPECT_EQ(Names(out), (V{"C", "a"}));
  // Going up step by step: "C:\a" gives C, C gives the empty path, and the empty path has no
  // parent, so the third call fails.
  ASSERT_EQ(FDirName(P("C:\\a"), out), 0);
  ASSERT_EQ(FDirName(out, out), 0);
  EXPECT_TRUE(FIsEmptyPath(out));
  EXPECT_EQ(FDirName(out, out), 1);
  // Server and share form a single first name, so a bare share has no parent. A drive, in
  // contrast, goes up to the empty path.
  EXPECT_EQ(FDirName(P("\\\\srv\\share"), out), 1);
  ASSERT_EQ(FDirName(P("\\\\srv\\share\\x"), out), 0);
  EXPECT_EQ(Kind(out), kPathUNC);
  Path same = P("C:\\a\\b");
  // The path may be its own output and is shortened in place.
  ASSERT_EQ(FVolName(same, same), 0);
  EXPECT_EQ(Names(same), (V{"C"}));
  FDestroyPath(&out);
}

TEST_F(PathTest, AppendName) {
  Paths P;
  Path p = P("C:\\a");
  ASSERT_EQ(FAppendName(p, PName("b").p()), 0);
  EXPECT_EQ(Text(p), "/a/b");
  // An absolute path takes neither an empty nor a null name. A relative one takes both: the null
  // name leaves "a" without names, and the empty name then adds an up-level.
  EXPECT_EQ(FAppendName(p, PName("").p()), 1);
  EXPECT_EQ(FAppendName(p, nullptr), 1);
  Path r = P("a");
  ASSERT_EQ(FAppendName(r, nullptr), 0);
  EXPECT_EQ(Names(r), V{});
  ASSERT_EQ(FAppendName(r, PName("").p()), 0);
  EXPECT_EQ(Names(r), (V{".."}));
  EXPECT_EQ(FAppendName(nullptr, PName("x").p()), 1);
}

TEST_F(PathTest, CopyDestroyAndSizes) {
  Paths P;
  Path src = P("C:\\abc\\de");
  // Kind and count take 4 bytes, and each name its length byte plus its text: 2 for C, 4 for abc,
  // 3 for de.
  EXPECT_EQ(FPathBodySize(src), 4 + 2 + 4 + 3);
  Path dst = FEmptyPath(nullptr);
  ASSERT_EQ(FPathCpy(dst, src), 0);
  EXPECT_EQ(FPathCmp(dst, src), 0);
  EXPECT_EQ(FPathCpy(dst, dst), 0);
  EXPECT_EQ(FPathCpy(nullptr, src), 1);
  Path copy = src;
  // The variable goes in holding the source handle and comes out holding a new one. The source
  // stays with P, so each of the two is freed once.
  ASSERT_EQ(FPathToPath(&copy), 0);
  EXPECT_NE(copy, src);
  EXPECT_EQ(FPathCmp(copy, src), 0);
  // Returns the bytes removed, here the 9 bytes of names without the 4 for kind and count. A
  // second call finds nothing to remove.
  EXPECT_EQ(FDeflatePath(copy), 2 + 4 + 3);
  EXPECT_TRUE(FIsEmptyPath(copy));
  EXPECT_EQ(FDeflatePath(copy), 0);
  FDestroyPath(&copy);
  // Destroying clears the caller's variable, which is why the repeated call below does no harm.
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(FDestroyPath(&copy), 0);
  FDestroyPath(&dst);
  EXPECT_EQ(FDestroyPath(nullptr), 0);
}

TEST_F(PathTest, TextBuffersAndHandles) {
  Paths P;
  Path p = P("C:\\dir\\file.vi");
  uInt8 buffer[64];
  LStrPtr s = reinterpret_cast<LStrPtr>(buffer);
  // The count starts out wrong so that the 12 has to come from the call.
  s->cnt = -1;
  ASSERT_EQ(FPathToText(p, s), 0);
  EXPECT_EQ(s->cnt, 12);
  LStrHandle ds = nullptr;
  // A null string handle is allocated by the call, and a held one is reused by the next. DS
  // strings are released with DSDisposeHandle and AZ strings with AZDisposeHandle.
  ASSERT_EQ(FPathToDSString(p, &ds), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*ds)), (*ds)->cnt), "/dir/file.vi");
  ASSERT_EQ(FPathToFileSystemDSString(P("a"), &ds), 0);
  EXPECT_EQ((*ds)->cnt, 1);
  DSDisposeHandle(reinterpret_cast<UHandle>(ds));
  LStrHandle az = nullptr;
  // The slash form names the volume, giving "/C/dir/file.vi", where the platform form replaces C
  // by its folder.
  ASSERT_EQ(FPathToSlashAZString(p, &az), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*az)), (*az)->cnt), "/C/dir/file.vi");
  ASSERT_EQ(FPathToAZString(p, &az), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*az)), (*az)->cnt), "/dir/file.vi");
  AZDisposeHandle(reinterpret_cast<UHandle>(az));
  UHandle c = PathToCString(p);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(reinterpret_cast<char *>(*c), "/dir/file.vi");
  AZDisposeHandle(c);
  char text[8];
  // The result counts the characters written: 8 bytes hold seven of them and the closing zero.
  EXPECT_EQ(FPathToCText(p, text, sizeof text), 7);
  EXPECT_STREQ(text, "/dir/fi");
}

TEST_F(PathTest, CStrPtrRefusesTextsOf261CharactersOrMore) {
  Paths P;
  char *out = reinterpret_cast<char *>(1);
  // "/" + 259 characters is 260 characters: fits.
  ASSERT_EQ(FPathToCStrPtr(P("/" + std::string(200, 'a') + "/" + std::string(58, 'b')), &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::strlen(out), 260u);
  AZDisposePtr(reinterpret_cast<UPtr>(out));
  // One character more fails with 2. The variable still holds the pointer disposed above, so the
  // null has to come from this call.
  EXPECT_EQ(FPathToCStrPtr(P("/" + std::string(200, 'a') + "/" + std::string(59, 'b')), &out), 2);
  EXPECT_EQ(out, nullptr);
}

TEST_F(PathTest, NotAPathTextIsReplaceable) {
  const PName text("<kein Pfad>");
  // The text is shared by the whole process and the fixture does not reset it, so the last line of
  // the test must put the default back for later tests.
  FSetNotAPathText(text.p());
  EXPECT_EQ(Text(nullptr), "<kein Pfad>");
  FSetNotAPathText(PName("<Not A Path>").p());
}

TEST_F(PathTest, FileExtension) {
  // The extension starts at the last dot, unless that dot is the first character: ".profile" has
  // none, but "..a" has ".a".
  struct {
    const char *name, *extension;
  } rows[] = {{"a.b.vi", ".vi"}, {".profile", ""}, {"noext", ""}, {"x.", "."}, {"..a", ".a"}};
  for (const auto &row : rows) {
    // The junk shows that a name without an extension gets an empty string written.
    char extension[64] = "junk";
    FGetFileExtension(row.name, extension);
    EXPECT_STREQ(extension, row.extension) << row.name;
  }
}

TEST_F(PathTest, UniversalFormIsTheSamePath) {
  Paths P;
  Path out = nullptr;
  ASSERT_EQ(FPathToUNCPath(P("C:\\a"), &out), 0);
  // The default table lets C stand for "/", so both texts name one path.
  EXPECT_EQ(FPathCmp(out, P("/a")), 0);
  // A null path is a success that sets the variable to null, even though it held a path before.
  EXPECT_EQ(FPathToUNCPath(nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
}
}  // namespace
