// Editing libraries: creating them, adding, replacing and removing
// entries with their copied resources, the palette lists, and listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/files/vi_library/vi_library_fixture.h"

namespace {

// Drives the archive calls on real files. Tests either close the library and look at what reached
// the disk, or read the resources of the open library to follow a sequence of edits step by step.
class LibEditTest : public LibTest {
 protected:
  // A new library opened for change, with no caching: closing it writes
  // it back.
  ResRefnum NewLibrary(const std::string &name) {
    // The last argument 0 refuses to replace an existing file, so each test must use a name that
    // is not yet taken in its directory.
    EXPECT_EQ(ArchiveCreate(P(name), nullptr, 0), 0);
    ResRefnum r = 0;
    EXPECT_EQ(OpenArchive(P(name), &r, kArchiveForChange, nullptr, nullptr), 0);
    return r;
  }
  // Adds a file held in memory and returns the engine's error, so that tests can expect refusals
  // as well. The palettes are updated, as the argument before the flags is 0.
  MgErr AddMemory(ResRefnum r, const std::string &name, const Bytes &file, uInt32 type, uInt32 flags = 0,
                  uInt32 modified = 1000, uInt32 created = 500, int32 *id = nullptr) {
    UHandle data = nullptr;
    EXPECT_EQ(AZNewHandleFromPtr(file.data(), &data, int32(file.size())), 0);
    int32 ignored = 0;
    const MgErr err = ArchiveAddMemoryFile(r, data, modified, created, PStrOf(name).data(), type, kTestEngineVersion,
                                           id ? id : &ignored, 0, flags);
    // Only data added without kArchiveAddStored is disposed of here, whether or not the addition
    // worked. A stored handle is left to the library, and freeing it here as well would pull it
    // from under the open archive.
    if (!(flags & kArchiveAddStored)) AZDisposeHandle(data);
    return err;
  }
  static Bytes VI(const std::string &body) { return LibTestVIFile("ZRIN", BytesOf(body)); }
  static Bytes Control(const std::string &body) { return LibTestVIFile("ZRCC", BytesOf(body)); }
  // Ids in palette order; a slot emptied by a removal shows up as 0.
  static std::vector<int16_t> ItemIds(const LibPalette &palette) {
    std::vector<int16_t> ids;
    for (const LibPaletteItem &item : palette.items) ids.push_back(item.id);
    return ids;
  }
};

TEST_F(LibEditTest, ANewLibraryHoldsAnEmptyDirectoryAndBothPalettes) {
  ASSERT_EQ(ArchiveCreate(P("new.qrb"), nullptr, 0), 0);
  // Starts nonzero to show that a successful test clears it.
  MgErr err = 1;
  EXPECT_TRUE(ArchiveIsLibrary(P("new.qrb"), &err));
  EXPECT_EQ(err, 0);
  const Bytes dir = ResourceOnDisk("new.qrb", "ADir", 0);
  // The directory is created with its zero tail, so it is 60 bytes long although its count at byte
  // 20 is 0.
  ASSERT_EQ(dir.size(), 60u);
  EXPECT_EQ(std::string(dir.begin() + 4, dir.begin() + 8), "adir");
  EXPECT_EQ(GetBig32(dir, 8), 2u);
  EXPECT_EQ(GetBig32(dir, 20), 0u);
  // Id -1 holds the palette of VIs and -2 that of controls. Four zero bytes are an empty list in
  // both types: no columns and no items in PLM2, a 32-bit count of 0 in CPST.
  for (const char *type : {"PLM2", "CPST"})
    for (int32 id : {-1, -2}) EXPECT_EQ(ResourceOnDisk("new.qrb", type, id), Bytes(4, 0)) << type << id;
  // An existing file is refused with 10 unless the last argument is 1, which replaces it. A null
  // path gives 1.
  EXPECT_EQ(ArchiveCreate(P("new.qrb"), nullptr, 0), 10);
  EXPECT_EQ(ArchiveCreate(P("new.qrb"), nullptr, 1), 0);
  EXPECT_EQ(ArchiveCreate(nullptr, nullptr, 0), 1);
  WriteBytes("plain.rsrc", RsrcBuilder().Build());
  // A well-formed resource file is not enough to count as a library.
  EXPECT_FALSE(ArchiveIsLibrary(P("plain.rsrc"), &err));
}

// A full cycle on a working copy: what lands on disk is exactly the edits.
TEST_F(LibEditTest, AddedEntriesCarryTheirDataNameListAndCopiedResources) {
  const ResRefnum r = NewLibrary("lib.qrb");
  int32 vi = 0, control = 0, other = 0;
  ASSERT_EQ(AddMemory(r, "Main.vi", VI("main"), kLibFileVI, kArchiveAddTopLevel, 1000, 500, &vi), 0);
  ASSERT_EQ(AddMemory(r, "Knob.ctl", Control("knob"), kLibFileControl, 0, 1000, 500, &control), 0);
  ASSERT_EQ(AddMemory(r, "notes.txt", BytesOf("plain text"), FourCharTag("TEXT"), kArchiveAddStored, 1000, 500,
                      &other),
            0);
  // Ids are handed out upwards from 1 in the order of addition, and they also key the data and the
  // copied resources checked below.
  EXPECT_EQ(vi, 1);
  EXPECT_EQ(control, 2);
  EXPECT_EQ(other, 3);
  // Closing writes the library back, so the checks of the file on disk must come after it.
  ASSERT_EQ(CloseArchive(r), 0);

  const std::vector<LibDirRecord> dir = DirectoryOnDisk("lib.qrb");
  // Only the top-level option ends up in the directory flags, as 0x10. That notes.txt was added as
  // stored shows in its resource type, UCRF, and not in its flags.
  const std::vector<LibDirRecord> expected = {
      {1, "ZRIN", kTestEngineVersion, 0x10, 1000, 500, "Main.vi"},
      {2, "ZRCC", kTestEngineVersion, 0, 1000, 500, "Knob.ctl"},
      {3, "TEXT", kTestEngineVersion, 0, 1000, 500, "notes.txt"},
  };
  EXPECT_EQ(dir, expected);
  EXPECT_EQ(LibExpandBytes(ResourceOnDisk("lib.qrb", "CPRF", 1)), VI("main"));
  EXPECT_EQ(ResourceOnDisk("lib.qrb", "UCRF", 3), BytesOf("plain text"));
  // The name once, in a list with a 16-bit count.
  EXPECT_EQ(ResourceOnDisk("lib.qrb", "STR#", 1), (Bytes{0, 1, 7, 'M', 'a', 'i', 'n', '.', 'v', 'i'}));
  // An entry that is neither a VI nor a control gets no name list, and it appears in neither
  // palette below.
  EXPECT_TRUE(ResourceOnDisk("lib.qrb", "STR#", 3).empty());
  EXPECT_EQ(ResourceOnDisk("lib.qrb", "ICON", 2), Bytes(128, 0x5A));
  EXPECT_EQ(ResourceOnDisk("lib.qrb", "CPTM", 1), BytesOf("time"));
  EXPECT_EQ(ParseLibNameList(ResourceOnDisk("lib.qrb", "CPST", -1)), std::vector<std::string>{"Main.vi"});
  EXPECT_EQ(ParseLibNameList(ResourceOnDisk("lib.qrb", "CPST", -2)), std::vector<std::string>{"Knob.ctl"});
  const LibPalette vis = ParseLibPalette(ResourceOnDisk("lib.qrb", "PLM2", -1));
  ASSERT_EQ(vis.items.size(), 1u);
  // The item's id is the entry's id. VIs get kind 5 with the name "InstrUse", controls kind 1 with
  // "DDOUse".
  EXPECT_EQ(vis.items[0], (LibPaletteItem{1, 0, 5, -1, "InstrUse"}));
  const LibPalette controls = ParseLibPalette(ResourceOnDisk("lib.qrb", "PLM2", -2));
  ASSERT_EQ(controls.items.size(), 1u);
  EXPECT_EQ(controls.items[0], (LibPaletteItem{2, 0, 1, -1, "DDOUse"}));
}

TEST_F(LibEditTest, ReplacingKeepsIdCreationDateAndTopLevelFlag) {
  const ResRefnum r = NewLibrary("lib.qrb");
  ASSERT_EQ(AddMemory(r, "Main.vi", VI("first"), kLibFileVI, kArchiveAddTopLevel, 1000, 500), 0);
  ASSERT_EQ(AddMemory(r, "Sub.vi", VI("sub"), kLibFileVI), 0);
  int32 id = 0;
  // The name differs only in case, so this replaces entry 1. Of the values passed, the
  // modification date 2000 is taken, while the creation date 900, the cleared top-level flag and
  // the new spelling are not.
  ASSERT_EQ(AddMemory(r, "MAIN.vi", VI("second"), kLibFileVI, 0, 2000, 900, &id), 0);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(CloseArchive(r), 0);
  const std::vector<LibDirRecord> dir = DirectoryOnDisk("lib.qrb");
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(dir[0], (LibDirRecord{1, "ZRIN", kTestEngineVersion, 0x10, 2000, 500, "Main.vi"}));
  EXPECT_EQ(LibExpandBytes(ResourceOnDisk("lib.qrb", "CPRF", 1)), VI("second"));
  // Replacing must not add a second palette item for the same name.
  EXPECT_EQ(ParseLibNameList(ResourceOnDisk("lib.qrb", "CPST", -1)), (std::vector<std::string>{"Main.vi", "Sub.vi"}));
}

TEST_F(LibEditTest, AddingAFileFromDiskTakesItsDates) {
  WriteBytes("Disk.vi", VI("from disk"));
  FileInfo info{};
  // Read before the file is added, to have the dates the directory entry should carry.
  ASSERT_EQ(FGetInfo(P("Disk.vi"), &info), 0);
  const ResRefnum r = NewLibrary("lib.qrb");
  int32 id = 0;
  // The 1 skips the palette. The next call passes 0, but its type DATA belongs to no palette, so
  // the list of VIs stays empty either way.
  ASSERT_EQ(ArchiveAddFile(r, P("Disk.vi"), PStrOf("Disk.vi").data(), kLibFileVI, kTestEngineVersion, &id, 1, 0), 0);
  ASSERT_EQ(ArchiveAddFile(r, P("Disk.vi"), PStrOf("Raw.vi").data(), FourCharTag("DATA"), 0, &id, 0,
                           kArchiveAddStored),
            0);
  EXPECT_EQ(ArchiveAddFile(r, P("absent.vi"), PStrOf("X.vi").data(), kLibFileVI, 0, &id, 0, 0), 7);
  ASSERT_EQ(CloseArchive(r), 0);
  const std::vector<LibDirRecord> dir = DirectoryOnDisk("lib.qrb");
  // Two entries also show that the failed addition of the absent file left nothing behind in the
  // directory.
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(dir[0].modDate, info.modified);
  EXPECT_EQ(dir[0].createDate, info.created);
  EXPECT_EQ(LibExpandBytes(ResourceOnDisk("lib.qrb", "CPRF", 1)), VI("from disk"));
  EXPECT_EQ(ResourceOnDisk("lib.qrb", "UCRF", 2), VI("from disk"));
  // Skipping the palette leaves the lists empty.
  EXPECT_TRUE(ParseLibNameList(ResourceOnDisk("lib.qrb", "CPST", -1)).empty());
}

TEST_F(LibEditTest, AVIWithoutItsIconTimeIsRefused) {
  const ResRefnum r = NewLibrary("lib.qrb");
  // The file has the right type but only a BODY resource, without the CPTM that LibTestVIFile
  // supplies. The refusal comes back as 15, and the entry must not stay in the directory in
  // memory.
  EXPECT_EQ(AddMemory(r, "Bare.vi", RsrcBuilder().FileType("ZRIN").Add("BODY", 0, BytesOf("b")).Build(), kLibFileVI),
            15);
  EXPECT_EQ(GetADEntryForName(r, PStrOf("Bare.vi").data()), nullptr);
  ASSERT_EQ(CloseArchive(r), 0);
}

TEST_F(LibEditTest, RemovingAnEntryTakesAllItsResources) {
  const ResRefnum r = NewLibrary("lib.qrb");
  ASSERT_EQ(AddMemory(r, "A.vi", VI("a"), kLibFileVI), 0);
  ASSERT_EQ(AddMemory(r, "B.vi", VI("b"), kLibFileVI), 0);
  EXPECT_EQ(ArchiveRemoveFile(r, PStrOf("a.VI").data()), 0);
  // The first call already removed the entry, its name matched without regard to case, so a second
  // removal finds nothing and gives 15.
  EXPECT_EQ(ArchiveRemoveFile(r, PStrOf("A.vi").data()), 15);
  ASSERT_EQ(CloseArchive(r), 0);
  const std::vector<LibDirRecord> dir = DirectoryOnDisk("lib.qrb");
  ASSERT_EQ(dir.size(), 1u);
  EXPECT_EQ(dir[0].name, "B.vi");
  for (const char *type : {"CPRF", "STR#", "ICON", "CPTM"}) EXPECT_TRUE(ResourceOnDisk("lib.qrb", type, 1).empty());
  // The removed first name leaves an empty string, so that B.vi keeps its position and the names
  // stay in step with the palette items.
  EXPECT_EQ(ParseLibNameList(ResourceOnDisk("lib.qrb", "CPST", -1)), (std::vector<std::string>{"", "B.vi"}));
}

// Without palette lists a removal is refused and the library stays whole,
// its directory in memory included.
TEST_F(LibEditTest, ALibraryWithoutPalettesRefusesRemoval) {
  WriteBytes("bare.qrb", VILibraryBuilder().WithoutPalettes().Add(VIEntry("Kept.vi", "k")).Build());
  const Bytes before = ReadBytes("bare.qrb");
  ResRefnum r = 0;
  ASSERT_EQ(OpenArchive(P("bare.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
  EXPECT_EQ(ArchiveRemoveFile(r, PStrOf("Kept.vi").data()), 15);
  // The entry must still be found in the open library, since a directory changed before the
  // refusal would be written back on closing.
  EXPECT_NE(GetADEntryForName(r, PStrOf("Kept.vi").data()), nullptr);
  ASSERT_EQ(CloseArchive(r), 0);
  EXPECT_EQ(ReadBytes("bare.qrb"), before);
}

// The palette lists through a sequence of additions and removals: item ids
// in palette order, the column count, and the names.
TEST_F(LibEditTest, PaletteTable) {
  // One step of a sequence on a single library: each expectation depends on all the steps before
  // it, so the order of the table matters.
  struct Step {
    const char *what;
    bool add;  // else remove
    std::string name;
    std::vector<int16_t> ids;
    int16_t columns;
    std::vector<std::string> names;
  };
  // Empty slots are reused before the list grows, and only those at the end are cut. Removing D.vi
  // from {0, 4} therefore empties the list, as the slot before it goes too. The column count does
  // not shrink until no items remain. D.vi gets id 4 although id 2 is free, because new ids follow
  // the largest in use.
  const std::vector<Step> steps = {
      {"first item", true, "A.vi", {1}, 1, {"A.vi"}},
      {"second", true, "B.vi", {1, 2}, 2, {"A.vi", "B.vi"}},
      {"third", true, "C.vi", {1, 2, 3}, 3, {"A.vi", "B.vi", "C.vi"}},
      {"middle removed leaves a slot", false, "b.vi", {1, 0, 3}, 3, {"A.vi", "", "C.vi"}},
      {"slot reused", true, "D.vi", {1, 4, 3}, 3, {"A.vi", "D.vi", "C.vi"}},
      {"last removed is cut", false, "C.vi", {1, 4}, 3, {"A.vi", "D.vi"}},
      {"first removed stays a slot", false, "A.vi", {0, 4}, 3, {"", "D.vi"}},
      {"all removed", false, "D.vi", {}, 0, {}},
  };
  const ResRefnum r = NewLibrary("lib.qrb");
  int32 id = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    if (s.add) {
      ASSERT_EQ(AddMemory(r, s.name, VI(s.name), kLibFileVI, 0, 1000, 500, &id), 0);
    } else {
      ASSERT_EQ(ArchiveRemoveFile(r, PStrOf(s.name).data()), 0);
    }
    // Read from the open library, so each step is seen without closing it.
    const LibPalette palette = ParseLibPalette(ResourceOf(r, "PLM2", -1));
    EXPECT_EQ(ItemIds(palette), s.ids);
    EXPECT_EQ(palette.columns, s.columns);
    EXPECT_EQ(ParseLibNameList(ResourceOf(r, "CPST", -1)), s.names);
  }
  // An emptied palette returns to the four zero bytes of a new library.
  EXPECT_EQ(ResourceOf(r, "PLM2", -1), Bytes(4, 0));
  EXPECT_EQ(ResourceOf(r, "CPST", -1), Bytes(4, 0));
  ASSERT_EQ(CloseArchive(r), 0);
}

TEST_F(LibEditTest, TheTenthItemOfAThreeColumnPaletteMakesFourColumns) {
  LibPalette nine;
  nine.columns = 3;
  std::vector<std::string> names;
  // Items and names are built in the same order, because the two lists are matched by position.
  for (int16_t i = 1; i <= 9; ++i) {
    nine.items.push_back(LibPaletteItem{i, 0, 5, -1, "InstrUse"});
    names.push_back("V" + std::to_string(i) + ".vi");
  }
  WriteBytes("lib.qrb", VILibraryBuilder()
                            .Replace("PLM2", -1, LibPaletteBytes(nine), "paletteMenu")
                            .Replace("CPST", -1, LibNameListBytes(names), "paletteMenu")
                            .Build());
  ResRefnum r = 0;
  ASSERT_EQ(OpenArchive(P("lib.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
  // Nine items fill a palette of three columns and three rows, so the tenth needs a wider one. The
  // palette call is made directly: the library has no directory entry with id 10, and none is
  // needed.
  ASSERT_EQ(AddPALMEntry(r, 10, kLibFileVI, PStrOf("V10.vi").data()), 0);
  const LibPalette palette = ParseLibPalette(ResourceOf(r, "PLM2", -1));
  EXPECT_EQ(palette.columns, 4);
  EXPECT_EQ(palette.items.size(), 10u);
  EXPECT_EQ(ParseLibNameList(ResourceOf(r, "CPST", -1)).back(), "V10.vi");
  ASSERT_EQ(CloseArchive(r), 0);
}

TEST_F(LibEditTest, PaletteNamesAreFoundRenamedAndFlagged) {
  const ResRefnum r = NewLibrary("lib.qrb");
  ASSERT_EQ(AddMemory(r, "Knob.ctl", Control("k"), kLibFileControl), 0);
  int32 exists = -1;
  EXPECT_EQ(ExistsPALMEntry(r, PStrOf("KNOB.ctl").data(), kLibFileControl, &exists), 0);
  EXPECT_EQ(exists, 1);
  // Looking in the other palette is not an error: the call succeeds and reports 0. A type without
  // a palette, or a null result pointer, gives 1.
  EXPECT_EQ(ExistsPALMEntry(r, PStrOf("Knob.ctl").data(), kLibFileVI, &exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(ExistsPALMEntry(r, PStrOf("Knob.ctl").data(), FourCharTag("TEXT"), &exists), 1);
  EXPECT_EQ(ExistsPALMEntry(r, PStrOf("Knob.ctl").data(), kLibFileControl, nullptr), 1);
  // The new name is longer (15 characters against 8), so the list has to grow.
  EXPECT_EQ(RenamePALMEntry(r, kLibFileControl, PStrOf("knob.ctl").data(), PStrOf("Longer Knob.ctl").data()), 0);
  EXPECT_EQ(ParseLibNameList(ResourceOf(r, "CPST", -2)), std::vector<std::string>{"Longer Knob.ctl"});
  EXPECT_EQ(RenamePALMEntry(r, kLibFileControl, PStrOf("gone.ctl").data(), PStrOf("x").data()), 1);
  uInt8 old = 0xFF;
  EXPECT_EQ(ArchiveSetEntryPalmFlags(r, kLibFileControl, PStrOf("Longer Knob.ctl").data(), 0x06, 0, &old), 0);
  EXPECT_EQ(old, 0);
  // The first mask is set and the second cleared: 0x06 with 0x01 set and 0x02 cleared leaves 0x05.
  // The old flags come back through the last argument.
  EXPECT_EQ(ArchiveSetEntryPalmFlags(r, kLibFileControl, PStrOf("Longer Knob.ctl").data(), 0x01, 0x02, &old), 0);
  EXPECT_EQ(old, 0x06);
  EXPECT_EQ(ParseLibPalette(ResourceOf(r, "PLM2", -2)).items.at(0).flags, 0x05);
  ASSERT_EQ(CloseArchive(r), 0);
}

// Hostile palette lists give errors, never reads past their ends.
TEST_F(LibEditTest, MalformedPaletteListsAreRefused) {
  Bytes overlong = {0, 1, 0, 1};  // one item promised, none there
  Bytes badNames = {0, 0, 0, 1, 200, 'x'};  // a string running past the end
  // Spoils one list at a time while the other stays as the builder wrote it, so each list's own
  // check has to catch the fault.
  for (const auto &[type, bytes] : {std::pair<const char *, Bytes>{"PLM2", overlong}, {"CPST", badNames}}) {
    SCOPED_TRACE(type);
    WriteBytes("bad.qrb", VILibraryBuilder().Add(VIEntry("A.vi", "a")).Replace(type, -1, bytes, "paletteMenu").Build());
    ResRefnum r = 0;
    ASSERT_EQ(OpenArchive(P("bad.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
    // Both calls must give 74, the removal too, although A.vi is a real entry of this library.
    EXPECT_EQ(AddPALMEntry(r, 9, kLibFileVI, PStrOf("B.vi").data()), 74);
    EXPECT_EQ(RmvPALMEntry(r, PStrOf("A.vi").data()), 74);
    ASSERT_EQ(CloseArchive(r), 0);
  }
}

TEST_F(LibEditTest, ListingsInEverySortMode) {
  LibFile top = VIEntry("beta.vi", "b");
  top.flags = 0x10;
  LibFile tmpl = VIEntry("Gamma.vit", "g");
  WriteBytes("lib.qrb", LibraryOf({VIEntry("Delta.vi", "d"), top, VIEntry("alpha.ctl", "a", "ZRCC"), tmpl}));
  struct Case {
    int32 mode;
    std::vector<std::string> names;
  };
  // Names sort without regard to case, so "beta.vi" comes before "Delta.vi". The top-level modes
  // move the one entry with flag 0x10 to the front or the back and sort the others by name.
  const Case cases[] = {
      {kArchiveSortNone, {"Delta.vi", "beta.vi", "alpha.ctl", "Gamma.vit"}},
      {kArchiveSortByName, {"alpha.ctl", "beta.vi", "Delta.vi", "Gamma.vit"}},
      {kArchiveSortTopLevelFirst, {"beta.vi", "alpha.ctl", "Delta.vi", "Gamma.vit"}},
      {kArchiveSortTopLevelLast, {"alpha.ctl", "Delta.vi", "Gamma.vit", "beta.vi"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    UHandle names = AZNewHandle(0), info = AZNewHandle(0);
    ASSERT_EQ(ArchiveListDir(P("lib.qrb"), names, info, c.mode, 0), 0);
    // Four entries of 8 bytes each; the handles start empty and are grown by the call.
    ASSERT_EQ(AZGetHandleSize(info), 32);
    std::vector<std::string> listed;
    int32 count = 0;
    std::memcpy(&count, *names, 4);
    // The names are Pascal strings packed behind a 4-byte count, so each step passes the length
    // byte and as many characters as it states.
    for (int32 i = 0, at = 4; i < count; ++i, at += 1 + (*names)[at]) listed.push_back(PText(*names + at));
    EXPECT_EQ(listed, c.names);
    AZDisposeHandle(names);
    AZDisposeHandle(info);
  }
  // The 12-byte records carry ids; the template option reports template
  // types of VIs named so.
  UHandle extensions = AZNewHandle(12);
  const int32 one = 1;
  std::memcpy(*extensions, &one, 4);
  std::memcpy(*extensions + 4, "sVINvit", 8);
  // The tables are global to the engine, so they are disposed of below to keep the template type
  // out of later tests. The handle is not freed separately here.
  FSetExtensionTables(extensions, nullptr);
  ResRefnum r = 0;
  ASSERT_EQ(OpenArchive(P("lib.qrb"), &r, kArchiveReadOnly, nullptr, nullptr), 0);
  UHandle info12 = AZNewHandle(0);
  ASSERT_EQ(ArchiveListRefnum(r, nullptr, info12, nullptr, kArchiveSortNone, kArchiveListTemplates), 0);
  // Each record is three words: flags, type and id. Words 3 to 5 are thus beta.vi with id 2, word
  // 7 is the type of alpha.ctl, and word 10 that of Gamma.vit, reported as "sVIN" because of its
  // extension. The pointer is good only until info12 is resized or freed.
  const uInt32 *words = reinterpret_cast<const uInt32 *>(*info12);
  EXPECT_EQ(words[3], 0x10u | 3);
  EXPECT_EQ(words[5], 2u);
  EXPECT_EQ(CodeText(words[10]), "sVIN");
  EXPECT_EQ(CodeText(words[7]), "ZRCC");
  AZDisposeHandle(info12);
  FDisposeExtensionTables();
  EXPECT_EQ(CloseArchive(r), 0);
}

TEST_F(LibEditTest, SavedVersionsAndZoneFiles) {
  WriteBytes("v.vi", LibTestVIFile("ZRIN", BytesOf("b"), 0x06018001));
  // A file without a version resource of its own is read from its ZRIN resource instead. Here the
  // version is the last four of 100 bytes, at offset 96.
  Bytes viRecord(100, 0);
  PutBig32(viRecord, 96, 0x07008002);
  WriteBytes("old.vi", RsrcBuilder().FileType("ZRIN").Add("ZRIN", 0, viRecord).Build());
  uInt32 version = 0;
  EXPECT_EQ(ArchiveFileVersion(Open("v.vi", 1), &version), 0);
  EXPECT_EQ(version, 0x06018001u);
  EXPECT_EQ(ArchiveFileVersion(Open("old.vi", 1), &version), 0);
  EXPECT_EQ(version, 0x07008002u);
  WriteBytes("none.rsrc", RsrcBuilder().Build());
  // With neither source present the call gives 15.
  EXPECT_EQ(ArchiveFileVersion(Open("none.rsrc", 1), &version), 15);

  UHandle h = nullptr;
  const Bytes bytes = BytesOf("zone bytes");
  ASSERT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), 0);
  // The old contents have 25 characters and the new ones 10, so a write that didn't cut the file
  // would leave the old tail behind.
  Write("z.bin", "older and longer contents");
  EXPECT_EQ(WriteZoneToFile(P("z.bin"), ZoneHandle(h, ZoneHandle::kAZ)), 0);
  EXPECT_EQ(Read("z.bin"), "zone bytes");
  // Writing does not take over the zone, so the handle is still the test's to free.
  AZDisposeHandle(h);
}

}  // namespace
