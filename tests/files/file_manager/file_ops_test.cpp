// Moving, copying, removing and making files and folders.
#include <sys/stat.h>

#include <filesystem>

#include "tests/files/file_manager/file_fixture.h"
#include "zr/memory.h"

namespace {
// Checks the calls that change the folder tree, looking at both the error code and what is left on
// disk afterwards. Sources and targets are built in the fixture's scratch folder, and a refused
// call must leave existing files as they were. The codes recur across the calls: 10 for a target
// that already exists, 7 for something missing, 1 for a path that is not acceptable. Later tests
// cover how names are matched: ignoring case, converted to UTF-8, or refused as reserved.
TEST_F(FileTest, MoveNeverReplaces) {
  Write("a", "from");
  Write("b", "kept");
  EXPECT_EQ(FMove(P("a"), P("b")), 10);
  EXPECT_EQ(Read("a"), "from");
  EXPECT_EQ(Read("b"), "kept");
  ASSERT_EQ(FMove(P("a"), P("c")), 0);
  EXPECT_FALSE(Exists("a"));
  EXPECT_EQ(Read("c"), "from");
  EXPECT_EQ(FMove(P("missing"), P("d")), 7);
  Path volume = ParsePath("C:\\");
  // A bare volume is no file or folder that could be moved, so it is an argument error even though
  // the target is free.
  EXPECT_EQ(FMove(volume, P("d")), 1);
  FDestroyPath(&volume);
}

TEST_F(FileTest, MoveAFolderAndLeaveIt) {
  ASSERT_EQ(FNewDir(P("dir"), 0777), 0);
  Write("dir/x", "1");
  std::string before;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  before = cwd;
  // The current folder inside the moved folder moves to its parent.
  ASSERT_EQ(chdir(Native("dir").c_str()), 0);
  EXPECT_EQ(FMove(P("dir"), P("moved")), 0);
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Both sides are made canonical because getcwd gives a path without symbolic links, while root_
  // may contain some.
  EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(root_));
  EXPECT_EQ(Read("moved/x"), "1");
  ASSERT_EQ(chdir(before.c_str()), 0);
}

// A folder on another file system than the scratch folder, or "".
std::string OtherFileSystem(const std::string &here) {
  struct stat a;
  if (stat(here.c_str(), &a) != 0) return "";
  for (const char *candidate : {"/dev/shm", "/tmp", "/var/tmp", "/run/user"}) {
    struct stat b;
    // A differing device number is what matters: a plain rename cannot cross from one file system
    // to another. The candidate must also be writable, since the test makes a folder in it.
    if (stat(candidate, &b) == 0 && b.st_dev != a.st_dev && access(candidate, W_OK) == 0) return candidate;
  }
  return "";
}

TEST_F(FileTest, MoveAcrossFileSystems) {
  const std::string other = OtherFileSystem(root_);
  if (other.empty()) GTEST_SKIP() << "no second writable file system";
  std::string far = other + "/zrmove-XXXXXX";
  // mkdtemp writes the real name over the X's in place, so from here on far names the new folder.
  ASSERT_NE(mkdtemp(far.data()), nullptr);
  Write("file", "payload");
  ASSERT_EQ(FNewDir(P("tree"), 0777), 0);
  Write("tree/leaf", "leaf");
  Path farFile = ParsePath(far + "/file"), farTree = ParsePath(far + "/tree");
  EXPECT_EQ(FMove(P("file"), farFile), 0);
  // A folder that cannot simply be renamed has to arrive with its contents and vanish from its old
  // place; both are checked below.
  EXPECT_EQ(FMove(P("tree"), farTree), 0);
  EXPECT_FALSE(Exists("file"));
  EXPECT_FALSE(Exists("tree"));
  std::ifstream in(far + "/tree/leaf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "leaf");
  // Back onto an existing file: refused.
  Write("file", "new");
  EXPECT_EQ(FMove(farFile, P("file")), 10);
  FDestroyPath(&farFile);
  FDestroyPath(&farTree);
  // This folder lies outside the fixture's scratch folder, so the test removes it itself, along
  // with the file whose move back was refused.
  std::filesystem::remove_all(far);
}

TEST_F(FileTest, CopyMakesANewFile) {
  Write("a", std::string(100000, 'q'));
  ASSERT_EQ(FCopy(P("a"), P("b")), 0);
  EXPECT_EQ(Read("b"), std::string(100000, 'q'));
  EXPECT_EQ(FCopy(P("a"), P("b")), 10);
  EXPECT_EQ(FCopy(P("missing"), P("c")), 7);
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(Exists("c"));
  Path volume = ParsePath("C:");
  EXPECT_EQ(FCopy(volume, P("c")), 1);
  FDestroyPath(&volume);
}

TEST_F(FileTest, RemoveFilesLinksAndEmptyFolders) {
  Write("f", "x");
  ASSERT_EQ(FNewDir(P("d"), 0777), 0);
  Write("d/inner", "x");
  ASSERT_EQ(symlink(Native("f").c_str(), Native("link").c_str()), 0);
  EXPECT_EQ(FRemove(P("link")), 0);
  EXPECT_TRUE(Exists("f"));  // the link went, not its target
  // A folder that still holds something answers 6; once "d/inner" is gone the same call succeeds.
  EXPECT_EQ(FRemove(P("d")), 6);
  EXPECT_EQ(FRemove(P("d/inner")), 0);
  EXPECT_EQ(FRemove(P("d")), 0);
  EXPECT_EQ(FRemove(P("f")), 0);
  EXPECT_EQ(FRemove(P("f")), 7);
  EXPECT_FALSE(Exists("d"));
}

TEST_F(FileTest, FoldersAndExistence) {
  EXPECT_EQ(FNewDir(P("d"), 0), 0);
  EXPECT_EQ(FNewDir(P("d"), 0), 10);
  EXPECT_EQ(FNewDir(P("bad."), 0), 1);
  // FNewDir makes one level only, so the missing parent "x" gives 7, while FNewDirTree makes every
  // missing level.
  EXPECT_EQ(FNewDir(P("x/y"), 0), 7);
  EXPECT_EQ(FNewDirTree(P("x/y/z")), 0);
  EXPECT_EQ(FExists(P("x/y/z")), 2);
  // A tree that is already there is a success, where FNewDir would answer 10. A file in that place
  // is an error of its own, 42.
  EXPECT_EQ(FNewDirTree(P("x/y/z")), 0);
  Write("f", "");
  EXPECT_EQ(FNewDirTree(P("f")), 42);
  EXPECT_EQ(FExists(P("f")), 1);
  EXPECT_EQ(FExists(P("none")), 0);
  Path empty = FEmptyPath(nullptr), relative = ParsePath("f");
  // FExists answers a kind, not an error: 0 for nothing, 1 for a file, 2 for a folder. The empty
  // path counts as a folder; relative and null paths count as nothing.
  EXPECT_EQ(FExists(empty), 2);
  EXPECT_EQ(FExists(relative), 0);
  EXPECT_EQ(FExists(nullptr), 0);
  EXPECT_EQ(FCheckIsFolder(P("d")), 0);
  // This call answers an error code, so 0 means that it is a folder and 1 that something else is
  // there.
  EXPECT_EQ(FCheckIsFolder(P("f")), 1);
  EXPECT_EQ(FCheckIsFolder(P("none")), 7);
  FDestroyPath(&empty);
  FDestroyPath(&relative);
}

TEST_F(FileTest, NamesMissingInExactCaseAreFoundIgnoringCase) {
  ASSERT_EQ(FNewDir(P("Folder"), 0), 0);
  Write("Folder/MixedCase.txt", "found");
  File file = nullptr;
  ASSERT_EQ(FMOpen(&file, P("folder/mixedcase.TXT"), kAccessRead, kDenyNone), 0);
  // Zeroed and longer than any text read here, at most six bytes, so the string comparisons find a
  // terminator.
  char buffer[8] = {};
  EXPECT_EQ(FMRead(file, 5, nullptr, reinterpret_cast<UPtr>(buffer)), 0);
  EXPECT_STREQ(buffer, "found");
  EXPECT_EQ(FMClose(file), 0);
  // An exact name is used as it stands even when another case exists.
  Write("Folder/mixedcase.txt", "exact");
  EXPECT_EQ(Read("Folder/mixedcase.txt"), "exact");
  ASSERT_EQ(FMOpen(&file, P("Folder/mixedcase.txt"), kAccessRead, kDenyNone), 0);
  EXPECT_EQ(FMRead(file, 5, nullptr, reinterpret_cast<UPtr>(buffer)), 0);
  EXPECT_STREQ(buffer, "exact");
  EXPECT_EQ(FMClose(file), 0);
  // Several components missing in a row, below one that exists as written.
  ASSERT_EQ(FNewDir(P("Folder/Sub"), 0), 0);
  Write("Folder/Sub/Deep.txt", "deeper");
  // No component matches as written, so each has to be found ignoring case inside the folder found
  // for the one before.
  ASSERT_EQ(FMOpen(&file, P("folder/SUB/deep.txt"), kAccessRead, kDenyNone), 0);
  EXPECT_EQ(FMRead(file, 6, nullptr, reinterpret_cast<UPtr>(buffer)), 0);
  EXPECT_STREQ(buffer, "deeper");
  EXPECT_EQ(FMClose(file), 0);
}

TEST_F(FileTest, NamesCrossToTheSystemInUtf8) {
  // "caf\xE9" in the engine's code page is "caf\xC3\xA9" on the system.
  File file = nullptr;
  ASSERT_EQ(FCreate(&file, P("caf\xE9"), 0, kAccessWrite, kDenyNone, nullptr), 0);
  EXPECT_EQ(FMClose(file), 0);
  EXPECT_TRUE(Exists("caf\xC3\xA9"));
  UHandle names = AZNewHandle(0);
  ASSERT_EQ(FListDir(P(), names, nullptr), 0);
  // Byte 4, right after the count, is the first name's length and its characters start at byte 5.
  // The name comes back in the engine's code page, not in UTF-8.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*names + 5), (*names)[4]), "caf\xE9");
  AZDisposeHandle(names);
}

TEST_F(FileTest, ReservedNamesCannotBeOpened) {
  ASSERT_EQ(FNewDir(P("d"), 0), 0);
  File file = nullptr;
  // Device names are refused in either case and inside any folder, as are a name with a wildcard
  // and one ending in a dot.
  for (const char *name : {"d/con", "d/CON", "d/aux", "d/com1", "d/a?b", "d/x."}) {
    EXPECT_EQ(FCreate(&file, P(name), 0, kAccessWrite, kDenyNone, nullptr), 1) << name;
    EXPECT_EQ(file, nullptr);
  }
  // ".." appended as a name never climbs out of its folder.
  Path p = P("d");
  ASSERT_EQ(FAppendName(p, PName("..").p()), 0);
  // Had ".." reached the system, it would have named the scratch folder and the answer would be 2.
  EXPECT_EQ(FExists(p), 0);
  EXPECT_EQ(FCreate(&file, p, 0, kAccessWrite, kDenyNone, nullptr), 1);
}
}  // namespace
