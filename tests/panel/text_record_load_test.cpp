// Stored text records load into live records: the header in machine
// order, the layout state and line table cleared, the text taken from the
// caller or from the bytes after the style runs; records too short for
// their header, runs or text are refused with nothing left behind.
#include <string>

#include "tests/panel/panel_load_fixture.h"
#include "tests/support/live_memory.h"
#include "zr/text_record.h"

namespace {
using namespace paneltest;

using TextRecordLoadTest = PanelLoadTest;

std::string TextRecordLoadTextOf(TextRecHandle record) {
  LStrHandle text = TGetText(record);
  return std::string(reinterpret_cast<const char *>((**text).str), size_t((**text).cnt));
}
int32 WordAt(TextRecHandle record, int32 at) { return *reinterpret_cast<const int32 *>(*record + at); }
int16 HalfAt(TextRecHandle record, int32 at) { return *reinterpret_cast<const int16 *>(*record + at); }

TEST_F(TextRecordLoadTest, HeaderAndRunsComeInMachineOrderWithTheTextAfterTheRuns) {
  // Written by hand: one style run, view rect top 3 / left -2, selection
  // 1..4, a stale line-table word, then "Hi".
  const Bytes stored = {
      0x00, 0x00, 0x10, 0x41, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00,  // flags, mode, text word 0
      0x00, 0x03, 0xFF, 0xFE, 0x00, 0x10, 0x00, 0x20,                          // view rect (i16)
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03,  // dest rect (i32)
      0x00, 0x00, 0x00, 0x04, 0x0B, 0xAD, 0xF0, 0x0D, 0x00, 0xFF, 0x00, 0x00,  //   .., line table, background
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x07, 0x00, 0x08,  // selection, reserved
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,  // run count 1, header run
      0x00, 0x12, 0x34, 0x56,                                                  //   its colour
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0xFF,  // style run {1, font 6, colour}
      0x00, 0x00, 0x00, 0x02, 'H',  'i',                                       // the text
  };
  GiveFile(RsrcBuilder().Add("TRec", 7, stored));
  TextRecHandle record = nullptr;
  ASSERT_EQ(TLoad(file(), nullptr, 7, &record, false), kErrNone);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(DSGetHandleSize(record), 72 + 12) << "cut after the runs";
  EXPECT_EQ(uInt32(WordAt(record, 0)), 0x0001u) << "0x1040 cleared";
  EXPECT_EQ(WordAt(record, 4), 0x20);
  EXPECT_EQ(HalfAt(record, 12), 3);
  EXPECT_EQ(HalfAt(record, 14), -2);
  EXPECT_EQ(WordAt(record, 32), 4);
  EXPECT_EQ(WordAt(record, 36), 0) << "the stale line table is never followed";
  EXPECT_EQ(WordAt(record, 44), 1);
  EXPECT_EQ(WordAt(record, 48), 4);
  EXPECT_EQ(HalfAt(record, 52), 7);
  EXPECT_EQ(WordAt(record, 56), 1);
  EXPECT_EQ(WordAt(record, 64), 5);
  EXPECT_EQ(WordAt(record, 76), 6);
  EXPECT_EQ(TextRecordLoadTextOf(record), "Hi");
  TDispose(record);
}

TEST_F(TextRecordLoadTest, TheTextComesFromTheCallerOrIsEmpty) {
  Bytes withWord = StoredTextRec("ignored");
  PutBig32(withWord, 8, 0x51510000);  // a stored text handle word: no text follows
  GiveFile(RsrcBuilder().Add("TRec", 1, StoredTextRec("stored")).Add("TREC", 2, withWord));

  auto given = reinterpret_cast<LStrHandle>(AZNewHClr(4 + 5));
  ASSERT_NE(given, nullptr);
  (**given).cnt = 5;
  memcpy((**given).str, "given", 5);
  TextRecHandle record = nullptr;
  ASSERT_EQ(TLoad(file(), reinterpret_cast<UHandle>(given), 1, &record, false), kErrNone);
  EXPECT_EQ(TGetText(record), given) << "the record takes the caller's text";
  TDispose(record);

  ASSERT_EQ(TLoad(file(), nullptr, 2, &record, false), kErrNone) << "the older resource type";
  EXPECT_EQ(TextRecordLoadTextOf(record), "") << "a stored handle word gives a new empty text";
  TDispose(record);
}

TEST_F(TextRecordLoadTest, DamagedRecordsAreRefusedAndLeaveNothing) {
  Bytes tooManyRuns = StoredTextRec("x");
  PutBig32(tooManyRuns, 56, 1);  // 1 run of 12 bytes, but only 5 bytes follow
  Bytes longText = StoredTextRec("abc");
  PutBig32(longText, 72, 4);  // one byte more than stored
  Bytes hugeRuns = StoredTextRec("x");
  PutBig32(hugeRuns, 56, 0x80000000u);
  GiveFile(RsrcBuilder()
               .Add("TRec", 1, Bytes(71, 0))
               .Add("TRec", 2, tooManyRuns)
               .Add("TRec", 3, longText)
               .Add("TRec", 4, hugeRuns));
  auto loadAll = [&] {
    for (int32 id : {1, 2, 3, 4}) {
      SCOPED_TRACE(id);
      TextRecHandle record = reinterpret_cast<TextRecHandle>(0x1);
      EXPECT_EQ(TLoad(file(), nullptr, id, &record, false), kErrBadData);
      EXPECT_EQ(record, nullptr);
    }
  };
  loadAll();  // the resource manager keeps what it read
  const LiveMemory before = ReadLiveMemory();
  loadAll();
  const LiveMemory after = ReadLiveMemory();
  EXPECT_EQ(LiveMemoryGrowth(before, after), "");
  TextRecHandle record = reinterpret_cast<TextRecHandle>(0x1);
  EXPECT_EQ(TLoad(file(), nullptr, 9, &record, false), kErrNoSuchRes) << "no such record";
  EXPECT_EQ(record, nullptr);
}

TEST_F(TextRecordLoadTest, ALoadedRecordOwnsItsTextWhateverTheFileSays) {
  // The stored flags claim the text belongs to another record: a file may
  // say so, but a record read from it always has a text of its own.
  Bytes shared = StoredTextRec("mine");
  PutBig32(shared, 0, 0x8001);
  GiveFile(RsrcBuilder().Add("TRec", 1, shared));
  auto loadAndDispose = [&] {
    TextRecHandle record = nullptr;
    ASSERT_EQ(TLoad(file(), nullptr, 1, &record, false), kErrNone);
    EXPECT_EQ(uInt32(WordAt(record, 0)), 0x0001u);
    EXPECT_EQ(TextRecordLoadTextOf(record), "mine");
    TDispose(record);
  };
  loadAndDispose();
  const LiveMemory before = ReadLiveMemory();
  loadAndDispose();
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
}

}  // namespace
