// Turning runs of a live record into UTF-16, and runs of their own for
// characters in another encoding.
#include "platform/locale/codepage.h"
#include "tests/ui/text/text_style_edit_fixture.h"

namespace text_unicode_runs_test {

// Checks how runs turn from single-byte text into UTF-16, on request, on insertion of marked
// bytes, or as a new run inside an old one. SetUp selects the code page that gives the test bytes
// their characters, then takes the Unicode variant of the plain font, which the converted runs
// must carry. That variant exists only after the base SetUp and is disposed before the base
// TearDown.
class TextUnicodeRunsTest : public TextStyleEditTest {
 protected:
  void SetUp() override {
    TextStyleEditTest::SetUp();
    ASSERT_TRUE(platform::CodePageSelect("CP1252"));
    widePlain_ = TUnicodeVariant(plain_);
  }
  void TearDown() override {
    TDisposeFont(widePlain_);
    TextStyleEditTest::TearDown();
  }
  // Low byte first: U+20AC becomes AC 20. Zero high bytes are kept, since the string grows by
  // single bytes.
  static std::string Wide(const std::u16string &units) {
    std::string bytes;
    for (char16_t unit : units) {  // machine order: little-endian on i386
      bytes.push_back(char(unit & 0xFF));
      bytes.push_back(char(unit >> 8));
    }
    return bytes;
  }
  FontIndex widePlain_ = -1;
};

TEST_F(TextUnicodeRunsTest, ASingleByteRunDoublesAndTheLaterRunsMove) {
  // "a", the euro sign (0x80 in the page), "c": 3 characters, 6 bytes.
  TextRecHandle record = Record(
      "a\x80"
      "cBOLD",
      plain_, {{0, plain_, 5}, {3, bold_, 0}});
  Select(record, 1, 2);
  ASSERT_EQ(TXConvertRunToUnicode(record, 0), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), Wide(u"a\u20ACc") + "BOLD");
  // The first run grows from 3 bytes to 6, so the bold run's start moves from 3 to 6; the colour 5
  // stays and only the font changes.
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, widePlain_, 5}, {6, bold_, 0}}));
  EXPECT_EQ(SelectionOf(record), std::make_pair(1, 2)) << "the selection keeps its offsets";
  // Converting it again changes nothing.
  ASSERT_EQ(TXConvertRunToUnicode(record, 0), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), Wide(u"a\u20ACc") + "BOLD");
  TDispose(record);
}

TEST_F(TextUnicodeRunsTest, WithoutRunsTheWholeTextTurns) {
  TextRecHandle record = Record("h\xE9", plain_);
  ASSERT_EQ(TXConvertRunToUnicode(record, 0), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), Wide(u"h\u00E9"));
  EXPECT_EQ(HeaderOf(record).font, widePlain_);
  TDispose(record);

  // With no bytes to convert, the header's font must still change.
  TextRecHandle empty = Record("", plain_);
  ASSERT_EQ(TXConvertRunToUnicode(empty, 0), kErrNone);
  EXPECT_EQ(textkit::TextOf(empty), "");
  EXPECT_EQ(HeaderOf(empty).font, widePlain_);
  TDispose(empty);
}

TEST_F(TextUnicodeRunsTest, BytesThatAreNoTextOfThePageLeaveTheRun) {
  // 0x81 has no character in Windows-1252.
  TextRecHandle record = Record("a\x81", plain_);
  // The "a" before the bad byte could be converted, but a failure must leave text and font both
  // untouched, not half done.
  EXPECT_EQ(TXConvertRunToUnicode(record, 0), kErrArg);
  EXPECT_EQ(textkit::TextOf(record), "a\x81");
  EXPECT_EQ(HeaderOf(record).font, plain_);
  TDispose(record);
}

// Bytes marked as UTF-16 turn the run they are inserted into to UTF-16
// first; the insertion point follows its character into the new bytes.
TEST_F(TextUnicodeRunsTest, InsertingMarkedUtf16TurnsTheRunFirst) {
  TextRecHandle record = Record("ab", plain_);
  Select(record, 1, 1);
  // FF FE is the little-endian byte order mark; it selects the encoding and does not end up in the
  // text.
  const std::string pasted = "\xFF\xFE" + Wide(u"X");
  ASSERT_EQ(TXInsertBytes(record, reinterpret_cast<const uInt8 *>(pasted.data()), int32(pasted.size()), 1), kErrNone);
  EXPECT_EQ(textkit::TextOf(record), Wide(u"aXb"));
  EXPECT_EQ(HeaderOf(record).font, widePlain_);
  // Offset 1 becomes 2 once "a" takes two bytes, and the two bytes of X move it on to 4.
  EXPECT_EQ(SelectionOf(record), std::make_pair(4, 4));
  TDispose(record);
}

TEST_F(TextUnicodeRunsTest, ACharacterRunSplitsTheRunItLiesIn) {
  const std::vector<int32> before = References({plain_, bold_, widePlain_});
  const struct {
    const char *what;
    int32 offset;
    std::vector<Run> runs;
  } rows[] = {
      {"inside", 2, {{0, plain_, 7}, {2, widePlain_, 7}, {4, plain_, 7}}},
      {"at the start", 0, {{0, widePlain_, 7}, {2, plain_, 7}}},
      {"at the end", 4, {{0, plain_, 7}, {4, widePlain_, 7}}},
  };
  // Each row marks 2 of the 6 bytes. Offset 2 leaves plain text on both sides, so three runs;
  // offsets 0 and 4 touch an end of the text, where no empty run may remain.
  for (const auto &row : rows) {
    TextRecHandle record = Record("abcdef", bold_, {{0, plain_, 7}});
    ASSERT_EQ(TXInsertCharRun(record, row.offset, 2, plain_, 1), kErrNone) << row.what;
    EXPECT_EQ(RunsOf(record), row.runs) << row.what;
    TDispose(record);
  }
  TextRecHandle record = Record("abcdef", plain_);
  // Offset 5 plus 2 bytes gives 7, beyond the 6 bytes of text.
  EXPECT_EQ(TXInsertCharRun(record, 5, 2, plain_, 1), kErrArg) << "past the text";
  TDispose(record);
  // With every record disposed, the counts must match those at the start, so neither the splits
  // nor the refused call may keep a font reference.
  EXPECT_EQ(References({plain_, bold_, widePlain_}), before);
}

}  // namespace text_unicode_runs_test
