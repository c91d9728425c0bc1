// A VI's font table ('FTAB' 128) turned into the font map, single font
// numbers looked up through it, and the check of the predefined fonts a
// VI was saved with. Tables are written here byte by byte from the format
// or, for the examples, with the builder.
#include "zr/font_map.h"

#include <cstring>
#include <vector>

#include "fixtures/text_record_builder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/live_memory.h"
#include "tests/ui/fonts/font_resource_fixture.h"

namespace font_map_test {

// An empty table still asks for a handle, of size 0, which is a different case from passing no
// handle at all. The copy is skipped because the data pointer of an empty vector may be null.
UHandle HandleOf(const Bytes &bytes) {
  UHandle handle = AZNewHandle(bytes.size());
  if (handle && !bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
  return handle;
}

class FontMapTest : public FontResourceTest {
 protected:
  void TearDown() override {
    // The map holds references to fonts, so it is released before the base class tears down. The
    // script switch is a global and would otherwise change how the next test's tables are mapped.
    TReleaseFontMap();
    gPretendToUseCyrillicScript = 0;
    FontResourceTest::TearDown();
  }
  // Builds the map from the bytes as if they were the table of file.
  MgErr LoadMap(ResRefnum file, const Bytes &bytes, std::vector<FontIndex> fonts = {}) {
    // The handle is disposed as soon as the load returns, before any test looks at an entry, so
    // the map must not depend on the table's memory afterwards.
    UHandle data = HandleOf(bytes);
    const MgErr err = TLoadFontMap(file, data, fonts.data(), int32(fonts.size()));
    AZDisposeHandle(data);
    return err;
  }
  static FontIndex Mapped(int32 number) {
    const FontMapEntry *entry = FontMapEntryAt(number);
    // An unused entry holds font -1, so -2 is kept for a number that has no entry.
    return entry ? entry->font : -2;
  }
  // The references every entry of the font table holds, in order.
  static std::vector<int32> References() {
    // Comparing two of these lists reveals a font added to the table, which makes the list longer,
    // as well as a reference taken or dropped on an existing one.
    std::vector<int32> counts;
    for (FontIndex i = 0; i < FontTableCount(); ++i) counts.push_back(FontEntryAt(i)->refCount);
    return counts;
  }
  // A leading entry saved as the font is now, metrics included.
  static StoredFont SavedAsNow(FontIndex font) {
    StoredFont saved;
    uInt8 face[256];
    // The real name is needed because a predefined font's entry carries an internal name such as
    // "0" and not a face.
    GetRealName(font, face);
    saved.face.assign(reinterpret_cast<const char *>(face + 1), face[0]);
    int32 style = 0, weight = 0;
    (void)TGetFontInfo(font, nullptr, &saved.size, &style, &weight);
    saved.style = int16_t(style);
    saved.weight = int16_t(weight);
    int16 ascent = 0, descent = 0, leading = 0;
    (void)TGetFontMetrics(font, &ascent, &descent, &leading);
    // The saved line height is the sum of the three metrics, so a difference in the external
    // leading counts too.
    saved.lineHeight = int16_t(ascent + descent + leading);
    int32 lower = 0, upper = 0;
    TMeasureFontSamples(font, &lower, &upper);
    saved.lowerWidth = int16_t(lower);
    saved.upperWidth = int16_t(upper);
    return saved;
  }
};

// Version 1, current layout, no leading entries, two fonts: "Liberation
// Sans" 12 italic bold, and "Liberation Serif" -14 underlined with script
// bit 0x0200; both with saved metrics that no font has.
const Bytes kTwoFonts = {
    0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,  // version 1 | layout bit, leading 0, total 2
    0x00, 0x00, 0x00, 0x28, 0x00, 0x0C, 0x00, 0x02,  // name at 40, size 12, italic
    0x03, 0xE8, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03,  //   weight 1000, line height 1, sample widths 2, 3
    0x00, 0x00, 0x00, 0x38, 0xFF, 0xF2, 0x02, 0x04,  // name at 56, size -14, script | underline
    0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03,  //   weight 0, line height 1, sample widths 2, 3
    15,   'L',  'i',  'b',  'e',  'r',  'a',  't',  'i', 'o', 'n', ' ', 'S', 'a', 'n', 's',       // at 40
    16,   'L',  'i',  'b',  'e',  'r',  'a',  't',  'i', 'o', 'n', ' ', 'S', 'e', 'r', 'i', 'f',  // at 56
};

TEST_F(FontMapTest, ATwoFontTableMapsFieldByField) {
  ASSERT_EQ(LoadMap(1, kTwoFonts), kErrNone);
  // A font's ascent, descent and leading add up to at least 3 pixels, so the saved line height of
  // 1 cannot match.
  EXPECT_EQ(gTextStatus, kTextStatusMetricsDiffer) << "the saved metrics are not the fonts'";
  // The names start at 8 + 2 * 16 = 40, right after the header and the two entries. The first
  // takes 1 + 15 bytes, which puts the second at 56.
  ASSERT_NE(FontMapEntryAt(1), nullptr);
  EXPECT_EQ(FontMapEntryAt(2), nullptr);

  const FontIndex sans = Mapped(0);
  EXPECT_EQ(Name(sans), "Liberation Sans");
  EXPECT_EQ(Entry(sans).size, 12);
  EXPECT_EQ(Entry(sans).style & kFontLowStyles, kFontItalic);
  EXPECT_EQ(Entry(sans).weight, 1000);
  EXPECT_EQ(FontMapEntryAt(0)->flags, 0);

  const FontIndex serif = Mapped(1);
  EXPECT_EQ(Name(serif), "Liberation Serif");
  // 0xFFF2 is read as a signed 16-bit number, 65522 - 65536 = -14.
  EXPECT_EQ(Entry(serif).size, -14);
  // The style word 0x0204 is split in two: 0x0004 is the underline and 0x0200 the script bit
  // checked next.
  EXPECT_EQ(Entry(serif).style & kFontLowStyles, kFontUnderline);
  EXPECT_EQ(Entry(serif).style & kFontScriptBits, 0x0200);
  EXPECT_EQ(Entry(serif).weight, 0);
  EXPECT_EQ(FontMapEntryAt(1)->flags, kFontMapScript) << "a version-1 table honours script bits";

  // Read before the release, since the entry's count is what the release changes.
  const int32 held = Entry(serif).refCount;
  TReleaseFontMap();
  EXPECT_EQ(gFontMapTable, nullptr);
  EXPECT_LT(Entry(serif).refCount, held) << "the map's reference is given back";
}

TEST_F(FontMapTest, ScriptBitsCountOnlyInVersionOneTablesOfTheCurrentLayout) {
  // The same font goes into three tables, so only the version and the layout can explain the
  // different flags. Each table gets its own file number, because a second table for the same file
  // would not be mapped.
  const StoredFont scripted{"Liberation Sans", 12, 0x0400, 0};
  ASSERT_EQ(LoadMap(1, FontTableBuilder().Version(0).Add(scripted).Build()), kErrNone);
  EXPECT_EQ(FontMapEntryAt(0)->flags, 0);
  ASSERT_EQ(LoadMap(2, FontTableBuilder().Version(1).OldLayout().Add(scripted).Build()), kErrNone);
  EXPECT_EQ(FontMapEntryAt(0)->flags, 0);
  ASSERT_EQ(LoadMap(3, FontTableBuilder().Version(1).Add(scripted).Build()), kErrNone);
  EXPECT_EQ(FontMapEntryAt(0)->flags, kFontMapScript);
}

TEST_F(FontMapTest, MetricsDifferUnlessTheCurrentLayoutSavedTheFontsOwn) {
  const FontIndex font = Font("Liberation Sans", 12);
  const StoredFont same = SavedAsNow(font);
  StoredFont wider = same;
  // One pixel is enough to count as different; there is no tolerance.
  ++wider.upperWidth;
  StoredFont taller = same;
  ++taller.lineHeight;
  // The wider row puts a matching entry first, which shows that a single differing entry is enough
  // to set the status. An old-layout entry has 12 bytes and not 16, too few for all the saved
  // fields, so its metrics count as different even though the font is the same.
  const struct {
    const char *what;
    Bytes table;
    int32 status;
  } rows[] = {
      {"as saved", FontTableBuilder().Add(same).Build(), 0},
      {"upper sample wider", FontTableBuilder().Add(same).Add(wider).Build(), kTextStatusMetricsDiffer},
      {"lines taller", FontTableBuilder().Add(taller).Build(), kTextStatusMetricsDiffer},
      {"old layout", FontTableBuilder().OldLayout().Add(same).Build(), kTextStatusMetricsDiffer},
  };
  ResRefnum file = 10;
  for (const auto &row : rows) {
    // A new file number for every row, otherwise the map of the row before would be kept and the
    // new table ignored.
    std::string out = CaptureDebugOutput([&] { ASSERT_EQ(LoadMap(++file, row.table), kErrNone); });
    EXPECT_EQ(gTextStatus, row.status) << row.what;
    EXPECT_EQ(out.find("Mutating old font table") != std::string::npos, std::string(row.what) == "old layout")
        << row.what;
  }
  TDisposeFont(font);
}

TEST_F(FontMapTest, InheritedFieldsComeFromTheGivenFontOfTheSameFaceElseTheAppFont) {
  // Size 17, italic and weight 1000 appear nowhere in the table below, so finding one of them in a
  // mapped font proves that it was inherited.
  const FontIndex given = Font("Liberation Serif", 17, kFontItalic, 1000);
  // A field of -0x8000 means inherited. In the style word only the top bit says so: -0x8000 |
  // 0x0400 is 0x8400 as 16 bits, and its script bit 0x0400 is still taken from the table.
  const FontTableBuilder table = FontTableBuilder()
                                     .Add({"Liberation Serif", -0x8000, 0, 0})           // size inherited
                                     .Add({"Liberation Serif", 9, -0x8000 | 0x0400, 0})  // style, keeps its script
                                     .Add({"Liberation Serif", 9, 0, -0x8000})           // weight inherited
                                     .Add({"Nowhere Sans", -0x8000, 0, 0});              // no such given font
  ASSERT_EQ(LoadMap(1, table.Build(), {given}), kErrNone);
  EXPECT_EQ(Entry(Mapped(0)).size, 17);
  // A saved weight of 0 is a real value and stays 0, although the given font of that face has
  // weight 1000.
  EXPECT_EQ(Entry(Mapped(0)).weight, 0);
  EXPECT_EQ(Entry(Mapped(1)).style & kFontLowStyles, kFontItalic);
  EXPECT_EQ(Entry(Mapped(1)).style & kFontScriptBits, 0x0400);
  EXPECT_EQ(Entry(Mapped(2)).weight, 1000);
  EXPECT_EQ(Entry(Mapped(3)).size, Entry(gAppFont).size) << "the app font's size";
  EXPECT_NE(gTextStatus & kTextStatusSubstituted, 0);

  ASSERT_EQ(LoadMap(2, FontTableBuilder().Add({"Liberation Serif", -0x8000, 0, 0}).Build(), {given}), kErrNone);
  // The flag that the first load set is gone again, so a load starts gTextStatus afresh.
  EXPECT_EQ(gTextStatus & kTextStatusSubstituted, 0) << "the face was among the given fonts";
  TDisposeFont(given);
}

TEST_F(FontMapTest, UnusedEntriesUnicodeEntriesAndThePretendedScript) {
  // Has to be set before the load, because the script bits are decided while the map is built.
  gPretendToUseCyrillicScript = 1;
  const FontTableBuilder table = FontTableBuilder()
                                     .Leading({"Liberation Sans", 12, 0, 0})
                                     .Add({"", 0, 0, 0})
                                     .Add({"Liberation Sans", 12, 0x0100 | 0x0400, 0})
                                     .Add({"Liberation Mono", 10, 0, 0});
  ASSERT_EQ(LoadMap(1, table.Build()), kErrNone);
  // Font number 0 is the entry with the empty face. The leading entry before it is not counted, so
  // every number is one less than the position in the table.
  EXPECT_EQ(Mapped(0), -1) << "unused";
  EXPECT_EQ(Name(Mapped(1)), "Liberation Sans") << "the leading entry is not a numbered font";
  EXPECT_NE(Entry(Mapped(1)).flags & kFontFlagUnicode, 0);
  // The pretended script replaces the saved bit 0x0400 of font 1 and is also given to font 2,
  // which saved no script at all.
  for (int32 number : {1, 2}) EXPECT_EQ(Entry(Mapped(number)).style & kFontScriptBits, 0x0200) << number;
}

TEST_F(FontMapTest, TheSameFilesTableIsMappedOnce) {
  ASSERT_EQ(LoadMap(1, kTwoFonts), kErrNone);
  const UHandle map = gFontMapTable;
  const std::vector<int32> references = References();
  // A different table under the same file number still returns kErrNone but is ignored: the
  // handle, the reference counts and the first font all stay. Whoever changes a file's table must
  // release the map or go through TCheckVIFonts to see the change.
  ASSERT_EQ(LoadMap(1, FontTableBuilder().Add({"Liberation Mono", 10, 0, 0}).Build()), kErrNone);
  EXPECT_EQ(gFontMapTable, map);
  EXPECT_EQ(References(), references);
  EXPECT_EQ(Name(Mapped(0)), "Liberation Sans");

  ASSERT_EQ(LoadMap(2, FontTableBuilder().Add({"Liberation Mono", 10, 0, 0}).Build()), kErrNone);
  EXPECT_EQ(Name(Mapped(0)), "Liberation Mono") << "another file's table replaces it";
  EXPECT_EQ(FontMapEntryAt(1), nullptr);
}

TEST_F(FontMapTest, FontNumbersOfAFileLookUpThroughItsTable) {
  Open(RsrcBuilder().Add("FTAB", 128, kTwoFonts));
  // Open replaces file_, so the number is kept here. The rows go on using this file after the
  // second Open, which therefore must not close it.
  const ResRefnum withTable = file_;
  Open(RsrcBuilder().Add("STR ", 1, BytesOf("x")));
  const ResRefnum withoutTable = file_;
  // Numbers 2 and -1 lie just outside the two-entry table and are reported. A file without a table
  // also gets the app font, whose name is "0".
  const struct {
    ResRefnum file;
    int32 number;
    const char *face;
    const char *report;
    int32 status;
  } rows[] = {
      {withTable, 0, "Liberation Sans", "", 0},
      {withTable, 1, "Liberation Serif", "", kTextStatusScriptFont},
      {withTable, 2, "0", "Error in TLoadFontReference !!!!! 2", 0},
      {withTable, -1, "0", "Error in TLoadFontReference !!!!! -1", 0},
      {withoutTable, 0, "0", "", 0},
  };
  for (const auto &row : rows) {
    // Cleared for each row so that the script bit of font 1 cannot carry over into the next one.
    gTextStatus = 0;
    FontIndex font = -1;
    const std::string out = CaptureDebugOutput([&] { font = TLoadFontReference(row.file, row.number); });
    EXPECT_EQ(Name(font), row.face) << row.number;
    EXPECT_EQ(out.find(row.report) != std::string::npos, true) << row.number << out;
    // Masked because the table's saved metrics match no font, so other status bits may be set as
    // well.
    EXPECT_EQ(gTextStatus & kTextStatusScriptFont, row.status) << row.number;
    // A lookup hands the caller a reference, also when the app font stands in.
    TDisposeFont(font);
  }
}

TEST_F(FontMapTest, TheCheckComparesTheSavedPredefinedFontsWithTheCurrentOnes) {
  // The leading entries are compared by position, so this order has to match the one the saved
  // lambda writes: app, system, dialog.
  const std::vector<FontIndex> current = {gAppFont, gSystemFont, gDialogFont};
  StoredFont otherFace = SavedAsNow(gSystemFont);
  otherFace.face = "Nowhere Sans";
  StoredFont allOther = SavedAsNow(gSystemFont);
  allOther.size = int16_t(allOther.size + 1);
  allOther.style = int16_t(allOther.style ^ kFontItalic);
  allOther.weight = int16_t(allOther.weight + 100);
  StoredFont wider = SavedAsNow(gDialogFont);
  ++wider.lowerWidth;
  // The app font is always saved as it is now, so a row's status can come only from the system or
  // the dialog font.
  auto saved = [&](const StoredFont &system, const StoredFont &dialog) {
    return FontTableBuilder().Leading(SavedAsNow(gAppFont)).Leading(system).Leading(dialog);
  };
  // A font that only measures differently sets kTextStatusMetricsDiffer and not
  // kTextStatusPredefinedDiffer. The last table has two leading entries and one numbered one,
  // three in all, and passes with a status, unlike the one-entry table at the end of this test,
  // which is refused.
  const struct {
    const char *what;
    Bytes table;
    int32 status;
  } rows[] = {
      {"the same", saved(SavedAsNow(gSystemFont), SavedAsNow(gDialogFont)).Build(), 0},
      {"another face", saved(otherFace, SavedAsNow(gDialogFont)).Build(), kTextStatusPredefinedDiffer},
      {"all fields differ", saved(allOther, SavedAsNow(gDialogFont)).Build(), kTextStatusPredefinedDiffer},
      {"measures otherwise", saved(SavedAsNow(gSystemFont), wider).Build(), kTextStatusMetricsDiffer},
      {"two saved, three given", FontTableBuilder().Leading(otherFace).Leading(otherFace).Add({}).Build(),
       kTextStatusPredefinedDiffer},
  };
  for (const auto &row : rows) {
    Open(RsrcBuilder().Add("FTAB", 128, row.table));
    EXPECT_EQ(TCheckVIFonts(file_, current.data(), 3), kErrNone) << row.what;
    EXPECT_EQ(gTextStatus, row.status) << row.what;
    EXPECT_NE(gFontMapTable, nullptr) << row.what;
  }

  // The check rebuilds the map even for the file it was built from.
  TReleaseFontMap();
  // The file number is the last row's, but the bytes are not its table. A plain load would now
  // keep this map, so the -1 found after the check proves that the file's table was read again.
  ASSERT_EQ(LoadMap(file_, FontTableBuilder().Add({"Liberation Mono", 10}).Build()), kErrNone);
  EXPECT_EQ(Name(Mapped(0)), "Liberation Mono");
  ASSERT_EQ(TCheckVIFonts(file_, current.data(), 3), kErrNone);
  EXPECT_EQ(Mapped(0), -1) << "the file's own table, whose font 0 is unused";

  Open(RsrcBuilder().Add("STR ", 1, BytesOf("x")));
  // Without a table the error is the same for any count, but the status depends on it: three fonts
  // that cannot be compared count as different, while no fonts leave it 0.
  EXPECT_EQ(TCheckVIFonts(file_, current.data(), 3), kErrNoSuchRes);
  EXPECT_EQ(gTextStatus, kTextStatusPredefinedDiffer);
  EXPECT_EQ(TCheckVIFonts(file_, current.data(), 0), kErrNoSuchRes);
  EXPECT_EQ(gTextStatus, 0);

  Open(RsrcBuilder().Add("FTAB", 128, FontTableBuilder().Leading(SavedAsNow(gAppFont)).Build()));
  MgErr err = kErrNone;
  const std::string out = CaptureDebugOutput([&] { err = TCheckVIFonts(file_, current.data(), 3); });
  // One saved font against three given ones is an error here, whereas LoadFontTable takes the same
  // table without an error and reports substitution.
  EXPECT_EQ(err, kErrArg);
  EXPECT_NE(out.find("This VI has fewer fonts stored than Zorrel's predefined fonts (e.g. APPFONT)"),
            std::string::npos);
}

// The heap loader's font-table load: the VI's text is measured again
// whenever its saved predefined fonts are not the current ones.
TEST_F(FontMapTest, LoadingAViFontTableTellsWhetherItsFontsWereSubstituted) {
  StoredFont otherFace = SavedAsNow(gSystemFont);
  otherFace.face = "Nowhere Sans";
  const struct {
    const char *what;
    Bytes table;
    MgErr err;
    Bool32 substituted;
  } rows[] = {
      {"the same",
       FontTableBuilder()
           .Leading(SavedAsNow(gAppFont))
           .Leading(SavedAsNow(gSystemFont))
           .Leading(SavedAsNow(gDialogFont))
           .Build(),
       kErrNone, 0},
      {"another face",
       FontTableBuilder()
           .Leading(SavedAsNow(gAppFont))
           .Leading(otherFace)
           .Leading(SavedAsNow(gDialogFont))
           .Build(),
       kErrNone, 1},
      {"fewer saved", FontTableBuilder().Leading(SavedAsNow(gAppFont)).Build(), kErrNone, 1},
      {"malformed", Bytes{0, 0, 0}, kErrBadData, 0},
  };
  for (const auto &row : rows) {
    Open(RsrcBuilder().Add("FTAB", 128, row.table));
    // 7 is neither answer, so the loader has to write the output in every row, including the one
    // it refuses.
    Bool32 substituted = 7;
    MgErr err = kErrNone;
    (void)CaptureDebugOutput([&] { err = LoadFontTable(file_, &substituted); });
    EXPECT_EQ(err, row.err) << row.what;
    EXPECT_EQ(substituted, row.substituted) << row.what;
  }
  Open(RsrcBuilder().Add("STR ", 1, BytesOf("x")));
  Bool32 substituted = 7;
  EXPECT_EQ(LoadFontTable(file_, &substituted), kErrNoSuchRes);
  // A missing table is an error but not a substitution.
  EXPECT_EQ(substituted, 0);
}

// Each of these is refused with 74, makes no font and leaves the loaded
// map as it was.
TEST_F(FontMapTest, MalformedTablesAreRefusedAndLeaveNothing) {
  // Works on a copy and overwrites the 32-bit name offset at the given place. The first entry's
  // offset is at 8, directly after the header.
  auto entryAt = [](const Bytes &table, size_t at, uint32_t nameAt) {
    Bytes b = table;
    PutBig32(b, at, nameAt);
    return b;
  };
  const Bytes one = FontTableBuilder().Add({"Liberation Sans", 12, 0, 0}).Build();  // name at 24, 16 bytes
  const Bytes lead = FontTableBuilder().Leading({"Liberation Sans", 12, 0, 0}).Add({"Liberation Mono", 9}).Build();
  Bytes leadingOverTotal = one;
  // Byte 5 is the low byte of the leading count, which now says 2 while the total is 1.
  leadingOverTotal[5] = 2;
  Bytes totalPastEnd = one;
  totalPastEnd[7] = 2;
  Bytes hugeTotal = one;
  // Together with byte 7 this makes the total 0xFFFF, whose entries alone would take 65535 * 16 =
  // 1048560 bytes.
  hugeTotal[6] = 0xFF;
  hugeTotal[7] = 0xFF;
  Bytes currentAsOld = FontTableBuilder().OldLayout().Add({"A", 1}).Add({"B", 1}).Build();
  // Byte 1 carries the layout bit, 0x00010000 in the table's first word.
  currentAsOld[1] = 0x01;  // claims 16-byte entries over 12-byte ones
  Bytes nameCut = one;
  nameCut.pop_back();
  Bytes nameTooLong = one;
  // The length byte at 24 now says 16 while 15 characters follow it.
  nameTooLong[24] = 16;
  // The offsets test the bounds arithmetic as well as the bounds: 0x7FFFFFFF plus one no longer
  // fits a signed 32-bit number, and 0xFFFFFFFF reads as -1 in one. In the last row the offset is
  // inside the table but lands on the final "s" of the name, which as a length byte asks for 115
  // characters with none left.
  const struct {
    const char *what;
    Bytes table;
  } rows[] = {
      {"empty", Bytes{}},
      {"short header", Bytes(7, 0)},
      {"leading count over the total", leadingOverTotal},
      {"entries past the end", totalPastEnd},
      {"a total of 65535", hugeTotal},
      {"current layout over old entries", currentAsOld},
      {"name past the end", entryAt(one, 8, uint32_t(one.size()))},
      {"name offset of -1", entryAt(one, 8, 0xFFFFFFFF)},
      {"name offset near 2^31", entryAt(one, 8, 0x7FFFFFFF)},
      {"name cut short", nameCut},
      {"name length past the end", nameTooLong},
      {"a leading entry's name past the end", entryAt(lead, 8, uint32_t(lead.size()))},
      {"name at the last byte", entryAt(one, 8, uint32_t(one.size() - 1))},
  };
  // A valid map is loaded first, so that a refused table has something to damage.
  ASSERT_EQ(LoadMap(1, kTwoFonts), kErrNone);
  const UHandle loaded = gFontMapTable;
  const std::vector<int32> references = References();
  // Starts well away from file 1, whose map is loaded. A table given under that number would be
  // accepted without being examined.
  ResRefnum file = 100;
  for (const auto &row : rows) {
    // Taken anew for each row, so that a leak is blamed on the table that caused it.
    const LiveMemory before = ReadLiveMemory();
    EXPECT_EQ(LoadMap(++file, row.table), kErrBadData) << row.what;
    EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "") << row.what;
    EXPECT_EQ(gFontMapTable, loaded) << row.what;
    // A table can be refused at a later entry after an earlier one looked fine, as with the
    // leading-entry row, so fonts made for earlier entries would show here.
    EXPECT_EQ(References(), references) << row.what;
  }
  EXPECT_EQ(TLoadFontMap(1000, nullptr, nullptr, 0), kErrBadData) << "no table at all";
}

}  // namespace font_map_test
