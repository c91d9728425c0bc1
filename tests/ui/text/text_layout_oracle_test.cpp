// Incremental layout against layout from scratch: seeded random edits
// (insertions and deletions anywhere, at line ends and blanks among them)
// in word- and character-wrapped texts, in proportional and fixed-pitch
// fonts, with and without style runs. After every batch of edits the
// record laid out incrementally must equal a fresh record of the same
// text laid out whole, line by line and in its dest rect, and the style
// runs must keep their invariants.
#include <random>

#include "tests/ui/text/text_layout_fixture.h"

namespace text_layout_oracle_test {

class TextLayoutOracleTest : public TextLayoutTest {
 protected:
  void SetUp() override {
    TextLayoutTest::SetUp();
    small_ = Font("Liberation Sans", 10);
    fonts_ = {Font("Liberation Sans", 14), Font("Liberation Sans", 14, 0, kFontWeightBold),
              Font("Liberation Serif", 17), Font("DejaVu Sans", 12), Font("Liberation Mono", 15, kFontItalic)};
  }
  void TearDown() override {
    TDisposeFont(small_);
    for (FontIndex font : fonts_) TDisposeFont(font);
    TextLayoutTest::TearDown();
  }

  struct Config {
    const char *name;
    uInt32 mode;
    bool styled;  // several runs over a small typing font
    bool fixedPitch;
  };

  std::string RandomPiece(std::mt19937 &random, int32 maxLength) {
    static const char *const kPieces[] = {"a",  "b",  "c",  "d",    "e",    "f",  " ",  " ", "-", "/",
                                          "\t", "\r", "\n", "\r\n", "\n\r", "ab", "cd", " ", "e"};
    std::string piece;
    const int32 count = 1 + int32(random() % uInt32(maxLength));
    while (int32(piece.size()) < count) piece += kPieces[random() % std::size(kPieces)];
    return piece;
  }

  // Where to edit: anywhere, or snapped to a line's start or end or to a blank.
  int32 RandomOffset(std::mt19937 &random, TextRecHandle record, int32 limit) {
    const std::string text = textkit::TextOf(record);
    int32 at = int32(random() % uInt32(limit + 1));
    switch (random() % 4) {
      case 0: {
        const std::vector<int32> starts = Starts(record);
        at = std::min(starts[random() % starts.size()], limit);
        break;
      }
      case 1: {
        const size_t blank = text.find_first_of(" \t\r\n", size_t(at));
        if (blank != std::string::npos) at = std::min(int32(blank), limit);
        break;
      }
      default: break;
    }
    return at;
  }

  void ExpectRunInvariants(TextRecHandle record, const std::string &where) {
    const int32 count = textrec::RunCount(record), length = textrec::TextLength(record);
    if (length == 0) {
      EXPECT_EQ(count, 0) << where;
    }
    for (int32 i = 0; i < count; ++i) {
      const TextRun &run = textrec::Runs(record)[i];
      EXPECT_LT(run.start, length) << where << " run " << i;
      if (i == 0) {
        EXPECT_EQ(run.start, 0) << where;
        continue;
      }
      const TextRun &before = textrec::Runs(record)[i - 1];
      EXPECT_GT(run.start, before.start) << where << " run " << i;
      EXPECT_FALSE(TFontCompare(run.font, before.font, 397) == 0 && run.colour == before.colour)
          << where << " run " << i << " repeats run " << i - 1;
    }
  }

  void ExpectSameAsFromScratch(TextRecHandle record, const std::string &where) {
    std::vector<textkit::RunSpec> runs;
    for (int32 i = 0; i < textrec::RunCount(record); ++i) {
      const TextRun &run = textrec::Runs(record)[i];
      runs.push_back({run.start, run.font, run.colour});
    }
    const Rect view = textrec::ViewRect(record);
    TextRecHandle fresh = textkit::MakeRecord(textkit::TextOf(record), textrec::Mode(record), view,
                                              textrec::HeaderRun(record).font, runs);
    textrec::SelStart(fresh) = textrec::SelStart(record);
    textrec::SelEnd(fresh) = textrec::SelEnd(record);
    TXSetViewRect(fresh, &view);
    TXEnsureLayout(fresh);
    const std::vector<LineEntry> got = textkit::LinesOf(record), want = textkit::LinesOf(fresh);
    EXPECT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      const LineEntry &a = got[i], &b = want[i];
      EXPECT_TRUE(a.start == b.start && a.ascent == b.ascent && a.height == b.height && a.width == b.width &&
                  a.widthWithoutBlanks == b.widthWithoutBlanks)
          << where << " line " << i << ": start " << a.start << "/" << b.start << " ascent " << a.ascent << "/"
          << b.ascent << " height " << a.height << "/" << b.height << " width " << a.width << "/" << b.width
          << " without blanks " << a.widthWithoutBlanks << "/" << b.widthWithoutBlanks;
      if (HasFailure()) break;
    }
    const LRect d1 = textrec::DestRect(record), d2 = textrec::DestRect(fresh);
    EXPECT_TRUE(LEqualRect(&d1, &d2)) << where << " dest " << d1.top << "," << d1.left << "," << d1.bottom << ","
                                      << d1.right << " from scratch " << d2.top << "," << d2.left << "," << d2.bottom
                                      << "," << d2.right;
    TDispose(fresh);
  }

  void RunEdits(const Config &config, uInt32 seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < 400) text += RandomPiece(random, 6) + (random() % 3 ? " " : "");
    // The text keeps a last character that no edit touches, so that the
    // last line never depends on where the selection was when it was laid
    // out (the typing style's font then counts on the empty line at the end).
    text += ".";
    const FontIndex header = config.styled ? small_ : config.fixedPitch ? mono_ : sans_;
    std::vector<textkit::RunSpec> runs;
    if (config.styled)
      for (int32 start = 0; start < int32(text.size()) - 1; start += 10 + int32(random() % 40))
        runs.push_back({start, fonts_[random() % fonts_.size()], uInt32(random() % 2)});
    const int32 width = 60 + int32(random() % 140);
    const Rect view = ViewForWidth(width, 2000);
    TextRecHandle record = LaidOut(text, config.mode, view, header, runs);
    TXNormalizeRuns(record);
    TXMarkChanged(record, -1, 0, 0);
    TXEnsureLayout(record);
    for (int32 step = 0; step < 150; ++step) {
      const int32 edits = random() % 4 == 0 ? 2 + int32(random() % 2) : 1;
      for (int32 e = 0; e < edits; ++e) {
        const int32 last = textrec::TextLength(record) - 1;  // the final character stays
        if (random() % 5 < 3 || last < 2) {
          const int32 at = RandomOffset(random, record, last);
          const std::string piece = random() % 3 ? RandomPiece(random, 1) : RandomPiece(random, 6);
          textrec::SelStart(record) = textrec::SelEnd(record) = at;
          ASSERT_EQ(
              TXInsertBytes(record, reinterpret_cast<const uInt8 *>(piece.data()), int32(piece.size()), random() % 2),
              kErrNone);
        } else {
          const int32 at = RandomOffset(random, record, last - 1);
          textrec::SelStart(record) = at;
          textrec::SelEnd(record) = std::min(last, at + 1 + int32(random() % 12));
          TXDeleteSelection(record);
        }
      }
      TXEnsureLayout(record);
      const std::string where =
          std::string(config.name) + " seed " + std::to_string(seed) + " step " + std::to_string(step);
      ExpectRunInvariants(record, where);
      ExpectSameAsFromScratch(record, where);
      if (HasFailure()) return;
    }
  }

  FontIndex small_ = -1;
  std::vector<FontIndex> fonts_;
};

TEST_F(TextLayoutOracleTest, IncrementalLayoutEqualsLayoutFromScratch) {
  // The typing style's font must be the smallest, so that counting it
  // (the line holds the selection) changes no line's height.
  for (FontIndex font : fonts_) {
    ASSERT_LE(Entry(small_).ascent, Entry(font).ascent);
    ASSERT_LE(Entry(small_).descent + Entry(small_).leading, Entry(font).descent + Entry(font).leading);
  }
  const Config configs[] = {
      {"proportional word wrap", kTextKindWordWrap, false, false},
      {"proportional character wrap", kTextKindCharWrap, false, false},
      {"right-justified word wrap", uInt32(kTextKindWordWrap) | kTextModeJustifyRight, false, false},
      {"fixed-pitch word wrap", kTextKindWordWrap, false, true},
      {"fixed-pitch character wrap", kTextKindCharWrap, false, true},
      {"styled word wrap", kTextKindWordWrap, true, false},
      {"styled character wrap", kTextKindCharWrap, true, false},
  };
  for (const Config &config : configs)
    for (uInt32 seed : {1u, 2u}) {
      RunEdits(config, seed);
      if (HasFailure()) return;
    }
}

}  // namespace text_layout_oracle_test
