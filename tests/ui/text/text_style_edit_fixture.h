// Fixture of the style-run editing tests: three fonts of one face (plain,
// bold, italic), records made with the text kit, and readers of the runs
// and of the fonts' reference counts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/text/text_record_kit.h"
#include "zr/text_style_runs.h"

// Gives style-run tests three fonts and ways to build a record and read its state back as plain
// values. SetUp makes the fonts once the base fixture is ready, and TearDown disposes them before
// the base goes. A test builds a record, may set its selection, runs an edit, compares the runs,
// header and selection read back, and disposes the record itself.
class TextStyleEditTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    plain_ = Font("Liberation Sans", 16);
    bold_ = Font("Liberation Sans", 16, 0, kFontWeightBold);
    italic_ = Font("Liberation Sans", 16, kFontItalic);
  }
  void TearDown() override {
    for (FontIndex font : {plain_, bold_, italic_}) TDisposeFont(font);
    FontTest::TearDown();
  }

  struct Run {
    int32 start;
    FontIndex font;
    DColor colour;
    bool operator==(const Run &) const = default;
  };
  // Copies the runs in table order, so the result stays usable after a later edit changes the
  // table; a run count of zero gives an empty vector.
  static std::vector<Run> RunsOf(TextRecHandle record) {
    std::vector<Run> runs;
    for (int32 i = 0; i < textrec::RunCount(record); ++i) {
      const TextRun &run = textrec::Runs(record)[i];
      runs.push_back({run.start, run.font, run.colour});
    }
    return runs;
  }
  static Run HeaderOf(TextRecHandle record) {
    const TextRun &run = textrec::HeaderRun(record);
    return {run.start, run.font, run.colour};
  }
  static std::pair<int32, int32> SelectionOf(TextRecHandle record) {
    return {textrec::SelStart(record), textrec::SelEnd(record)};
  }
  // Writes both offsets as given, with no check of order or range.
  static void Select(TextRecHandle record, int32 start, int32 end) {
    textrec::SelStart(record) = start;
    textrec::SelEnd(record) = end;
  }
  static TextRecHandle Record(const std::string &text, FontIndex header, const std::vector<textkit::RunSpec> &runs = {},
                              DColor headerColour = 0) {
    TextRecHandle record = textkit::MakeRecord(text, 0, Rect{0, 0, 100, 200}, header, runs);
    textrec::HeaderRun(record).colour = headerColour;
    return record;
  }
  // Counts come back in the order of the fonts given, so lists taken before and after a test
  // compare directly.
  static std::vector<int32> References(const std::vector<FontIndex> &fonts) {
    std::vector<int32> counts;
    for (FontIndex font : fonts) counts.push_back(Entry(font).refCount);
    return counts;
  }

  FontIndex plain_ = -1, bold_ = -1, italic_ = -1;
};
