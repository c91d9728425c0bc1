// Symbolic paths, temporary file names, dialog VIs, ancestor links and
// path lists over a scratch tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/special_folders_fixture.h"
#include "tests/support/live_memory.h"
#include "tests/support/shortcut_builder.h"
#include "zr/sorting.h"

namespace {

// A path value of the given kind and components (symbolic paths have no
// text form that parses as one).
Path Made(int32 kind, const std::vector<std::string> &names) {
  Path p = FMakePath(nullptr, kind, nullptr);
  for (const std::string &name : names) EXPECT_EQ(FAppendName(p, PStrOf(name).data()), kErrNone) << name;
  return p;
}

}  // namespace

class SymbolicPathsTest : public SpecialFoldersTest {
 protected:
  void SetUp() override {
    SpecialFoldersTest::SetUp();
    ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);
  }
  // The components of p after the scratch tree's own ("" for a
  // not-a-path, the whole text for anything outside).
  std::string Text(Path p) { return IsNotAPath(p) ? "" : TextOf(p); }
};

TEST_F(SymbolicPathsTest, Resolve) {
  ASSERT_EQ(FSetTopVIDir(P("vis")), kErrNone);
  struct Case {
    const char *what;
    int32 kind;
    std::vector<std::string> names;
    bool symbolic;
    std::string result;  // "" a not-a-path
  };
  const Case cases[] = {
      {"upper case", kPathAbsolute, {"<CORELIB>", "sub", "X.vi"}, true, "full/corelib/sub/X.vi"},
      {"the folder itself", kPathAbsolute, {"<userlib>"}, true, "full/userlib"},
      {"the nine-character name", kPathAbsolute, {"<rtmenudi", "m.rtm"}, true, "full/rtmenus/m.rtm"},
      {"the full eleven characters", kPathAbsolute, {"<rtmenudir>", "m.rtm"}, false, ""},
      {"the top-level VI's folder", kPathAbsolute, {"<topvi>", "a.vi"}, true, "vis/a.vi"},
      {"the user's data folder", kPathAbsolute, {"<osdatadir>", "d"}, true, "home/Docs/Keplo Creations/Sprell/d"},
      {"a network path", kPathUNC, {"<libdir>", "x.so"}, true, "full/x.so"},
      {"a relative path", kPathRelative, {"<corelib>", "X.vi"}, false, ""},
      {"an ordinary volume", kPathAbsolute, {"C", "corelib"}, false, ""},
      {"a name that only begins like one", kPathAbsolute, {"<corelib>x", "X.vi"}, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PathHolder p(Made(c.kind, c.names)), before(Made(c.kind, c.names));
    EXPECT_EQ(FResolveSymPath(p.get()), c.symbolic ? 1 : 0);
    if (c.symbolic) {
      EXPECT_EQ(Text(p.get()), c.result);
    } else {
      EXPECT_TRUE(FPathEqual(p.get(), before.get()));
    }
  }
  // A folder that is not known makes the path a not-a-path.
  ASSERT_EQ(FSetTopVIDir(nullptr), kErrNone);
  PathHolder p(Made(kPathAbsolute, {"<topvi>", "a.vi"}));
  EXPECT_EQ(FResolveSymPath(p.get()), 1);
  EXPECT_TRUE(IsNotAPath(p.get()));
  EXPECT_EQ(FResolveSymPath(nullptr), 0);
}

// Symbolic names exist only as path values: their text parses as a
// relative path.
TEST_F(SymbolicPathsTest, SymbolicTextIsRelative) {
  Path p = nullptr;
  const std::string text = "<corelib>/X.vi";
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p), kErrNone);
  PathHolder held(p);
  EXPECT_TRUE(FIsAPathOfType(p, kPathRelative));
  EXPECT_EQ(FResolveSymPath(p), 0);
}

// Stored paths are read from their flat form first ("PTH0", length, kind,
// count, names), written here byte by byte. What the reader refuses never
// reaches the symbolic names; what it takes resolves or stays.
TEST_F(SymbolicPathsTest, StoredFlatPaths) {
  ASSERT_EQ(FSetTopVIDir(P("vis")), kErrNone);
  auto flat = [](const std::string &body) {
    const uInt32 n = uInt32(body.size());
    return std::string("PTH0") + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + body;
  };
  struct Case {
    const char *what;
    std::string bytes;
    MgErr err;           // of the flat reader
    Bool32 symbolic;
    std::string result;  // its text afterwards; "" a not-a-path
  };
  const Case cases[] = {
      {"corelib", flat(std::string("\0\0\0\2", 4) + "\x09<corelib>\x04X.vi"), kErrNone, 1, "full/corelib/X.vi"},
      {"top VI", flat(std::string("\0\0\0\2", 4) + "\x07<topvi>\x04" "a.vi"), kErrNone, 1, "vis/a.vi"},
      // A network path's first name is a share, "\\server\share".
      {"a symbolic name as a share", flat(std::string("\0\3\0\2", 4) + "\x07<topvi>\x04" "a.vi"), kErrBadData, 0, ""},
      // Up-levels are taken as the path is read: one inside the folder
      // stays there, two above the symbolic name leave a plain volume.
      {"up inside the folder", flat(std::string("\0\0\0\4", 4) + "\x09<corelib>\x03sub" + std::string("\0", 1) + "\x01x"),
       kErrNone, 1, "full/corelib/x"},
      {"up above the name", flat(std::string("\0\0\0\4", 4) + "\x09<corelib>" + std::string("\0\0", 2) + "\x01x"),
       kErrNone, 0, "x:\\"},
      {"a name cut short", flat(std::string("\0\0\0\2", 4) + "\x09<corelib>\x09X.vi"), kErrBadData, 0, ""},
      {"a count past the names", flat(std::string("\0\0\0\3", 4) + "\x09<corelib>\x04X.vi"), kErrBadData, 0, ""},
      {"a length past the bytes", std::string("PTH0\0\0\0\x20\0\0\0\1\x09<corelib>", 22), kErrBadData, 0, ""},
      {"a length of 2^32 - 1", std::string("PTH0\xff\xff\xff\xff\0\0\0\1\x09<corelib>", 22), kErrBadData, 0, ""},
      {"cut in the header", std::string("PTH0\0\0", 6), kErrBadData, 0, ""},
      {"another magic", flat(std::string("\0\0\0\1", 4) + "\x09<corelib>").replace(3, 1, "1"), kErrBadData, 0, ""},
  };
  // The symbolic names' own paths are made on first use and kept.
  for (const char *name : {"<corelib>", "<topvi>"}) {
    PathHolder p(Made(kPathAbsolute, {name}));
    EXPECT_EQ(FResolveSymPath(p.get()), 1);
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const LiveMemory before = ReadLiveMemory();
    Path p = nullptr;
    int32 used = 0;
    EXPECT_EQ(FUnFlattenPathBytes(reinterpret_cast<const uInt8 *>(c.bytes.data()), int32(c.bytes.size()), &p, &used),
              c.err);
    if (c.err) {
      EXPECT_EQ(p, nullptr);
    } else {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(FResolveSymPath(p), c.symbolic);
      EXPECT_EQ(Text(p), c.result);
      FDestroyPath(&p);
    }
    EXPECT_EQ(ReadLiveMemory().azHandles, before.azHandles);
    EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
  }
}

TEST_F(SymbolicPathsTest, Make) {
  struct Case {
    const char *what;
    std::string path;
    const char *base;  // NULL: none
    int32 mask;
    Bool32 result;
    std::vector<std::string> names;  // of the absolute result; empty: relative, see rel
    std::vector<std::string> rel;
  };
  const Case cases[] = {
      {"inside userlib", "full/userlib/tools/t.so", nullptr, 1, 1, {"<userlib>", "tools", "t.so"}, {}},
      {"corelib itself", "full/corelib", nullptr, 1, 1, {"<corelib>"}, {}},
      {"help is not written with mask 1", "full/help/h.chm", nullptr, 1, 1, {}, {}},
      {"help with mask 4", "full/help/h.chm", nullptr, 4, 1, {"<helpdir>", "h.chm"}, {}},
      {"menus with mask 2", "full/menus/m", nullptr, 2, 1, {"<menus>", "m"}, {}},
      {"the run-time menus with mask 8", "full/rtmenus/a.rtm", nullptr, 8, 1, {"<rtmenudi", "a.rtm"}, {}},
      {"a folder beside userlib", "full/userlibs/x", nullptr, 1, 1, {}, {}},
      {"relative to the base", "vis/sub/a.vi", "vis", 1, 1, {}, {"sub", "a.vi"}},
      {"up from the base", "vis/a.vi", "other/deep", 1, 1, {}, {"", "", "vis", "a.vi"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PathHolder p(Own(c.path)), original(Own(c.path));
    PathHolder base(c.base ? Own(c.base) : nullptr);
    EXPECT_EQ(FMakeSymPath(p.get(), base.get(), c.mask), c.result);
    if (!c.names.empty()) {
      PathHolder expected(Made(kPathAbsolute, c.names));
      EXPECT_TRUE(FPathEqual(p.get(), expected.get())) << Text(p.get());
      // The symbolic path resolves to the path again.
      EXPECT_EQ(FResolveSymPath(p.get()), 1);
      EXPECT_TRUE(FPathEqual(p.get(), original.get())) << Text(p.get());
    } else if (!c.rel.empty()) {
      PathHolder expected(Made(kPathRelative, c.rel));
      EXPECT_TRUE(FPathEqual(p.get(), expected.get())) << Text(p.get());
    } else {
      EXPECT_TRUE(FPathEqual(p.get(), original.get())) << Text(p.get());
    }
  }
  // Another volume than the base's: unchanged.
  PathHolder p(Made(kPathAbsolute, {"D", "a"})), base(Own("vis"));
  EXPECT_EQ(FMakeSymPath(p.get(), base.get(), 1), 1);
  PathHolder expected(Made(kPathAbsolute, {"D", "a"}));
  EXPECT_TRUE(FPathEqual(p.get(), expected.get()));
}

TEST_F(SymbolicPathsTest, TemporaryNames) {
  char name[64];
  std::snprintf(name, sizeof name, "zrtl%ld.rsc", long(ProcessUniqueNumber()));
  PathHolder temp(FEmptyPath(nullptr));
  ASSERT_EQ(FGetTempDirCopy(temp.get()), kErrNone);
  ASSERT_EQ(FAppendName(temp.get(), PStrOf(name).data()), kErrNone);
  PathHolder first(FMakeTempPath("zrtl%ld.rsc", nullptr)), second(FMakeTempPath("zrtl%ld.rsc", nullptr));
  ASSERT_NE(first.get(), nullptr);
  EXPECT_TRUE(FPathEqual(first.get(), temp.get()));
  EXPECT_TRUE(FPathEqual(second.get(), temp.get()));
  // A given path is filled in place.
  PathHolder given(Own("elsewhere"));
  EXPECT_EQ(FMakeTempPath("zrtl%ld.rsc", given.get()), given.get());
  EXPECT_TRUE(FPathEqual(given.get(), temp.get()));
  // A name longer than a component can be fails, and the path is gone.
  const std::string longFormat(300, 'n');
  EXPECT_EQ(FMakeTempPath(longFormat.c_str(), nullptr), nullptr);
  EXPECT_EQ(FMakeTempPath(nullptr, nullptr), nullptr);
}

// Dialog VIs are entries of "zrdialogs.rsc" beside the engine; the name is
// looked up with the "rtd_" prefix whether or not it was given.
TEST_F(SymbolicPathsTest, DialogVIs) {
  PathHolder engine(FEmptyPath(nullptr));
  ASSERT_EQ(FGetEngineDir(engine.get()), kErrNone);
  const std::string library = Text(engine.get()) + "/zrdialogs.rsc";
  Path p = Own("stale");  // destroyed first
  EXPECT_EQ(FGetVIDialogsPath(&p, PStrOf("Ask.vi").data()), kErrNotFound);
  EXPECT_EQ(p, nullptr);
  {
    LibFile entry;
    entry.name = "rtd_Ask.vi";
    const Bytes bytes = LibraryOf({entry});
    FILE *f = std::fopen(library.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  struct Case {
    const char *name;
    MgErr err;
  };
  for (const Case &c : {Case{"Ask.vi", kErrNone}, Case{"rtd_Ask.vi", kErrNone}, Case{"Other.vi", kErrNotFound}}) {
    SCOPED_TRACE(c.name);
    Path found = nullptr;
    EXPECT_EQ(FGetVIDialogsPath(&found, PStrOf(c.name).data()), c.err);
    if (c.err) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    PathHolder held(found);
    EXPECT_EQ(Text(found), library + "/rtd_Ask.vi");
  }
  EXPECT_EQ(FGetVIDialogsPath(nullptr, PStrOf("Ask.vi").data()), kErrArg);
  std::remove(library.c_str());
}

TEST_F(SymbolicPathsTest, AncestorLinks) {
  std::filesystem::create_directories(Native("tree/a/b"));
  std::filesystem::create_directories(Native("other"));
  ASSERT_EQ(symlink(Native("tree").c_str(), Native("tree/a/b/up").c_str()), 0);
  ASSERT_EQ(symlink(Native("tree/a/b").c_str(), Native("tree/a/b/self").c_str()), 0);
  ASSERT_EQ(symlink(Native("other").c_str(), Native("tree/a/b/sideways").c_str()), 0);
  ASSERT_EQ(symlink(Native("tree/a/b/../../a/b/..").c_str(), Native("tree/a/b/dots").c_str()), 0);
  ShortcutSpec toAncestor, toOther;
  toAncestor.localBasePath = WindowsFormOf(Native("tree/a"));
  toOther.localBasePath = WindowsFormOf(Native("other"));
  WriteBytes("tree/a/b/parent.lnk", BuildShortcut(toAncestor));
  WriteBytes("tree/a/b/other.lnk", BuildShortcut(toOther));
  std::filesystem::create_directories(Native("tree/a/b/plain"));
  struct Case {
    const char *name;
    int32 inside;
  };
  const Case cases[] = {
      {"up", 1}, {"self", 1}, {"dots", 1}, {"parent.lnk", 1}, {"sideways", 0}, {"other.lnk", 0}, {"plain", 0},
      {"missing", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FPathIsInside(P("tree/a/b"), PStrOf(c.name).data()), c.inside);
    // The same link named by its own path.
    EXPECT_EQ(FPathIsInside(P(std::string("tree/a/b/") + c.name), nullptr), c.inside);
  }
}

TEST_F(SymbolicPathsTest, PathLists) {
  auto list = [&](const std::vector<std::string> &names) {
    UHandle h = AZNewHClr(sizeof(int32));
    for (const std::string &name : names) EXPECT_EQ(HObjListInsert(h, Own(name), 1000), kErrNone);
    return h;
  };
  auto count = [](UHandle h) { return *reinterpret_cast<int32 *>(*h); };
  auto entry = [](UHandle h, int32 i) { return reinterpret_cast<Path *>(*h + sizeof(int32))[i]; };
  UHandle empty1 = list({}), empty2 = list({});
  EXPECT_EQ(FPathListsDiffer(empty1, empty2), 0);

  UHandle ab = list({"a", "b"}), abc = list({"a", "b", "c"}), ax = list({"a", "x"}), AB = list({"A", "B"});
  EXPECT_EQ(FPathListsDiffer(ab, abc), 1);
  EXPECT_EQ(FPathListsDiffer(ab, ax), 1);
  EXPECT_EQ(FPathListsDiffer(ab, AB), 0);  // paths compare without case

  // Copying into a shorter list reuses its entries and adds the rest; into
  // a longer one drops the extra entries.
  const Path reused = entry(ax, 0);
  ASSERT_EQ(FPathListCopy(ax, abc), kErrNone);
  EXPECT_EQ(count(ax), 3);
  EXPECT_EQ(entry(ax, 0), reused);
  EXPECT_EQ(FPathListsDiffer(ax, abc), 0);
  ASSERT_EQ(FPathListCopy(abc, empty1), kErrNone);
  EXPECT_EQ(count(abc), 0);
  EXPECT_EQ(FPathListCopy(nullptr, ab), kErrArg);

  FPathListClear(ab);
  EXPECT_EQ(count(ab), 0);
  EXPECT_EQ(FPathListsDiffer(ab, empty1), 0);
  for (UHandle h : {empty1, empty2, ab, abc, ax, AB}) {
    FPathListClear(h);
    AZDisposeHandle(h);
  }
}
