// The library operations as VIs call them: every operation's errors and
// messages as a table, the entry information and listing records, and a
// full edit cycle after which the library on disk holds exactly the edits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/files/vi_library/vi_library_fixture.h"
#include "files/library_operations/library_operations.h"

namespace {

// The engine's strings for these tests: message list 14551 reads "m<item>",
// the name check's list 11500 "bad name"; libraries carry ".zrl".
Bytes EngineResources() {
  // A two-byte big-endian count of 26, then each string behind its length byte: "m1" is stored as
  // 2, 'm', '1'. The numbered texts let the operation table tell which message was picked.
  Bytes messages(2, 0);
  messages[1] = 26;
  for (int i = 1; i <= 26; ++i) {
    const std::string text = "m" + std::to_string(i);
    messages.push_back(uint8_t(text.size()));
    messages.insert(messages.end(), text.begin(), text.end());
  }
  // The same layout written out: a count of 1, then the length 8 of "bad name".
  Bytes nameCheck = {0, 1, 8};
  const Bytes bad = BytesOf("bad name");
  nameCheck.insert(nameCheck.end(), bad.begin(), bad.end());
  Bytes extensions(4, 0);
  PutBig32(extensions, 0, 1);
  // The explicit length of 8 keeps the closing NUL; without it the string would end after seven
  // bytes and the entry would be one byte short of its two four-byte halves.
  const Bytes entry = BytesOf(std::string("ZRARzrl\0", 8));
  extensions.insert(extensions.end(), entry.begin(), entry.end());
  return RsrcBuilder().Add("STR#", 14551, messages).Add("STR#", 11500, nameCheck).Add("EXTL", 0, extensions).Build();
}

// A run-time menu file: its signature, version 1.1 and an empty body.
Bytes MenuFile() {
  // The octal 015 is 13, the length byte in front of the 13 characters of the signature.
  Bytes b = BytesOf("\015Run-Time Menu");
  b.insert(b.end(), {1, 1, 0, 0});
  return b;
}

// The starting values are ones no test expects from a call: -1 for the result and code, 2 for a
// flag that should be 0 or 1. An output the call fails to set therefore shows up as a mismatch.
struct CallResult {
  MgErr result = -1;
  int32 code = -1;
  uInt8 flag = 2;
  std::string message;
};

class LibOpsTest : public LibTest {
 protected:
  // The engine's resources are written and opened first, then the output handles are made, then
  // the files the operations work on. Four zero bytes make both an empty string, whose length
  // comes first, and an empty listing, whose count comes first.
  void SetUp() override {
    LibTest::SetUp();
    WriteBytes("zrapp.rsc", EngineResources());
    ASSERT_EQ(OpenEngineResourcesIn(P()), 0);
    message_ = reinterpret_cast<LStrHandle>(DSNewHClr(4));
    list_ = DSNewHClr(4);

    // Three thousand equal characters compress well, so the size test can tell the file's own size
    // from that of its compressed form.
    LibFile main = VIEntry("main.vi", std::string(3000, 'x'));
    main.flags = kADirTopLevel;
    main.version = 0x07008004;
    // The entry the tables call stored, with type TEXT and small dates of its own, so that its
    // values cannot be mixed up with those of main.vi.
    LibFile notes = LibEntry("notes.txt", "TEXT", BytesOf("a stored file"), true);
    notes.modDate = 7;
    notes.createDate = 6;
    WriteBytes("lib.zrl", LibraryOf({main, VIEntry("knob.ctl", "knob", "ZRCC"), notes}));
    ASSERT_EQ(FNewDir(P("dir"), 0755), 0);
    ASSERT_EQ(FNewDir(P("dir/sub"), 0755), 0);
    // The files in this folder each lead a copy down another branch: the VI and the menu are
    // accepted, text.txt fails with 13 as no resource file, and plain.rsc is a resource file of
    // the wrong type and fails with 1.
    WriteBytes("dir/new.vi", LibTestVIFile("ZRIN", BytesOf("a new VI")));
    WriteBytes("dir/dial.ctl", LibTestVIFile("ZRCC", BytesOf("a new control")));
    WriteBytes("dir/menu.rtm", MenuFile());
    WriteBytes("dir/text.txt", BytesOf("not a resource file"));
    WriteBytes("dir/plain.rsc", RsrcBuilder().Add("DATA", 0, BytesOf("x")).Build());
    WriteBytes("old.zrl", LibraryOf({}));
    // A directory of 24 zero bytes, which the operations report as malformed with 74.
    WriteBytes("bad.zrl", VILibraryBuilder().Directory(Bytes(24, 0)).Build());
  }
  // The listing is cleared while its handle still exists, because the strings of its records can
  // be reached only through it. The engine's resources are closed before the base class takes the
  // scratch folder down.
  void TearDown() override {
    EmptyInfo();
    DSDisposeHandle(reinterpret_cast<UHandle>(message_));
    ClearListing();
    DSDisposeHandle(list_);
    CloseEngineResources();
    FDisposeExtensionTables();
    LibTest::TearDown();
  }
  // Frees the three strings of each record before shrinking the handle to its count; the other way
  // round the string handles would be lost. The count is then zeroed, as resizing leaves its old
  // value in place.
  void ClearListing() {
    for (const LibListRec &rec : Listing())
      for (LStrHandle h : {rec.name, rec.type, rec.creator}) DSDisposeHandle(reinterpret_cast<UHandle>(h));
    ASSERT_EQ(DSSetHandleSize(list_, 4), 0);
    std::memset(*list_, 0, 4);
  }
  // Disposes the two strings and sets them to null, so that neither a later call nor a second
  // clearing meets a freed handle.
  void EmptyInfo() {
    for (LStrHandle *h : {&info_.type, &info_.creator}) {
      if (*h) DSDisposeHandle(reinterpret_cast<UHandle>(*h));
      *h = nullptr;
    }
  }

  // The flag and code are new for each call, but info_, list_ and message_ carry over from one
  // call to the next, which the tests use to see what a call does to earlier contents. The message
  // is copied out because its handle is used again.
  CallResult Call(int16 op, Path path, Path path2 = nullptr) {
    CallResult r;
    r.result = Libraryn(op, path, path2, &info_, list_, &r.flag, &r.code, message_);
    r.message.assign(reinterpret_cast<const char *>(LStrBuf(*message_)), LStrLen(*message_));
    return r;
  }
  // The handle holds a four-byte count and then the records. They are copied out by bytes, but the
  // string handles inside still belong to list_, so a caller reads them before the next call and
  // does not dispose them.
  std::vector<LibListRec> Listing() {
    int32 count = 0;
    std::memcpy(&count, *list_, 4);
    std::vector<LibListRec> records(count);
    if (count) std::memcpy(records.data(), *list_ + 4, count * sizeof(LibListRec));
    return records;
  }
  static std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), LStrLen(*h)) : std::string();
  }
  // Gives the names in directory order as read back from the file, so comparisons check the order
  // of entries as well as their presence.
  std::vector<std::string> EntryNames(const std::string &library) {
    std::vector<std::string> names;
    for (const LibDirRecord &e : DirectoryOnDisk(library)) names.push_back(e.name);
    return names;
  }

  LibEntryInfoRec info_{};
  LStrHandle message_ = nullptr;
  UHandle list_ = nullptr;
};

// The code is the one the operation reports through its output, not the function's return value.
// An empty entries list means the library's content is not compared, which suits the cases that
// work on other files.
struct OpCase {
  const char *what;
  int16 op;
  const char *path;   // "" for the not-a-path value
  const char *path2;  // nullptr for none
  MgErr code;
  const char *message;
  // What the library must hold afterwards (when given).
  std::vector<std::string> entries;
};

TEST_F(LibOpsTest, OperationsAndTheirErrors) {
  const std::vector<std::string> kAll = {"main.vi", "knob.ctl", "notes.txt"};
  // Names match ignoring case, and a rename collides only with other entries: main.vi to Main.VI
  // succeeds, while main.vi to KNOB.ctl meets knob.ctl and gives 10. A missing entry gives 7 when
  // asked about, copied or renamed, but 15 when deleted.
  const OpCase cases[] = {
      {"get information", 0, "lib.zrl/MAIN.VI", nullptr, 0, "", kAll},
      {"get information of a missing entry", 0, "lib.zrl/gone.vi", nullptr, 7, "", kAll},
      {"get information in a plain resource file", 0, "dir/plain.rsc/x", nullptr, 1, "", {}},
      {"set information of a missing entry", 1, "lib.zrl/gone.vi", nullptr, 7, "", kAll},
      {"copy a VI in", 2, "dir/new.vi", "lib.zrl/new.vi", 0, "", {"main.vi", "knob.ctl", "notes.txt", "new.vi"}},
      {"copy a run-time menu in", 2, "dir/menu.rtm", "lib.zrl/menu.rtm", 0, "",
       {"main.vi", "knob.ctl", "notes.txt", "menu.rtm"}},
      {"copy in under a name already there", 2, "dir/new.vi", "lib.zrl/Main.vi", 10, "m26", kAll},
      {"copy in a file that is no resource file", 2, "dir/text.txt", "lib.zrl/t.txt", 13, "m7", kAll},
      {"copy in a resource file of another type", 2, "dir/plain.rsc", "lib.zrl/p.rsc", 1, "m8", kAll},
      {"copy out", 2, "lib.zrl/main.vi", "dir/out.vi", 0, "", kAll},
      {"copy out onto a folder", 2, "lib.zrl/main.vi", "dir/sub", 1, "m22", kAll},
      {"copy out onto a library", 2, "lib.zrl/main.vi", "old.zrl", 1, "m25", kAll},
      {"copy out under a refused name", 2, "lib.zrl/main.vi", "dir/a?b.vi", 1, "bad name", kAll},
      {"copy out a missing entry", 2, "lib.zrl/gone.vi", "dir/out.vi", 7, "m3", kAll},
      {"copy within one library", 2, "lib.zrl/main.vi", "lib.zrl/copy.vi", 1, "", kAll},
      {"copy between folders", 2, "dir/new.vi", "dir/copy.vi", 1, "", kAll},
      {"copy from a library entry that is a file on disk", 2, "dir/new.vi/x", "lib.zrl/x.vi", 1, "", kAll},
      {"copy a missing file in", 2, "dir/gone.vi", "lib.zrl/gone.vi", 1, "", kAll},
      {"copy to the not-a-path value", 2, "dir/new.vi", "", 1, "", kAll},
      {"move out", 3, "lib.zrl/knob.ctl", "dir/knob.ctl", 0, "", {"main.vi", "notes.txt"}},
      {"rename", 3, "lib.zrl/main.vi", "lib.zrl/top.vi", 0, "", {"top.vi", "knob.ctl", "notes.txt"}},
      {"rename in other case", 3, "lib.zrl/main.vi", "lib.zrl/Main.VI", 0, "", {"Main.VI", "knob.ctl", "notes.txt"}},
      {"rename onto another entry", 3, "lib.zrl/main.vi", "lib.zrl/KNOB.ctl", 10, "", kAll},
      {"rename a stored entry", 3, "lib.zrl/notes.txt", "lib.zrl/n.txt", 15, "", kAll},
      {"rename a missing entry", 3, "lib.zrl/gone.vi", "lib.zrl/g.vi", 7, "", kAll},
      {"move between libraries", 3, "lib.zrl/main.vi", "old.zrl/main.vi", 1, "", kAll},
      {"delete", 4, "lib.zrl/knob.ctl", nullptr, 0, "", {"main.vi", "notes.txt"}},
      {"delete a missing entry", 4, "lib.zrl/gone.vi", nullptr, 15, "m6", kAll},
      {"delete in a folder", 4, "dir/new.vi", nullptr, 8, "m5", {}},
      {"list", 5, "lib.zrl", nullptr, 0, "", kAll},
      {"list a plain resource file", 5, "dir/plain.rsc", nullptr, 1, "", {}},
      {"list a missing library", 5, "none.zrl", nullptr, 7, "", {}},
      {"list a library whose directory is malformed", 5, "bad.zrl", nullptr, 74, "", {}},
      {"get information in a malformed directory", 0, "bad.zrl/main.vi", nullptr, 74, "", {}},
      {"rename in a malformed directory", 3, "bad.zrl/a.vi", "bad.zrl/b.vi", 74, "", {}},
      {"operation 6", 6, "lib.zrl", nullptr, 1, "", kAll},
      {"negative operation", -1, "lib.zrl", nullptr, 1, "", kAll},
      {"not a path", 0, "", nullptr, 1, "", kAll},
  };
  const Bytes original = ReadBytes("lib.zrl");
  for (const OpCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Restores lib.zrl alone, so the cases do not depend on each other's edits to it. Other files
    // keep what a case did to them: moving knob.ctl out leaves dir/knob.ctl behind, and a new case
    // that changed dir/new.vi would disturb those after it.
    WriteBytes("lib.zrl", original);
    Path path = c.path[0] ? P(c.path) : FNotAPath(nullptr);
    Path path2 = !c.path2 ? nullptr : c.path2[0] ? P(c.path2) : FNotAPath(nullptr);
    const CallResult r = Call(c.op, path, path2);
    // The not-a-path values are made in this loop and destroyed here; paths from P are left alone.
    if (!c.path[0]) FDestroyPath(&path);
    if (c.path2 && !c.path2[0]) FDestroyPath(&path2);
    // A failed operation still returns 0; its error is found in the code, with the flag raised to
    // 1.
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.flag, c.code != 0 ? 1 : 0);
    EXPECT_EQ(r.message, c.message);
    if (!c.entries.empty()) {
      EXPECT_EQ(EntryNames("lib.zrl"), c.entries);
    }
    // Whatever caching an operation raises must be lowered again, on its error paths too.
    EXPECT_EQ(ArchiveCachingDepth(), 0);
    // Frees this case's type and creator strings before the next call fills the record.
    EmptyInfo();
    std::remove(Native("dir/out.vi").c_str());
  }
}

TEST_F(LibOpsTest, EntryInformation) {
  ASSERT_EQ(Call(kLibOpGetInfo, P("lib.zrl/main.vi")).code, 0);
  // Both dates lie above 2147483647, so they come through whole only if treated as unsigned.
  EXPECT_EQ(info_.created, 2900000000u);
  EXPECT_EQ(info_.modified, 3000000000u);
  EXPECT_EQ(Text(info_.type), "ZRIN");
  EXPECT_EQ(Text(info_.creator), "ZORL");
  EXPECT_EQ(info_.version, 0x07008004);
  // The size of the file itself, not of its compressed form.
  EXPECT_EQ(info_.size, int32(LibTestVIFile("ZRIN", BytesOf(std::string(3000, 'x'))).size()));
  EXPECT_EQ(info_.topLevel, 1);
  ASSERT_EQ(Call(kLibOpGetInfo, P("lib.zrl/notes.txt")).code, 0);
  EXPECT_EQ(Text(info_.type), "TEXT");
  EXPECT_EQ(info_.size, 13);
  EXPECT_EQ(info_.topLevel, 0);
  EXPECT_EQ(info_.created, 6u);

  // Setting changes the dates and the top-level flag, nothing else.
  std::vector<LibDirRecord> expected = DirectoryOnDisk("lib.zrl");
  // The data of knob.ctl, taken before the change, to show afterwards that setting information did
  // not rewrite it.
  const Bytes compressed = ResourceOnDisk("lib.zrl", "CPRF", 2);
  // Fills the record from knob.ctl itself, so that the three assignments below are its only
  // differences from what is stored.
  Call(kLibOpGetInfo, P("lib.zrl/knob.ctl"));
  info_.created = 111;
  info_.modified = 222;
  info_.topLevel = 1;
  ASSERT_EQ(Call(kLibOpSetInfo, P("lib.zrl/knob.ctl")).code, 0);
  expected[1].createDate = 111;
  expected[1].modDate = 222;
  expected[1].flags = kADirTopLevel;
  EXPECT_EQ(DirectoryOnDisk("lib.zrl"), expected);
  EXPECT_EQ(ResourceOnDisk("lib.zrl", "CPRF", 2), compressed);
  // The record still describes knob.ctl, with its type and the dates 111 and 222. Applied to
  // main.vi it must change the dates and clear the flag, while the type stays ZRIN and the version
  // stays as it was.
  info_.topLevel = 0;
  ASSERT_EQ(Call(kLibOpSetInfo, P("lib.zrl/main.vi")).code, 0);
  expected[0].flags = 0;
  expected[0].createDate = 111;
  expected[0].modDate = 222;
  EXPECT_EQ(DirectoryOnDisk("lib.zrl"), expected);
}

TEST_F(LibOpsTest, EntryWithoutDataReportsItsError) {
  // The directory still names main.vi but the data resource with its number is gone. The call
  // reports 15 and leaves the type and creator empty.
  WriteBytes("lib.zrl", VILibraryBuilder().Add(VIEntry("main.vi", "x")).Without("CPRF", 1).Build());
  const CallResult r = Call(kLibOpGetInfo, P("lib.zrl/main.vi"));
  EXPECT_EQ(r.code, 15);
  EXPECT_EQ(Text(info_.type), "");
  EXPECT_EQ(Text(info_.creator), "");
}

TEST_F(LibOpsTest, Listing) {
  ASSERT_EQ(Call(kLibOpList, P("lib.zrl")).code, 0);
  const std::vector<LibListRec> records = Listing();
  // Stops here on another count, since the loop indexes arrays of three names and types.
  ASSERT_EQ(records.size(), 3u);
  const char *names[] = {"main.vi", "knob.ctl", "notes.txt"};
  const char *types[] = {"ZRIN", "ZRCC", "TEXT"};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(Text(records[i].name), names[i]);
    EXPECT_EQ(Text(records[i].type), types[i]);
    EXPECT_EQ(Text(records[i].creator), "ZORL");
  }
  EXPECT_EQ(records[0].version, 0x07008004);
  EXPECT_EQ(records[2].created, 6u);
  EXPECT_EQ(records[2].modified, 7u);
  // The next call starts from an empty list, whatever it does.
  EXPECT_EQ(Call(kLibOpList, P("old.zrl")).code, 0);
  EXPECT_TRUE(Listing().empty());
  // Fills the list again so that the failing call after it has something to clear.
  Call(kLibOpList, P("lib.zrl"));
  EXPECT_EQ(Call(kLibOpGetInfo, P("lib.zrl/gone.vi")).code, 7);
  EXPECT_TRUE(Listing().empty());
}

TEST_F(LibOpsTest, MovingIntoANewLibraryCreatesItAndDeletesTheSource) {
  // A move from disk into a library is a copy in followed by removing the source, and here the
  // library has to be made first.
  const CallResult r = Call(kLibOpMove, P("dir/new.vi"), P("made.zrl/new.vi"));
  ASSERT_EQ(r.code, 0) << r.message;
  EXPECT_FALSE(Exists("dir/new.vi"));
  EXPECT_EQ(EntryNames("made.zrl"), std::vector<std::string>({"new.vi"}));
  EXPECT_EQ(LibExpandBytes(ResourceOnDisk("made.zrl", "CPRF", 1)), LibTestVIFile("ZRIN", BytesOf("a new VI")));
  // The list numbered -1 holds the VIs and -2 the controls, so a library with one VI has its name
  // in the first and nothing in the second.
  EXPECT_EQ(ParseLibNameList(ResourceOnDisk("made.zrl", "CPST", -1)), std::vector<std::string>({"new.vi"}));
  EXPECT_EQ(ParseLibNameList(ResourceOnDisk("made.zrl", "CPST", -2)), std::vector<std::string>());
  // A copy that fails into a new library leaves no library behind.
  EXPECT_EQ(Call(kLibOpCopy, P("dir/text.txt"), P("other.zrl/t.vi")).code, 13);
  EXPECT_FALSE(Exists("other.zrl"));
  // Copying out into a missing folder makes it; a failure takes it away.
  EXPECT_EQ(Call(kLibOpCopy, P("made.zrl/new.vi"), P("fresh/new.vi")).code, 0);
  EXPECT_EQ(ReadBytes("fresh/new.vi"), LibTestVIFile("ZRIN", BytesOf("a new VI")));
  EXPECT_EQ(Call(kLibOpCopy, P("made.zrl/gone.vi"), P("empty/gone.vi")).code, 7);
  EXPECT_FALSE(Exists("empty"));
}

TEST_F(LibOpsTest, RenamingKeepsIdAndPalettePosition) {
  WriteBytes("three.zrl", LibraryOf({VIEntry("a.vi", "a"), VIEntry("b.vi", "b"), VIEntry("c.vi", "c")}));
  const LibPalette before = ParseLibPalette(ResourceOnDisk("three.zrl", "PLM2", -1));
  // The name grows from 4 to 21 characters in the middle of the directory, so the entry after it,
  // c.vi, must still read back whole.
  ASSERT_EQ(Call(kLibOpMove, P("three.zrl/b.vi"), P("three.zrl/a much longer name.vi")).code, 0);
  std::vector<LibDirRecord> dir = DirectoryOnDisk("three.zrl");
  ASSERT_EQ(dir.size(), 3u);
  EXPECT_EQ(dir[1].id, 2);
  EXPECT_EQ(dir[1].name, "a much longer name.vi");
  EXPECT_EQ(dir[2].name, "c.vi");
  EXPECT_EQ(ParseLibNameList(ResourceOnDisk("three.zrl", "CPST", -1)),
            std::vector<std::string>({"a.vi", "a much longer name.vi", "c.vi"}));
  const LibPalette after = ParseLibPalette(ResourceOnDisk("three.zrl", "PLM2", -1));
  EXPECT_EQ(after.columns, before.columns);
  EXPECT_EQ(after.items, before.items);
}

TEST_F(LibOpsTest, AMoveWhoseSourceStaysTakesItsEntryBack) {
  // With the folder locked, new.vi can be read and copied but not removed, so the move fails at
  // its last step and has to undo the copy.
  if (!Lock(Native("dir"), true)) GTEST_SKIP() << "the folder cannot be made unchangeable here";
  const std::vector<std::string> before = EntryNames("lib.zrl");
  const CallResult into = Call(kLibOpMove, P("dir/new.vi"), P("lib.zrl/new.vi"));
  // The same failure with a library the move itself creates: here the whole file must go, while
  // lib.zrl above loses just the added entry.
  const CallResult intoNew = Call(kLibOpMove, P("dir/new.vi"), P("made.zrl/new.vi"));
  // Unlocked before the results are checked, so that a failed check cannot leave the folder locked
  // for the cleanup.
  ASSERT_TRUE(Lock(Native("dir"), false));
  EXPECT_NE(into.code, 0);
  EXPECT_EQ(into.flag, 1);
  EXPECT_TRUE(Exists("dir/new.vi"));
  EXPECT_EQ(EntryNames("lib.zrl"), before);
  EXPECT_NE(intoNew.code, 0);
  EXPECT_FALSE(Exists("made.zrl"));
}

// Create, add a VI and a control, list in every sort mode, rename, remove,
// end caching: the file on disk then holds exactly these edits.
TEST_F(LibOpsTest, FullEditCycle) {
  ASSERT_NE(RTSetArchiveCache(1), 0) << "caching stays raised across the calls";
  ASSERT_EQ(Call(kLibOpCopy, P("dir/new.vi"), P("cycle.zrl/new.vi")).code, 0);
  ASSERT_EQ(Call(kLibOpCopy, P("dir/dial.ctl"), P("cycle.zrl/dial.ctl")).code, 0);
  ASSERT_EQ(Call(kLibOpCopy, P("dir/menu.rtm"), P("cycle.zrl/menu.rtm")).code, 0);
  info_.topLevel = 1;
  ASSERT_EQ(Call(kLibOpSetInfo, P("cycle.zrl/dial.ctl")).code, 0);

  // Only dial.ctl is top-level. It also comes first by name, so sorting by name and top-level
  // first agree, while top-level last moves it behind menu.rtm and new.vi. Without sorting the
  // order is that of the copies.
  const std::vector<std::pair<int32, std::vector<std::string>>> sorts = {
      {kArchiveSortNone, {"new.vi", "dial.ctl", "menu.rtm"}},
      {kArchiveSortByName, {"dial.ctl", "menu.rtm", "new.vi"}},
      {kArchiveSortTopLevelFirst, {"dial.ctl", "menu.rtm", "new.vi"}},
      {kArchiveSortTopLevelLast, {"menu.rtm", "new.vi", "dial.ctl"}},
  };
  for (const auto &[mode, expected] : sorts) {
    UHandle names = AZNewHClr(4);
    ASSERT_EQ(ArchiveListDir(P("cycle.zrl"), names, nullptr, mode, 0), 0);
    std::vector<std::string> got;
    for (int32 i = 0; i < 3; ++i) got.push_back(PText(CPStrIndex(names, i)));
    EXPECT_EQ(got, expected) << "sort mode " << mode;
    AZDisposeHandle(names);
  }

  ASSERT_EQ(Call(kLibOpMove, P("cycle.zrl/new.vi"), P("cycle.zrl/renamed.vi")).code, 0);
  ASSERT_EQ(Call(kLibOpDelete, P("cycle.zrl/menu.rtm")).code, 0);
  // Lowers the caching raised at the start. The file is read from disk only after the depth is
  // back to 0, when the edits must have been written.
  ASSERT_NE(RTSetArchiveCache(0), 0);
  ASSERT_EQ(ArchiveCachingDepth(), 0);

  const std::vector<LibDirRecord> dir = DirectoryOnDisk("cycle.zrl");
  ASSERT_EQ(dir.size(), 2u);
  // Numbers follow the order of copying, 1 to 3, and neither the rename nor the removal of number
  // 3 changes those that remain.
  EXPECT_EQ(dir[0].id, 1);
  EXPECT_EQ(dir[0].name, "renamed.vi");
  EXPECT_EQ(dir[0].type, "ZRIN");
  EXPECT_EQ(dir[0].flags, 0u);
  EXPECT_EQ(dir[0].version, kTestEngineVersion);
  EXPECT_EQ(dir[1].id, 2);
  EXPECT_EQ(dir[1].name, "dial.ctl");
  EXPECT_EQ(dir[1].type, "ZRCC");
  EXPECT_EQ(dir[1].flags, kADirTopLevel);
  // The data under the new name, the removed entry gone.
  ResRefnum r = Open("cycle.zrl", 1);
  UHandle h = nullptr;
  // Looked up by its new name, since a rename has to reach the data resource as well as the
  // directory.
  ASSERT_EQ(RGetNamed(r, Code("CPRF"), PStrOf("renamed.vi").data(), &h), 0);
  EXPECT_EQ(LibExpandBytes(HandleBytes(h)), LibTestVIFile("ZRIN", BytesOf("a new VI")));
  EXPECT_EQ(LibExpandBytes(ResourceOf(r, "CPRF", 2)), LibTestVIFile("ZRCC", BytesOf("a new control")));
  // Number 3 belonged to the removed menu, and 4 would exist if the rename had stored the VI again
  // under a new number.
  EXPECT_EQ(RGet(r, Code("CPRF"), 3, &h), 15);
  EXPECT_EQ(RGet(r, Code("CPRF"), 4, &h), 15);
  // The palettes follow: the renamed VI keeps its slot.
  EXPECT_EQ(ParseLibNameList(ResourceOf(r, "CPST", -1)), std::vector<std::string>({"renamed.vi"}));
  EXPECT_EQ(ParseLibPalette(ResourceOf(r, "PLM2", -1)).items,
            std::vector<LibPaletteItem>({{1, 0, 5, -1, "InstrUse"}}));
  EXPECT_EQ(ParseLibNameList(ResourceOf(r, "CPST", -2)), std::vector<std::string>({"dial.ctl"}));
  Close(r);
}

}  // namespace
