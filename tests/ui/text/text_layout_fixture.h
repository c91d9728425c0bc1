// Fixture of the line-layout tests: a proportional and a fixed-pitch font,
// records made with the text kit and laid out, and widths found through
// TTextSize of the pieces (a route of its own, not the layout's).
#pragma once

#include <string>
#include <vector>

#include "tests/ui/text/text_record_kit.h"
#include "zr/text_layout.h"
#include "zr/text_style_runs.h"

class TextLayoutTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    sans_ = Font("Liberation Sans", 16);
    mono_ = Font("Liberation Mono", 15);
  }
  void TearDown() override {
    for (TextRecHandle record : records_) TDispose(record);
    for (FontIndex font : {sans_, mono_}) TDisposeFont(font);
    FontTest::TearDown();
  }

  // A record laid out for the first time; disposed by the fixture.
  TextRecHandle LaidOut(const std::string &text, uInt32 mode, Rect view, FontIndex font,
                        const std::vector<textkit::RunSpec> &runs = {}) {
    TextRecHandle record = textkit::MakeRecord(text, mode, view, font, runs);
    records_.push_back(record);
    TXSetViewRect(record, &view);
    TXEnsureLayout(record);
    return record;
  }
  static std::vector<int32> Starts(TextRecHandle record) {
    std::vector<int32> starts;
    for (const LineEntry &line : textkit::LinesOf(record)) starts.push_back(line.start);
    return starts;
  }
  // The lines' texts, cut at the line starts.
  static std::vector<std::string> LineTexts(TextRecHandle record) {
    const std::string text = textkit::TextOf(record);
    const std::vector<int32> starts = Starts(record);
    std::vector<std::string> lines;
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t end = i + 1 < starts.size() ? size_t(starts[i + 1]) : text.size();
      lines.push_back(text.substr(size_t(starts[i]), end - size_t(starts[i])));
    }
    return lines;
  }
  static int32 Height(FontIndex font) {
    TextSize size{};
    TTextSize(reinterpret_cast<const uInt8 *>(" "), 1, font, &size);
    return size.height;
  }
  static int32 Ascent(FontIndex font) { return Entry(font).ascent; }
  // A view rect whose dest width (view width less the one pixel the dest
  // starts inside it) is width.
  static Rect ViewForWidth(int32 width, int16 height = 400) {
    return Rect{10, 20, int16(10 + height), int16(21 + width)};
  }

  FontIndex sans_ = -1;
  FontIndex mono_ = -1;
  std::vector<TextRecHandle> records_;
};
