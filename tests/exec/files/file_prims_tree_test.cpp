// Copying, moving, deleting and listing files and folder trees through the
// file primitives.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/exec/files/file_prims_fixture.h"

namespace {
// The tests act on files through Path values from P() and check the result on disk separately,
// through Native(), Read() and Exists(). MakeTree and ExpectTree are a pair: what one writes under
// a root the other looks for, so a tree can be followed from one root to the next.
class FileTreeTest : public FilePrimsTest {
 protected:
  // a/ {one, sub/ {two, deeper/ {three}}, empty/}
  void MakeTree(const std::string &root) {
    std::filesystem::create_directories(Native(root + "/sub/deeper"));
    std::filesystem::create_directories(Native(root + "/empty"));
    // Each file has its own text and length, so a file that is swapped, cut short or left empty
    // shows up in ExpectTree.
    Write(root + "/one", "1");
    Write(root + "/sub/two", "22");
    Write(root + "/sub/deeper/three", "333");
  }
  void ExpectTree(const std::string &root) {
    EXPECT_EQ(Read(root + "/one"), "1") << root;
    EXPECT_EQ(Read(root + "/sub/two"), "22") << root;
    EXPECT_EQ(Read(root + "/sub/deeper/three"), "333") << root;
    // This folder holds no file whose text could prove it was carried over, so it needs its own
    // check.
    EXPECT_TRUE(std::filesystem::is_directory(Native(root + "/empty"))) << root;
  }
  // The new path of a copy or move as native text, "" for not-a-path.
  std::string NewPathOf(Path p) { return FIsAPath(p) ? PathText(p) : ""; }
};

TEST_F(FileTreeTest, FolderTreesAreCopiedAndMovedWhole) {
  MakeTree("a");
  Path done = nullptr;
  // The same done goes to all three calls and is destroyed once at the end. The calls are asserted
  // because each step works on the tree the step before it left.
  ASSERT_EQ(RTFileCopy(P("a"), P("b"), &done), kErrNone);
  EXPECT_EQ(NewPathOf(done), Native("b"));
  ExpectTree("a");
  ExpectTree("b");

  // Nothing is called c yet, so the tree itself takes that name. Below, the target exists and the
  // tree lands inside it.
  ASSERT_EQ(RTFileMove(P("b"), P("c"), &done), kErrNone);
  EXPECT_EQ(NewPathOf(done), Native("c"));
  EXPECT_FALSE(Exists("b"));
  ExpectTree("c");

  // Into an existing folder: the source's name inside it.
  std::filesystem::create_directory(Native("into"));
  ASSERT_EQ(RTFileMove(P("c"), P("into"), &done), kErrNone);
  // The path handed back is where the tree ended up, into/c, and not the target that was passed,
  // into.
  EXPECT_EQ(NewPathOf(done), Native("into/c"));
  ExpectTree("into/c");
  FDestroyPath(&done);
}

TEST_F(FileTreeTest, AFailedFolderMoveLeavesTheSourceAsItWas) {
  MakeTree("a");
  // An entry that cannot be copied, listed after the others: a link to
  // nothing.
  ASSERT_EQ(symlink(Native("nowhere").c_str(), Native("a/sub/zz-broken").c_str()), 0);
  Path done = nullptr;
  EXPECT_NE(RTFileMove(P("a"), P("b"), &done), kErrNone);
  EXPECT_FALSE(FIsAPath(done));
  // Every file is read again, so a move that removed entries one by one as it copied them would be
  // caught here.
  ExpectTree("a");
  EXPECT_TRUE(Exists("a/sub/zz-broken"));
  FDestroyPath(&done);
}

// The rows share one set of files and run in order, so each refusal must change nothing or the
// later rows would start from a different state.
TEST_F(FileTreeTest, CopyAndMoveRefuseWhatWouldLoseOrLoop) {
  MakeTree("a");
  Write("file", "f");
  Write("other", "o");
  // Makes the name clash for the row that copies a to full: full is a folder, so the real target
  // is full/a. By the same rule a moved to a/sub means a/sub/a, which lies below the source.
  std::filesystem::create_directories(Native("full/a"));
  struct Case {
    const char *source, *target;
    bool move;
    MgErr answer;
  } cases[] = {
      {"a", "a/sub/inside", true, kErrArg},    // into itself
      {"a", "a/sub", true, kErrArg},           // below itself, by the source's name
      {"a", "a/new", false, kErrArg},          // a copy into itself too
      {"file", "other", false, kErrExists},    // an existing target file
      {"a", "full", false, kErrExists},        // full/a exists already
      {"missing", "x", false, kErrNotFound},   // no source
      {"file", "nope/x", false, kErrNotFound}, // no parent
      {"file", "other/x", false, kErrArg},     // a parent that is a file
      {"file", "file", true, kErrExists},      // the same path
  };
  for (const Case &c : cases) {
    Path done = nullptr;
    // Both functions have the same signature, so the row's flag can pick the one to call.
    EXPECT_EQ((c.move ? RTFileMove : RTFileCopy)(P(c.source), P(c.target), &done), c.answer)
        << c.source << " -> " << c.target;
    EXPECT_FALSE(FIsAPath(done));
    FDestroyPath(&done);
  }
  // Checked once after all rows: the sources are whole, and the refused copy onto other did not
  // overwrite its text.
  ExpectTree("a");
  EXPECT_EQ(Read("file"), "f");
  EXPECT_EQ(Read("other"), "o");
}

// A move to the very same path gives kErrExists, but one that differs in case must go through as a
// rename. A copy between such names is still refused, as it would leave two files whose names
// differ only in case.
TEST_F(FileTreeTest, AMoveThatOnlyChangesCaseRenames) {
  Write("name", "n");
  Path done = nullptr;
  ASSERT_EQ(RTFileMove(P("name"), P("NAME"), &done), kErrNone);
  EXPECT_EQ(NewPathOf(done), Native("NAME"));
  EXPECT_EQ(Read("NAME"), "n");
  EXPECT_EQ(RTFileCopy(P("NAME"), P("Name"), &done), kErrExists);
  FDestroyPath(&done);
}

TEST_F(FileTreeTest, DeleteRemovesFilesAndOnlyEmptyFolders) {
  MakeTree("a");
  EXPECT_EQ(RTFileDelete(P("a/one")), kErrNone);
  EXPECT_FALSE(Exists("a/one"));
  // The folder still holds two and deeper. Reading two afterwards shows that the refusal came
  // before anything inside was removed.
  EXPECT_EQ(RTFileDelete(P("a/sub")), kErrIO);
  EXPECT_EQ(Read("a/sub/two"), "22");
  EXPECT_EQ(RTFileDelete(P("a/empty")), kErrNone);
  EXPECT_FALSE(Exists("a/empty"));
  EXPECT_EQ(RTFileDelete(P("a/missing")), kErrNotFound);
  // A value that is no path at all gives kErrArg, while a proper path with nothing at its end
  // gives kErrNotFound.
  Path notAPath = FNotAPath(nullptr);
  EXPECT_EQ(RTFileDelete(notAPath), kErrArg);
  FDestroyPath(&notAPath);
}

TEST_F(FileTreeTest, NewFoldersTakeTheirPermissions) {
  // The file manager keeps one right of a file: whether it may be written.
  const int16 readOnly = 0555;
  // Keeps the write bits of owner, group and others: 0555 gives 0, 0755 gives 0200.
  auto writeBits = [&](const char *name) {
    return int(std::filesystem::status(Native(name)).permissions() & std::filesystem::perms::all) & 0222;
  };
  EXPECT_EQ(RTNewFolder(P("fixed"), nullptr, &readOnly), kErrNone);
  EXPECT_TRUE(std::filesystem::is_directory(Native("fixed")));
  EXPECT_EQ(writeBits("fixed"), 0);
  EXPECT_EQ(RTNewFolder(P("open"), nullptr, nullptr), kErrNone);
  // Only some write bit is asked for, because the process's umask may clear those of group and
  // others.
  EXPECT_NE(writeBits("open"), 0);
  EXPECT_EQ(RTNewFolder(P("open"), nullptr, nullptr), kErrExists);
}

class ListFolderTest : public FileTreeTest {
 protected:
  // A null pattern is passed on as null and an empty one as an empty string, so tests can tell the
  // two apart. Both output lists are replaced even when the listing fails.
  MgErr List(const std::string &folder, const std::string *pattern, const TypeDesc *datalogType,
             std::vector<std::string> *files, std::vector<std::string> *folders) {
    UHandle fileArray = nullptr, folderArray = nullptr;
    const MgErr err =
        RTListFolder(P(folder), pattern ? Str(*pattern) : nullptr, datalogType, 0, &fileArray, &folderArray);
    *files = Strings(fileArray);
    *folders = Strings(folderArray);
    // The names are copied into the output lists first, so the results do not depend on the arrays
    // from here on.
    KeepArray(fileArray);
    KeepArray(folderArray);
    return err;
  }
};

// The folder sub.txt matches *.txt just as a.txt does, which shows that the pattern applies to
// folders too and that the split goes by kind, not by ending.
TEST_F(ListFolderTest, NamesAreSplitIntoFilesAndFoldersAndFilteredByThePattern) {
  std::filesystem::create_directories(Native("d/sub.txt"));
  std::filesystem::create_directories(Native("d/other"));
  Write("d/a.txt", "");
  Write("d/b.dat", "");
  struct Case {
    const char *pattern;  // null: none
    std::vector<std::string> files, folders;
  } cases[] = {
      {nullptr, {"a.txt", "b.dat"}, {"other", "sub.txt"}},
      {"", {"a.txt", "b.dat"}, {"other", "sub.txt"}},
      {"*.txt", {"a.txt"}, {"sub.txt"}},
      {"?.dat", {"b.dat"}, {}},
      {"none*", {}, {}},
  };
  for (const Case &c : cases) {
    // A std::string must not be built from a null pointer, so null becomes "" here, and the call
    // below passes nullptr for it.
    const std::string pattern = c.pattern ? c.pattern : "";
    std::vector<std::string> files, folders;
    ASSERT_EQ(List("d", c.pattern ? &pattern : nullptr, nullptr, &files, &folders), kErrNone);
    // Sorted because the test does not rely on the order of the listing; the expected names in the
    // table are in sorted order.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(files, c.files) << pattern;
    EXPECT_EQ(folders, c.folders) << pattern;
  }
}

TEST_F(ListFolderTest, AMissingFolderGivesItsErrorAndEmptyArrays) {
  // Filled beforehand, so the checks for empty lists hold only if List replaced the contents.
  std::vector<std::string> files{"x"}, folders{"y"};
  EXPECT_EQ(List("missing", nullptr, nullptr, &files, &folders), kErrNotFound);
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(folders.empty());
}

TEST_F(ListFolderTest, TheDatalogFilterKeepsDatalogsOfTheGivenType) {
  std::filesystem::create_directories(Native("d"));
  // Named objects, since the descriptors from td() are used until the last listing.
  TypeBytes i32Log(DatalogRefnumType(I32Type())), dblLog(DatalogRefnumType(tdb::Scalar(0x0A)));
  for (const char *name : {"d/ints.log", "d/doubles.log"}) {
    FileRefNum r = 0;
    const TypeBytes &type = std::string(name) == "d/ints.log" ? i32Log : dblLog;
    ASSERT_EQ(RTFileCreateDatalog(P(name), kDenyNone, nullptr, nullptr, type.td(), 0, &r, 0), kErrNone) << name;
    EXPECT_EQ(RTFileClose(r), kErrNone);
  }
  // This file shares the .log ending with the datalogs and must still be left out, so a filter by
  // name would not pass.
  Write("d/text.log", "not a datalog at all");
  Write("d/short", "DTLG");
  std::vector<std::string> files, folders;
  ASSERT_EQ(List("d", nullptr, i32Log.td(), &files, &folders), kErrNone);
  EXPECT_EQ(files, std::vector<std::string>{"ints.log"});
  ASSERT_EQ(List("d", nullptr, dblLog.td(), &files, &folders), kErrNone);
  EXPECT_EQ(files, std::vector<std::string>{"doubles.log"});
}
}  // namespace
