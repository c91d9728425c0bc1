// Stored text records ('TRec', 'TREC') load into live records with their
// file's fonts: the header in machine order, the line table cleared, the
// text taken from the caller or from the bytes after the style runs, each
// run's font number mapped through the font table. Records whose runs or
// text do not lie inside them are refused with nothing left behind.
#include <string>
#include <vector>

#include "fixtures/text_record_builder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/live_memory.h"
#include "tests/ui/fonts/font_resource_fixture.h"
#include "zr/text_record.h"

namespace text_record_load_test {

// Loads stored records from resource files built in memory and compares the live record with them
// word by word. A test builds a file with a font table and records, opens it, which makes it the
// current file_, and calls TLoad with a resource number and, in some cases, a text of the
// caller's. Loading also makes a font map that turns the file's font numbers into live font
// indexes, and that map stays after the record is disposed. The refusal and ownership tests run
// their loads twice and measure only the second pass, so that what is kept after a first load does
// not count as growth.
class TextRecordLoadTest : public FontResourceTest {
 protected:
  // The font map outlives the records loaded through it, so it is released here, before the base
  // fixture takes down what it set up.
  void TearDown() override {
    TReleaseFontMap();
    FontResourceTest::TearDown();
  }
  // The handle from TGetText is the record's own, so it is read here and not disposed.
  static std::string TextOf(TextRecHandle record) {
    LStrHandle text = TGetText(record);
    return std::string(reinterpret_cast<const char *>((**text).str), size_t((**text).cnt));
  }
  // Offsets count bytes from the start of the record. The value is read in machine order, so a
  // field that was not swapped on loading shows up as a wrong number.
  static int32 WordAt(TextRecHandle record, int32 at) { return *reinterpret_cast<const int32 *>(*record + at); }
  static int16 HalfAt(TextRecHandle record, int32 at) { return *reinterpret_cast<const int16 *>(*record + at); }
  // One count for each font index, in order. Comparing two such lists finds a changed count and
  // also a font table that has grown.
  static std::vector<int32> References() {
    std::vector<int32> counts;
    for (FontIndex i = 0; i < FontTableCount(); ++i) counts.push_back(FontEntryAt(i)->refCount);
    return counts;
  }
  // The handle holds a 4-byte count and then the characters, with no terminator. It belongs to the
  // test until a load succeeds with it.
  static LStrHandle NewText(const std::string &text) {
    auto handle = reinterpret_cast<LStrHandle>(AZNewHClr(4 + text.size()));
    (**handle).cnt = int32(text.size());
    memcpy((**handle).str, text.data(), text.size());
    return handle;
  }
};

// Two fonts: number 0 "Liberation Sans" 12, number 1 "Liberation Mono" 10.
const Bytes kFonts = FontTableBuilder().Add({"Liberation Sans", 12}).Add({"Liberation Mono", 10}).Build();

// Written by hand: two style runs over "Hello", view rect 3, -2, 16, 32,
// dest rect 1, 2, 3, 4, a stale line-table word, selection 1..4.
const Bytes kTwoRuns = {
    0x00, 0x00, 0x10, 0x41, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00,  // flags, mode, text word 0
    0x00, 0x03, 0xFF, 0xFE, 0x00, 0x10, 0x00, 0x20,                          // view rect (i16)
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03,  // dest rect (i32)
    0x00, 0x00, 0x00, 0x04, 0x0B, 0xAD, 0xF0, 0x0D, 0x00, 0xFF, 0x00, 0x00,  //   .., line table, background
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x07, 0x00, 0x08,  // selection 1..4, reserved 7, 8
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,  // run count 2, header run {0, font 1,
    0x00, 0x12, 0x34, 0x56,                                                  //   colour}
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF,  // run {0, font 1, colour 0xFF}
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00,  // run {3, font 0, colour 0xFF0000}
    0x00, 0x00, 0x00, 0x05, 'H',  'e',  'l',  'l',  'o',                     // the text
};

TEST_F(TextRecordLoadTest, ATwoRunRecordLoadsFieldByField) {
  Open(RsrcBuilder().Add("FTAB", 128, kFonts).Add("TRec", 7, kTwoRuns));
  TextRecHandle record = nullptr;
  ASSERT_EQ(TLoad(file_, nullptr, 7, &record, false), kErrNone);
  ASSERT_NE(record, nullptr);
  // The stored record has 105 bytes: a 72-byte header, two runs of 12, a 4-byte length and 5
  // characters. The text moves to its own handle, so 96 bytes remain.
  EXPECT_EQ(DSGetHandleSize(record), 72 + 2 * 12) << "cut after the runs";
  EXPECT_EQ(uInt32(WordAt(record, 0)), 0x0001u) << "0x1040 cleared";
  EXPECT_EQ(WordAt(record, 4), 0x24);
  EXPECT_EQ(HalfAt(record, 12), 3);
  EXPECT_EQ(HalfAt(record, 14), -2);
  EXPECT_EQ(HalfAt(record, 16), 16);
  EXPECT_EQ(HalfAt(record, 18), 32);
  // The four dest rect words lie at 20, 24, 28 and 32 and were stored as 1, 2, 3 and 4, so each
  // must equal its position plus one.
  for (int32 i = 0; i < 4; ++i) EXPECT_EQ(WordAt(record, 20 + 4 * i), i + 1);
  EXPECT_EQ(WordAt(record, 36), 0) << "the stale line table is never followed";
  EXPECT_EQ(uInt32(WordAt(record, 40)), 0x00FF0000u);
  EXPECT_EQ(WordAt(record, 44), 1);
  EXPECT_EQ(WordAt(record, 48), 4);
  EXPECT_EQ(HalfAt(record, 52), 7);
  EXPECT_EQ(HalfAt(record, 54), 8);
  EXPECT_EQ(WordAt(record, 56), 2);
  ASSERT_NE(FontMapEntryAt(1), nullptr);
  // The map is indexed by the file's font number, while the record holds the live index found
  // there. The checks below therefore compare with sans and mono, not with 0 and 1.
  const FontIndex sans = FontMapEntryAt(0)->font;
  const FontIndex mono = FontMapEntryAt(1)->font;
  EXPECT_EQ(Name(mono), "Liberation Mono");
  EXPECT_EQ(WordAt(record, 60), 0);
  EXPECT_EQ(WordAt(record, 64), mono);
  EXPECT_EQ(uInt32(WordAt(record, 68)), 0x00123456u);
  EXPECT_EQ(WordAt(record, 72), 0);
  // Run i starts at 72 + 12 * i, with its start first, its font 4 bytes in and its colour 8 bytes
  // in; the header run at 60 has the same layout.
  EXPECT_EQ(WordAt(record, 76), mono);
  EXPECT_EQ(uInt32(WordAt(record, 80)), 0xFFu);
  EXPECT_EQ(WordAt(record, 84), 3);
  EXPECT_EQ(WordAt(record, 88), sans);
  EXPECT_EQ(uInt32(WordAt(record, 92)), 0xFF0000u);
  EXPECT_EQ(TextOf(record), "Hello");
  // Counts are read just before the disposal and compared as differences, so references held
  // elsewhere do not matter.
  const int32 monoHeld = FontEntryAt(mono)->refCount;
  const int32 sansHeld = FontEntryAt(sans)->refCount;
  TDispose(record);
  EXPECT_EQ(FontEntryAt(mono)->refCount, monoHeld - 2) << "the header run and the first run held one each";
  EXPECT_EQ(FontEntryAt(sans)->refCount, sansHeld - 1);
}

TEST_F(TextRecordLoadTest, TheTextComesFromTheCallerOrIsEmpty) {
  Bytes withWord = TextRecBuilder().TextWord(0x51510000).Build();  // a stored text handle word: no text follows
  Open(RsrcBuilder()
           .Add("FTAB", 128, kFonts)
           .Add("TRec", 1, TextRecBuilder().Text("stored").Build())
           .Add("TREC", 2, withWord));
  LStrHandle given = NewText("given");
  TextRecHandle record = nullptr;
  ASSERT_EQ(TLoad(file_, reinterpret_cast<UHandle>(given), 1, &record, false), kErrNone);
  // The handles are compared, not the characters, so a copy would fail. The record owns the text
  // from here on, which is why the test does not dispose it.
  EXPECT_EQ(TGetText(record), given) << "the record takes the caller's text";
  TDispose(record);

  // Number 2 exists only as 'TREC', so the load must go on to that type after finding no 'TRec'
  // with this number.
  ASSERT_EQ(TLoad(file_, nullptr, 2, &record, false), kErrNone) << "the older resource type";
  EXPECT_EQ(TextOf(record), "") << "a stored handle word gives a new empty text";
  TDispose(record);
}

TEST_F(TextRecordLoadTest, TheSelectionIsKeptInsideTheText) {
  const struct {
    // The start is brought into 0..5 first, then the end into start..5. So 4, 2 becomes 4, 4,
    // because the end may not lie before the start, and 7, 8 becomes a caret at 5.
    int32 start, end;
    int32 keptStart, keptEnd;
  } rows[] = {{1, 4, 1, 4}, {1, 9, 1, 5}, {-3, 2, 0, 2}, {4, 2, 4, 4}, {7, 8, 5, 5}, {-2, -1, 0, 0}};
  RsrcBuilder file;
  file.Add("FTAB", 128, kFonts);
  // The resource number is the row index, which lets the loop below find the expected values for
  // each record.
  for (size_t i = 0; i < std::size(rows); ++i)
    file.Add("TRec", int32(i), TextRecBuilder().Selection(rows[i].start, rows[i].end).Text("Hello").Build());
  Open(file);
  for (size_t i = 0; i < std::size(rows); ++i) {
    TextRecHandle record = nullptr;
    ASSERT_EQ(TLoad(file_, nullptr, int32(i), &record, false), kErrNone);
    EXPECT_EQ(WordAt(record, 44), rows[i].keptStart) << rows[i].start << ".." << rows[i].end;
    EXPECT_EQ(WordAt(record, 48), rows[i].keptEnd) << rows[i].start << ".." << rows[i].end;
    TDispose(record);
  }
}

TEST_F(TextRecordLoadTest, FontNumbersOutsideTheTableGiveTheAppFontAndScriptFontsAreReported) {
  const Bytes scripted =
      FontTableBuilder().Version(1).Add({"Liberation Sans", 12}).Add({"Liberation Mono", 10, 0x0200}).Build();
  Open(RsrcBuilder()
           .Add("FTAB", 128, scripted)
           .Add("TRec", 1, TextRecBuilder().HeaderRun(7, 0).Text("ab").Build())
           .Add("TRec", 2, TextRecBuilder().Run(0, 0, 0).Run(1, 1, 0).Text("ab").Build()));
  TextRecHandle record = nullptr;
  // The table has fonts 0 and 1 only, so number 7 is written to the debug output and replaced by
  // the app font at offset 64, the header run's font. The load still succeeds.
  const std::string out = CaptureDebugOutput([&] { ASSERT_EQ(TLoad(file_, nullptr, 1, &record, false), kErrNone); });
  EXPECT_NE(out.find("Error loading text !!!!! 7"), std::string::npos) << out;
  EXPECT_EQ(WordAt(record, 64), gAppFont);
  TDispose(record);

  for (Bool32 check : {0, 1}) {
    // The status is global, so it is cleared on each pass; a bit found afterwards then comes from
    // this load. The same record is loaded both times, and only the check argument decides whether
    // the bit is set.
    gTextStatus = 0;
    ASSERT_EQ(TLoad(file_, nullptr, 2, &record, check), kErrNone);
    EXPECT_EQ(gTextStatus & kTextStatusScriptFont, check ? kTextStatusScriptFont : 0) << check;
    TDispose(record);
  }
}

TEST_F(TextRecordLoadTest, MissingRecordsFontTablesAndMaps) {
  Open(RsrcBuilder().Add("TRec", 1, TextRecBuilder().Text("x").Build()));
  // Open replaces file_, so the number of the first file is kept here before the second is opened.
  const ResRefnum withoutFonts = file_;
  Open(RsrcBuilder().Add("FTAB", 128, kFonts));
  // A value that is not null shows that a failed load clears the caller's variable and does not
  // just leave it alone.
  TextRecHandle record = reinterpret_cast<TextRecHandle>(0x1);
  gTextStatus = 0;
  EXPECT_EQ(TLoad(file_, nullptr, 9, &record, false), kErrNoSuchRes);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(gTextStatus, kTextStatusNoText);

  // The other open file does have a font table, but the record's own file has none, and the load
  // fails without using the other one.
  std::string out =
      CaptureDebugOutput([&] { EXPECT_EQ(TLoad(withoutFonts, nullptr, 1, &record, false), kErrNoSuchRes); });
  EXPECT_NE(out.find("textRec is really old, used to call TRestoreText for these"), std::string::npos) << out;
  EXPECT_EQ(record, nullptr);

  // This file has no record 1 either, yet the result is kErrArg, so the null pointer decides the
  // answer.
  out = CaptureDebugOutput([&] { EXPECT_EQ(TLoad(file_, nullptr, 1, nullptr, false), kErrArg); });
  EXPECT_NE(out.find("TLoad:  passed null Text"), std::string::npos) << out;
  out = CaptureDebugOutput([&] { EXPECT_EQ(TRestoreTextIndices(nullptr, false), kErrArg); });
  EXPECT_NE(out.find("TRestoreTextIndices:  passed null Text"), std::string::npos) << out;
  // Releasing the map makes sure none is there from earlier loads. The refused handle stays the
  // test's and is disposed below.
  TReleaseFontMap();
  UHandle stored = DSNewHClr(76);
  out = CaptureDebugOutput([&] { EXPECT_EQ(TRestoreTextIndices(stored, false), kErrArg); });
  EXPECT_NE(out.find("TRestoreTextIndices:  trying to restore text without gFontMapTable!"), std::string::npos);
  DSDisposeHandle(stored);
}

// Each is refused with 74 and leaves nothing behind; a text the caller
// gave stays the caller's.
TEST_F(TextRecordLoadTest, MalformedRecordsAreRefusedAndLeaveNothing) {
  // The record is taken by value, so each row patches its own copy. The word is written in
  // big-endian order, as the file stores it.
  auto withWord = [](Bytes b, size_t at, uint32_t value) {
    PutBig32(b, at, value);
    return b;
  };
  // Offset 72 means two things in the rows below: the text length in the records without runs, and
  // the start of the first run in the record with two.
  const Bytes x = TextRecBuilder().Text("x").Build();
  const Bytes abc = TextRecBuilder().Text("abc").Build();
  const Bytes runs = TextRecBuilder().Run(0, 0, 0).Run(2, 1, 0).Text("abcd").Build();  // run 1 starts at 72 + 12
  // The large counts are there for the arithmetic. 2^31 runs of 12 bytes come to 0 in 32 bits, and
  // a text length of 2^32 - 1 plus its 4-byte length word comes to 3, so a size check made in 32
  // bits would let both through. With a run count of 1, the 77-byte record is too short for the 84
  // bytes that its header and one run need.
  const struct {
    const char *what;
    Bytes record;
  } rows[] = {
      {"shorter than the header", Bytes(71, 0)},
      {"a run past the end", withWord(x, 56, 1)},
      {"a run count of 2^31", withWord(x, 56, 0x80000000u)},
      {"a run count of -1", withWord(x, 56, 0xFFFFFFFFu)},
      {"text one byte longer than stored", withWord(abc, 72, 4)},
      {"text length of 2^32 - 1", withWord(abc, 72, 0xFFFFFFFFu)},
      {"text length cut", Bytes(abc.begin(), abc.end() - 1)},
      {"runs out of order", withWord(runs, 72, 3)},
      {"two runs at one start", withWord(runs, 84, 0)},
      {"a run at the text's end", withWord(runs, 84, 4)},
      {"a run past the text", withWord(runs, 84, 40)},
      {"a negative run start", withWord(runs, 72, 0xFFFFFFFFu)},
      {"a run over an empty text", TextRecBuilder().Run(0, 0, 0).Build()},
  };
  RsrcBuilder file;
  file.Add("FTAB", 128, kFonts);
  for (size_t i = 0; i < std::size(rows); ++i) file.Add("TRec", int32(i), rows[i].record);
  Open(file);
  // The record in this second file is well formed, so only the 7-byte font table can be the cause
  // of the refusal.
  Open(RsrcBuilder().Add("FTAB", 128, Bytes(7, 0)).Add("TRec", 0, x));
  const ResRefnum badFonts = file_;
  // Opening the second file made it current, so file_ is set back to the file with the rows.
  file_ = files_[0];

  auto loadAll = [&] {
    for (size_t i = 0; i < std::size(rows); ++i) {
      for (bool giveText : {false, true}) {
        // Each row is tried with and without a text from the caller. After a refusal the test
        // disposes that text itself, which is right only if the load neither kept nor freed it.
        LStrHandle given = giveText ? NewText("") : nullptr;
        TextRecHandle record = reinterpret_cast<TextRecHandle>(0x1);
        EXPECT_EQ(TLoad(file_, reinterpret_cast<UHandle>(given), int32(i), &record, false), kErrBadData)
            << rows[i].what;
        EXPECT_EQ(record, nullptr) << rows[i].what;
        if (given) AZDisposeHandle(reinterpret_cast<UHandle>(given));
      }
    }
    TextRecHandle record = reinterpret_cast<TextRecHandle>(0x1);
    EXPECT_EQ(TLoad(badFonts, nullptr, 0, &record, false), kErrBadData) << "a malformed font table";
    EXPECT_EQ(record, nullptr);
  };
  loadAll();  // the resource manager keeps what it read, and the font map is made
  // The list is made before the memory reading, and the second list after the growth check, so
  // neither can count as growth.
  const std::vector<int32> references = References();
  const LiveMemory before = ReadLiveMemory();
  loadAll();
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
  EXPECT_EQ(References(), references) << "no font reference is kept";
}

TEST_F(TextRecordLoadTest, ALoadedRecordOwnsItsTextWhateverTheFileSays) {
  // The stored flags claim the text belongs to another record: a file may
  // say so, but a record read from it always has a text of its own.
  Open(RsrcBuilder().Add("FTAB", 128, kFonts).Add("TRec", 1, TextRecBuilder().Flags(0x8001).Text("mine").Build()));
  auto loadAndDispose = [&] {
    TextRecHandle record = nullptr;
    ASSERT_EQ(TLoad(file_, nullptr, 1, &record, false), kErrNone);
    // Only the 0x8000 bit is dropped; the low bit of the stored 0x8001 is kept.
    EXPECT_EQ(uInt32(WordAt(record, 0)), 0x0001u);
    EXPECT_EQ(TextOf(record), "mine");
    TDispose(record);
  };
  loadAndDispose();
  const LiveMemory before = ReadLiveMemory();
  // A text that TDispose left behind, as for a record that did not own it, would show as growth
  // after this second pass.
  loadAndDispose();
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
}

}  // namespace text_record_load_test
