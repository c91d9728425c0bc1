// Line tops summed a block of lines at a time must agree with the walk
// line by line: the sum of every prefix (the remainder after the last
// whole group included), the blocks passed above a limit for every limit
// across a table (a walk line by line going on from where they stop ends
// where a walk from the first line ends), and the line of every offset of
// a long laid-out text with lines of two heights.
#include <vector>

#include "tests/ui/text/text_layout_fixture.h"
#include "ui/text/layout/text_layout_parts.h"

namespace text_line_tops_test {

// Heights of 21 lines: two whole blocks of 8 and a remainder, with empty
// lines and tall ones. The second block ends with a negative height (a
// table no layout makes), so that the block as a whole ends above a line
// inside it: passing it would pass a line that ends below the limit.
const int16 kHeights[] = {10, 10, 0, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 40, -30, 40, 10, 0, 10, 10};
constexpr int32 kCount = int32(sizeof kHeights / sizeof kHeights[0]);

std::vector<LineEntry> Table(int32 count) {
  std::vector<LineEntry> lines;
  for (int32 i = 0; i < count; ++i) lines.push_back(LineEntry{i * 5, 8, kHeights[i], 0, 0});
  return lines;
}

// The walk line by line that the block passing stands in for: the first
// line that ends below limit, from a first top of *top.
int32 WalkLinesAbove(const LineEntry *lines, int32 count, int32 limit, int32 *top) {
  int32 i = 0;
  while (i < count && *top + lines[i].height <= limit) *top += lines[i++].height;
  return i;
}

TEST(TextLineTopsTest, HeightOfEveryPrefixIsTheSumLineByLine) {
  const std::vector<LineEntry> lines = Table(kCount);
  int32 sum = 0;
  for (int32 count = 0; count <= kCount; ++count) {
    EXPECT_EQ(textlayout::HeightOfLines(lines.data(), count), sum) << count << " lines";
    if (count < kCount) sum += kHeights[count];
  }
}

TEST(TextLineTopsTest, BlocksPassedAboveALimitAreWhatTheWalkPasses) {
  constexpr int32 kFirstTop = -37;
  for (int32 count = 0; count <= kCount; ++count) {
    const std::vector<LineEntry> lines = Table(count);
    for (int32 limit = kFirstTop - 2; limit <= kFirstTop + 260; ++limit) {
      int32 blockTop = kFirstTop, walkTop = kFirstTop;
      const int32 passed = textlayout::PassBlocksAbove(lines.data(), count, limit, &blockTop);
      const int32 walked = WalkLinesAbove(lines.data(), count, limit, &walkTop);
      SCOPED_TRACE(testing::Message() << count << " lines, limit " << limit);
      EXPECT_EQ(passed % 8, 0);
      EXPECT_LE(passed, walked);
      EXPECT_EQ(blockTop, kFirstTop + textlayout::HeightOfLines(lines.data(), passed));
      // The walk goes on from where the blocks stop and ends as it would.
      const int32 rest = WalkLinesAbove(lines.data() + passed, count - passed, limit, &blockTop);
      EXPECT_EQ(passed + rest, walked);
      EXPECT_EQ(blockTop, walkTop);
      // Whole blocks stop short only at the block with a negative height.
      if (walked - passed >= 8) {
        EXPECT_EQ(passed, 8);
      }
    }
  }
}

class TextLineOfOffsetTest : public TextLayoutTest {};

// Forty wrapped lines, every fifth in the taller mono font's run: the
// line of each offset and its top are the last line starting at or before
// it and the heights above it, one line before at a soft break unless the
// offset is asked at the line's start.
TEST_F(TextLineOfOffsetTest, EveryOffsetOfALongTextFindsTheLineTheWalkFinds) {
  std::string text;
  std::vector<textkit::RunSpec> runs;
  for (int32 i = 0; i < 40; ++i) {
    if (i % 5 == 0) runs.push_back({int32(text.size()), mono_, 0});
    if (i % 5 == 1) runs.push_back({int32(text.size()), sans_, 0});
    text += i % 3 == 0 ? "word\n" : "wrap wrap ";
  }
  TextRecHandle record = LaidOut(text, kTextKindWordWrap, ViewForWidth(60), sans_, runs);
  const std::vector<LineEntry> lines = textkit::LinesOf(record);
  ASSERT_GT(lines.size(), 30u);
  const int32 destTop = textrec::DestRect(record).top;
  for (int32 offset = 0; offset <= int32(text.size()); ++offset) {
    for (const bool atLineStart : {false, true}) {
      int32 line = 0, top = destTop;
      while (line + 1 < int32(lines.size()) && lines[size_t(line) + 1].start <= offset)
        top += lines[size_t(line++)].height;
      const bool softBreak = line > 0 && offset == lines[size_t(line)].start && text[size_t(offset) - 1] != '\n';
      if (softBreak && !atLineStart) top -= lines[size_t(--line)].height;
      int32 foundTop = 0;
      EXPECT_EQ(textlayout::LineOfOffset(record, offset, atLineStart, &foundTop), line)
          << "offset " << offset << (atLineStart ? " at a line start" : "");
      EXPECT_EQ(foundTop, top) << "offset " << offset;
    }
  }
}

}  // namespace text_line_tops_test
