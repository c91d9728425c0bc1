// Inserting and deleting at the selection of a live record: the bytes,
// the caret, the runs and the font references.
#include <climits>

#include "manager/memory/memory_fault.h"
#include "tests/support/fault_sweep.h"
#include "tests/ui/text/text_style_edit_fixture.h"

namespace text_insert_delete_test {

const uInt8 *B(const std::string &text) { return reinterpret_cast<const uInt8 *>(text.data()); }

TEST_F(TextStyleEditTest, DeletingMovesTheRunsAfterTheSelectionBack) {
  // "aaaBBBcc" (plain, bold, italic); deleting [2, 5) leaves "aaBcc": the
  // bold run keeps one byte from offset 2, the italic one follows at 3.
  TextRecHandle record = Record("aaaBBBcc", plain_, {{0, plain_, 0}, {3, bold_, 0}, {6, italic_, 0}});
  Select(record, 2, 5);
  TXDeleteSelection(record);
  EXPECT_EQ(textkit::TextOf(record), "aaBcc");
  EXPECT_EQ(SelectionOf(record), std::make_pair(2, 2));
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {2, bold_, 0}, {3, italic_, 0}}));
  EXPECT_EQ(AZGetHandleSize(reinterpret_cast<UHandle>(textrec::Text(record))), 4 + 5) << "the text is shrunk";
  TDispose(record);
}

TEST_F(TextStyleEditTest, DeletingARunsBytesRemovesTheRun) {
  TextRecHandle record = Record("aaaBBBcc", plain_, {{0, plain_, 0}, {3, bold_, 0}, {6, italic_, 0}});
  Select(record, 3, 6);
  TXDeleteSelection(record);
  EXPECT_EQ(textkit::TextOf(record), "aaacc");
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {3, italic_, 0}}));
  TDispose(record);
}

TEST_F(TextStyleEditTest, DeletingTheWholeTextRemovesAllRuns) {
  const std::vector<int32> before = References({plain_, bold_});
  TextRecHandle record = Record("plainBOLD", bold_, {{0, plain_, 0}, {5, bold_, 7}});
  Select(record, -3, 100);  // clamped to the text
  TXDeleteSelection(record);
  EXPECT_EQ(textkit::TextOf(record), "");
  EXPECT_TRUE(RunsOf(record).empty());
  EXPECT_EQ(SelectionOf(record), std::make_pair(0, 0));
  EXPECT_EQ(DSGetHandleSize(record), kTextRecRunsAt);
  TDispose(record);
  EXPECT_EQ(References({plain_, bold_}), before);
}

TEST_F(TextStyleEditTest, InsertingReplacesTheSelectionAndLeavesACaretAfter) {
  TextRecHandle record = Record("hello world", plain_);
  Select(record, 0, 5);
  ASSERT_EQ(TXInsertBytes(record, B("bye"), 3, 1), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), "bye world");
  EXPECT_EQ(SelectionOf(record), std::make_pair(3, 3));
  EXPECT_TRUE(RunsOf(record).empty());
  TDispose(record);
}

// Typing at the boundary of a plain and a bold run joins the following
// run only when it is in the typing style, else the run before.
TEST_F(TextStyleEditTest, TypingAtARunBoundaryJoinsTheRunInTheTypingStyle) {
  const struct {
    const char *what;
    FontIndex typing;
    int32 boldStart;
  } rows[] = {{"bold typing style extends the bold run", bold_, 5},
              {"plain typing style extends the plain run", plain_, 6}};
  for (const auto &row : rows) {
    TextRecHandle record = Record("plainBOLD", row.typing, {{0, plain_, 0}, {5, bold_, 0}});
    Select(record, 5, 5);
    ASSERT_EQ(TXInsertBytes(record, B("x"), 1, 1), kErrNone) << row.what;
    EXPECT_EQ(textkit::TextOf(record), "plainxBOLD") << row.what;
    EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {row.boldStart, bold_, 0}})) << row.what;
    TDispose(record);
  }
}

TEST_F(TextStyleEditTest, TypingInAnotherStyleMakesARunOfItsOwn) {
  const std::vector<int32> before = References({plain_, bold_, italic_});
  TextRecHandle record = Record("plainBOLD", italic_, {{0, plain_, 0}, {5, bold_, 0}}, 0x00FF00);
  Select(record, 2, 2);
  ASSERT_EQ(TXInsertBytes(record, B("ii"), 2, 1), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), "pliiainBOLD");
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {2, italic_, 0x00FF00}, {4, plain_, 0}, {7, bold_, 0}}));
  EXPECT_EQ(SelectionOf(record), std::make_pair(4, 4));
  // Without the typing style the bytes take the style of their run.
  ASSERT_EQ(TXInsertBytes(record, B("q"), 1, 0), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), "pliiqainBOLD");
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {2, italic_, 0x00FF00}, {5, plain_, 0}, {8, bold_, 0}}));
  TDispose(record);
  EXPECT_EQ(References({plain_, bold_, italic_}), before);
}

TEST_F(TextStyleEditTest, TheGrowSpareFlagLeavesRoomAfterTheText) {
  TextRecHandle record = Record("ab", plain_);
  textrec::Flags(record) |= kTextRecGrowSpare;
  ASSERT_EQ(TXInsertBytes(record, B("cd"), 2, 1), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), "abcd");
  EXPECT_EQ(AZGetHandleSize(reinterpret_cast<UHandle>(textrec::Text(record))), 4 + 4 + 4096);
  ASSERT_EQ(TXInsertBytes(record, B("e"), 1, 1), kErrNone);  // fits the room: no resize
  EXPECT_EQ(AZGetHandleSize(reinterpret_cast<UHandle>(textrec::Text(record))), 4 + 4 + 4096);
  TDispose(record);
}

// An insertion whose memory cannot be had leaves the text and the
// selection as they were: the room is had before the selection goes.
TEST_F(TextStyleEditTest, AnInsertionWithoutMemoryChangesNothing) {
  const std::string text = "plain text BOLD TEXT";
  const std::string inserted(64, 'x');
  const std::string expected = "plain " + inserted + "OLD TEXT";
  const int faults = SweepAllocationFaults("TXInsertBytes", [&](FaultRun &run) {
    TextRecHandle record = Record(text, italic_, {{0, plain_, 0}, {11, bold_, 0}});
    Select(record, 6, 12);
    const MgErr err = run([&] { return TXInsertBytes(record, B(inserted), int32(inserted.size()), 1); });
    if (err != kErrNone) {
      EXPECT_EQ(err, kErrMemFull);
      EXPECT_EQ(textkit::TextOf(record), text);
      EXPECT_EQ(SelectionOf(record), std::make_pair(6, 12));
      EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {11, bold_, 0}}));
    } else {
      EXPECT_EQ(textkit::TextOf(record), expected);
      EXPECT_EQ(SelectionOf(record), std::make_pair(70, 70));
      EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {6, italic_, 0}, {70, bold_, 0}}));
    }
    TDispose(record);
  });
  EXPECT_GE(faults, 2) << "the text's room and the runs' room are both asked for";

  // An insertion larger than memory can ever hold is refused up front.
  TextRecHandle record = Record(text, plain_);
  Select(record, 0, 5);
  EXPECT_EQ(TXInsertBytes(record, B(inserted), INT32_MAX - 8, 1), kErrMemFull);
  EXPECT_EQ(textkit::TextOf(record), text);
  EXPECT_EQ(SelectionOf(record), std::make_pair(0, 5));
  TDispose(record);
}

TEST_F(TextStyleEditTest, BadInsertionsAreRefused) {
  TextRecHandle record = Record("abc", plain_);
  EXPECT_EQ(TXInsertBytes(record, B("x"), -1, 1), kErrArg);
  EXPECT_EQ(TXInsertBytes(record, nullptr, 2, 1), kErrArg);
  EXPECT_EQ(textkit::TextOf(record), "abc");
  TDispose(record);
}

}  // namespace text_insert_delete_test
