// The library directory: the engine reads libraries written by the builder,
// its edits give exactly the images the builder writes, and malformed
// directories, palettes and name lists are refused without a read outside
// their bytes.
#include <gtest/gtest.h>

#include "fixtures/vi_library_builder.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/vi_library.h"

namespace {

// The ids skip 3 and 4 so that a lookup can miss inside the range, and so that the largest id (5)
// differs from the count (3). The first entry's dates exceed 2147483647 and would go wrong if read
// as signed. Name lengths of 7, 3 and 4 give entries with and without padding.
const std::vector<LibDirRecord> kEntries = {
    {1, "ZRIN", 0x07158001, 0x10, 3000000000u, 2900000000u, "main.VI"},
    {2, "ZRCC", 0x07008004, 0, 11, 10, "abc"},
    {5, "TEXT", 0, 0, 21, 20, "abcd"},
};

// Owns the handles a test registers in handles_, so a test that stops early at an ASSERT still
// frees them. A registered handle must not be disposed of by the test as well, or TearDown would
// free it twice.
class LibDirTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    for (UHandle h : handles_) AZDisposeHandle(h);
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and so don't compile in a
  // function that returns one.
  UHandle Hold(const Bytes &bytes) {
    UHandle h = nullptr;
    EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), 0);
    handles_.push_back(h);
    return h;
  }
  std::vector<UHandle> handles_;
};

// Builds the engine's entry from a builder record. The type needs at least four characters, since
// four bytes are copied unconditionally, and the name must fit a Pascal string, whose length is a
// single byte.
ADirEntry EntryOf(const LibDirRecord &r) {
  ADirEntry e{};
  e.id = r.id;
  std::memcpy(&e.type, r.type.data(), 4);
  e.version = r.version;
  e.flags = r.flags;
  e.modDate = r.modDate;
  e.createDate = r.createDate;
  e.name[0] = uInt8(r.name.size());
  std::memcpy(e.name + 1, r.name.data(), r.name.size());
  return e;
}

// The inverse of EntryOf, so that entries read by the engine compare directly with the records
// given to the builder.
LibDirRecord RecordOf(const ADirEntry &e) {
  return {e.id, CodeText(e.type), e.version, e.flags, e.modDate, e.createDate, PText(e.name)};
}

std::vector<LibDirRecord> Walk(const Bytes &image) {
  int32 count = 0;
  EXPECT_EQ(ADirCheck(image.data(), int32(image.size()), &count), 0);
  std::vector<LibDirRecord> out;
  int32 at = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) {
    ADirEntry e{};
    // The same variable supplies the offset of this entry and receives that of the next, which is
    // what advances the loop.
    EXPECT_EQ(ADirEntryAt(image.data(), int32(image.size()), at, &e, &at), 0);
    out.push_back(RecordOf(e));
  }
  // The entries must fill the image exactly; a leftover tail fails here even when every entry was
  // read correctly.
  EXPECT_EQ(at, int32(image.size()));
  return out;
}

TEST_F(LibDirTest, ReadsTheStoredForm) {
  const Bytes image = LibDirectoryBytes(kEntries);
  EXPECT_EQ(Walk(image), kEntries);
  // Entries of 3- and 4-character names: 36 and 40 bytes.
  const int32 second = ADirFindName(image.data(), int32(image.size()), PStrOf("ABC").data());
  // An entry takes 32 fixed bytes, a length byte and the name, rounded up to a multiple of 4. For
  // "abc" that is 32 + 1 + 3 = 36; for "abcd" it is 37, rounded up to 40.
  EXPECT_EQ(ADirFindName(image.data(), int32(image.size()), PStrOf("abcd").data()), second + 36);
  EXPECT_EQ(int32(image.size()), second + 36 + 40);
  // Names match without regard to case, but in full: "Main.vi" finds "main.VI", while the prefix
  // "main" finds nothing and gives -1.
  EXPECT_EQ(ADirFindName(image.data(), int32(image.size()), PStrOf("Main.vi").data()), kADirHeaderSize);
  EXPECT_EQ(ADirFindName(image.data(), int32(image.size()), PStrOf("main").data()), -1);
  EXPECT_EQ(ADirFindId(image.data(), int32(image.size()), 5), second + 36);
  EXPECT_EQ(ADirFindId(image.data(), int32(image.size()), 3), -1);
  EXPECT_EQ(ADirLargestId(image.data(), int32(image.size())), 5);
  EXPECT_EQ(ADirEntrySize(3), 36);
  EXPECT_EQ(ADirEntrySize(4), 40);
}

TEST_F(LibDirTest, EditsGiveTheStoredForm) {
  UHandle dir = nullptr;
  ASSERT_EQ(ADirNewEmpty(&dir), 0);
  handles_.push_back(dir);
  // A fresh directory is the bare header padded with zeros to kADirEmptySize, so the builder's
  // header-only image has to be extended before the two compare equal.
  Bytes empty = LibDirectoryBytes({});
  empty.resize(kADirEmptySize, 0);
  EXPECT_EQ(HandleBytes(dir), empty);
  EXPECT_EQ(ADirLargestId(*dir, AZGetHandleSize(dir)), 0);
  // The first addition drops the zero tail.
  for (const LibDirRecord &r : kEntries) ASSERT_EQ(ADirAppend(dir, EntryOf(r)), 0);
  EXPECT_EQ(HandleBytes(dir), LibDirectoryBytes(kEntries));

  std::vector<LibDirRecord> expected = kEntries;
  // Looks the offset up again for each edit, because a rename or removal shifts the entries behind
  // it. The handle is also dereferenced anew each time, since resizing may move its block.
  auto at = [&](const char *name) { return ADirFindName(*dir, AZGetHandleSize(dir), PStrOf(name).data()); };
  // Renaming grows and shrinks the entry and moves the later ones.
  ASSERT_EQ(ADirRename(dir, at("abc"), PStrOf("a much longer name.ctl").data()), 0);
  // The new name has 22 characters, so the entry grows from 36 bytes to 56 (32 + 1 + 22 = 55,
  // rounded up) and "abcd" moves back by 20.
  expected[1].name = "a much longer name.ctl";
  EXPECT_EQ(HandleBytes(dir), LibDirectoryBytes(expected));
  // Shrinks the first entry from 40 bytes to 36, which moves both entries behind it forward by 4.
  ASSERT_EQ(ADirRename(dir, at("main.vi"), PStrOf("m").data()), 0);
  expected[0].name = "m";
  EXPECT_EQ(HandleBytes(dir), LibDirectoryBytes(expected));
  // Fields are rewritten in place, the name kept.
  LibDirRecord changed = expected[2];
  changed.flags = 0x10;
  changed.modDate = 99;
  // A name of another length than "abcd" shows that ADirPutFields leaves the stored name alone;
  // had it been written, the entry's size would have changed too.
  changed.name = "ignored";
  ASSERT_EQ(ADirPutFields(dir, at("abcd"), EntryOf(changed)), 0);
  expected[2].flags = 0x10;
  expected[2].modDate = 99;
  EXPECT_EQ(HandleBytes(dir), LibDirectoryBytes(expected));
  // Removal closes the gap.
  ASSERT_EQ(ADirRemove(dir, at("a much longer name.ctl")), 0);
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(HandleBytes(dir), LibDirectoryBytes(expected));
  ASSERT_EQ(ADirRemove(dir, at("m")), 0);
  ASSERT_EQ(ADirRemove(dir, at("abcd")), 0);
  // Removing the last entry leaves only the header. The zero tail of a newly made directory does
  // not come back.
  EXPECT_EQ(HandleBytes(dir), LibDirectoryBytes({}));
}

TEST_F(LibDirTest, EditsRefuseOffsetsOutsideTheEntries) {
  UHandle dir = Hold(LibDirectoryBytes(kEntries));
  const Bytes before = HandleBytes(dir);
  const ADirEntry e = EntryOf(kEntries[0]);
  // In order: the header's start, just before the first entry, the end of the data, the inside of
  // the last entry with only 8 bytes left, and a negative offset.
  for (int32 offset : {0, kADirHeaderSize - 4, int32(before.size()), int32(before.size()) - 8, -36}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(ADirRemove(dir, offset), kErrBadData);
    EXPECT_EQ(ADirRename(dir, offset, PStrOf("x").data()), kErrBadData);
    EXPECT_EQ(ADirPutFields(dir, offset, e), kErrBadData);
  }
  // A refused edit must leave the directory untouched, so one comparison after all fifteen calls
  // covers them together.
  EXPECT_EQ(HandleBytes(dir), before);
  UHandle bad = Hold(Bytes(10, 0));
  EXPECT_EQ(ADirAppend(bad, e), kErrBadData);
}

// Malformed directories: each is refused by the check, and lookups find
// nothing in them.
struct HostileDir {
  const char *what;
  // Damages a valid image in place; each case gets a freshly built one, so damage doesn't add up.
  std::function<void(Bytes &)> spoil;
};

TEST_F(LibDirTest, HostileDirectories) {
  // The edits rely on the stored layout: tag at byte 4, format at 8, big-endian count at 20. The
  // last entry is 40 bytes long, so size - 40 + 32 is its name's length byte, and a length of 200
  // there runs far past the end.
  const HostileDir cases[] = {
      {"empty", [](Bytes &b) { b.clear(); }},
      {"header cut short", [](Bytes &b) { b.resize(23); }},
      {"first word not 0", [](Bytes &b) { b[3] = 1; }},
      {"wrong tag", [](Bytes &b) { b[4] = 'A'; }},
      {"format 1", [](Bytes &b) { PutBig32(b, 8, 1); }},
      {"count one too many", [](Bytes &b) { PutBig32(b, 20, 4); }},
      {"count negative", [](Bytes &b) { PutBig32(b, 20, 0xFFFFFFFF); }},
      {"count huge", [](Bytes &b) { PutBig32(b, 20, 0x7FFFFFFF); }},
      {"last name runs past the end", [](Bytes &b) { b[b.size() - 40 + 32] = 200; }},
      {"last entry cut short", [](Bytes &b) { b.resize(b.size() - 4); }},
      {"cut inside the fixed fields", [](Bytes &b) { b.resize(24 + 20); }},
  };
  for (const HostileDir &c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = LibDirectoryBytes(kEntries);
    c.spoil(image);
    // Starts at -1 to show that a failed check sets the count to 0 and doesn't just leave it
    // alone.
    int32 count = -1;
    EXPECT_EQ(ADirCheck(image.data(), int32(image.size()), &count), kErrBadData);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ADirFindName(image.data(), int32(image.size()), PStrOf("abcd").data()), -1);
    EXPECT_EQ(ADirFindId(image.data(), int32(image.size()), 5), -1);
    EXPECT_EQ(ADirLargestId(image.data(), int32(image.size())), 0);
    UHandle h = Hold(image);
    EXPECT_NE(ADirAppend(h, EntryOf(kEntries[0])), 0);
  }
  // A single entry read beyond the image.
  const Bytes image = LibDirectoryBytes(kEntries);
  ADirEntry e{};
  int32 next = 0;
  // Giving the size as one byte less leaves 39 bytes for a 40-byte entry. The missing byte is only
  // padding after "abcd", yet the entry is still refused.
  EXPECT_EQ(ADirEntryAt(image.data(), int32(image.size()) - 1, int32(image.size()) - 40, &e, &next), kErrBadData);
}

struct VersionCase {
  uint8_t stored[4];
  uInt32 reported;
  bool bigValid;
};

TEST_F(LibDirTest, VersionWords) {
  // The bytes are taken as big-endian when that gives a valid version, and in reverse order
  // otherwise. So 01 80 15 07 is invalid as 0x01801507 and is reported as 0x07158001. The reversed
  // value is reported even when it is not valid either, as 11 00 20 00 shows.
  const VersionCase cases[] = {
      {{0x07, 0x15, 0x80, 0x01}, 0x07158001, true},
      {{0x01, 0x00, 0x20, 0x00}, 0x01002000, true},
      {{0x10, 0xFF, 0x40, 0xFF}, 0x10FF40FF, true},
      {{0x11, 0x00, 0x20, 0x00}, 0x00200011, false},  // too new; machine order not valid either
      {{0x00, 0xFF, 0x80, 0x00}, 0x0080FF00, false},  // too old
      {{0x07, 0x15, 0x30, 0x01}, 0x01301507, false},  // no such stage
      {{0x01, 0x80, 0x15, 0x07}, 0x07158001, false},  // written in machine order
  };
  for (const VersionCase &c : cases) {
    SCOPED_TRACE(c.reported);
    EXPECT_EQ(LibReportedVersion(c.stored), c.reported);
    EXPECT_EQ(LibVersionValid(GetBig32(Bytes(c.stored, c.stored + 4), 0)), c.bigValid);
  }
}

TEST_F(LibDirTest, PaletteItems) {
  LibPalette palette{2, {{1, 0, 5, -1, "InstrUse"}, {0, 0, 0, 0, ""}, {7, 3, 1, -1, "DDOUse"}}};
  const Bytes image = LibPaletteBytes(palette);
  int16 columns = 0, items = 0;
  ASSERT_EQ(PaletteHeader(image.data(), int32(image.size()), &columns, &items), 0);
  EXPECT_EQ(columns, 2);
  ASSERT_EQ(items, 3);
  int32 at = kPaletteHeaderSize;
  std::vector<LibPaletteItem> read;
  for (int i = 0; i < items; ++i) {
    PaletteItem item{};
    ASSERT_EQ(PaletteItemAt(image.data(), int32(image.size()), at, &item, &at), 0);
    read.push_back({item.id, item.flags, item.kind, item.tag, PText(item.name)});
  }
  EXPECT_EQ(read, palette.items);
  EXPECT_EQ(at, int32(image.size()));
  // An item takes 8 fixed bytes, a length byte and the name, rounded up to an even size: 8 + 1 + 8
  // = 17 becomes 18, and an empty name gives 9, rounded to 10.
  EXPECT_EQ(PaletteItemSize(8), 18);
  EXPECT_EQ(PaletteItemSize(6), 16);
  EXPECT_EQ(PaletteItemSize(0), 10);

  PaletteItem item{};
  int32 next = 0;
  EXPECT_EQ(PaletteHeader(image.data(), 3, &columns, &items), kErrBadData);
  // Offset 2 lies inside the 4-byte header. The next call starts 8 bytes before the end, too few
  // for even an item with an empty name, which needs 10.
  EXPECT_EQ(PaletteItemAt(image.data(), int32(image.size()), 2, &item, &next), kErrBadData);
  EXPECT_EQ(PaletteItemAt(image.data(), int32(image.size()), int32(image.size()) - 8, &item, &next), kErrBadData);
  // The first item's name claims more bytes than the image holds.
  Bytes longName = image;
  // The first item starts at 4 and its length byte is 8 further on. A length of 250 needs 259
  // bytes, while the whole image has 48.
  longName[4 + 8] = 250;
  EXPECT_EQ(PaletteItemAt(longName.data(), int32(longName.size()), 4, &item, &next), kErrBadData);
}

struct NameListCase {
  const char *what;
  Bytes image;
  MgErr err;
  bool changed;
  uint32_t count;
};

TEST_F(LibDirTest, NameListCountRepair) {
  const Bytes good = LibNameListBytes({"a.vi", "", "b.ctl"});
  Bytes stale = good;
  PutBig32(stale, 0, 7);
  Bytes machineOrder = good;
  // Reversing the four count bytes turns 3 into 0x03000000, which the repair must treat like any
  // other wrong count.
  std::reverse(machineOrder.begin(), machineOrder.begin() + 4);
  Bytes cut = good;
  // Drops the final character of "b.ctl", so its length byte promises one byte more than is there.
  cut.pop_back();
  const NameListCase cases[] = {
      {"right count", good, 0, false, 3},
      {"stale count", stale, 0, true, 3},
      {"count in machine order", machineOrder, 0, true, 3},
      {"empty list", LibNameListBytes({}), 0, false, 0},
      {"last string cut", cut, kErrBadData, false, 0},
      {"shorter than the count", Bytes(3, 0), kErrBadData, false, 0},
  };
  for (const NameListCase &c : cases) {
    SCOPED_TRACE(c.what);
    UHandle h = Hold(c.image);
    // Starts as the opposite of the expected value, so the check fails if the call leaves the flag
    // unset, on its error paths too.
    bool changed = !c.changed;
    EXPECT_EQ(LibRepairNameListCount(h, &changed), c.err);
    EXPECT_EQ(changed, c.changed);
    if (c.err == 0) {
      EXPECT_EQ(GetBig32(HandleBytes(h), 0), c.count);
    }
  }
}

// Libraries on disk, read through the resource manager.
class LibFileTest : public RsrcTest {};

// Covers both ways an entry's data is kept: compressed under kLibCompressedType, and as plain
// bytes under "UCRF". In each case the resource id is the entry's id from the directory.
TEST_F(LibFileTest, ReadsBuilderLibraries) {
  const Bytes vi = LibTestVIFile("ZRIN", Bytes(3000, 0x22));
  WriteBytes("lib.zrl", VILibraryBuilder()
                            .Add(LibEntry("Main.vi", "ZRIN", vi))
                            .Add(LibEntry("notes.txt", "TEXT", BytesOf("plain text"), true))
                            .Build());
  const ResRefnum r = Open("lib.zrl", 1);
  UHandle dir = nullptr;
  int32 count = 0;
  ASSERT_EQ(ADirGet(r, &dir, &count), 0);
  EXPECT_EQ(count, 2);
  const int32 at = ADirFindName(*dir, AZGetHandleSize(dir), PStrOf("MAIN.VI").data());
  ADirEntry e{};
  int32 next = 0;
  ASSERT_EQ(ADirEntryAt(*dir, AZGetHandleSize(dir), at, &e, &next), 0);
  EXPECT_EQ(e.id, 1);
  EXPECT_EQ(e.type, kLibFileVI);
  UHandle data = nullptr;
  ASSERT_EQ(RGet(r, kLibCompressedType, e.id, &data), 0);
  int32 length = 0;
  // The expanded length is read from the compressed data first, because the handle that receives
  // the output is allocated at exactly that size.
  ASSERT_EQ(LibCompressedLength(*data, AZGetHandleSize(data), &length), 0);
  ASSERT_EQ(length, int32(vi.size()));
  UHandle out = AZNewHandle(size_t(length));
  HandleEntrySink sink(out);
  EXPECT_EQ(LibExpand(*data, AZGetHandleSize(data), &sink), 0);
  EXPECT_EQ(HandleBytes(out), vi);
  AZDisposeHandle(out);
  EXPECT_EQ(Get(r, "UCRF", 2), BytesOf("plain text"));
}

TEST_F(LibFileTest, DirectoryErrors) {
  WriteBytes("nodir.zrl", VILibraryBuilder().Without("ADir", 0).Build());
  // Twenty-four zero bytes are long enough for a header but lack the tag, so this reaches the
  // format check and gives kErrBadData, where a missing directory gives kErrNoSuchRes.
  WriteBytes("baddir.zrl", VILibraryBuilder().Directory(Bytes(24, 0)).Build());
  UHandle dir = nullptr;
  int32 count = -1;
  EXPECT_EQ(ADirGet(Open("nodir.zrl", 1), &dir, &count), kErrNoSuchRes);
  EXPECT_EQ(ADirGet(Open("baddir.zrl", 1), &dir, &count), kErrBadData);
  EXPECT_EQ(dir, nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
