// Fixture of the text drawing tests: a window port of the shape tests with
// the pinned fonts and the font manager, "ZrTest" (capitals five pixels
// wide on advances of 6, seven rows above the baseline of a 10-pixel cell
// with ascent 8) and "ZrTestTall" (ascent 12), and records made with the
// text kit. Pictures are device pixels from the port's top-left.
#pragma once

#include <string>
#include <vector>

#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/test_fonts.h"
#include "tests/ui/text/text_record_kit.h"
#include "zr/fonts.h"
#include "zr/text_draw.h"
#include "zr/text_layout.h"

namespace text_draw_fixture {

constexpr uint32_t kGreen = 0x00FF00;
// White paper, black ink, green around what is drawn.
const text_picture::Legend kInk{{'.', 0xFFFFFF}, {'#', 0x000000}, {'g', kGreen}};

class TextDrawTest : public screen_shapes_fixture::ScreenShapesTest {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ScreenShapesTest::SetUp();
    ASSERT_EQ(TXInitFonts(), kErrNone);
    OpenPort();
    font_ = NewFont("ZrTest", 10);
    tall_ = NewFont("ZrTestTall", 14);
  }
  void TearDown() override {
    for (TextRecHandle record : records_) TDispose(record);
    for (FontIndex font : {font_, tall_}) TDisposeFont(font);
    TXFinishFonts();
    ScreenShapesTest::TearDown();
  }

  static FontIndex NewFont(const std::string &face, int32 size) {
    const std::string name = std::string(1, char(face.size())) + face;
    return TNewFont(reinterpret_cast<ConstPStr>(name.data()), size, 0, 0);
  }
  static const uInt8 *Bytes(const std::string &text) { return reinterpret_cast<const uInt8 *>(text.data()); }
  // The engine rect over device pixels [left, right) x [top, bottom).
  static Rect Device(int16 left, int16 top, int16 right, int16 bottom) {
    return Engine(Rect{top, left, bottom, right});
  }

  // A record of the text in the view, with runs; disposed by the fixture.
  TextRecHandle Record(const std::string &text, uInt32 mode, const Rect &view, DColor background,
                       const std::vector<textkit::RunSpec> &runs = {}) {
    TextRecHandle record = textkit::MakeRecord(text, mode, view, font_, runs);
    textrec::Background(record) = background;
    records_.push_back(record);
    TXSetViewRect(record, &view);
    return record;
  }

  FontIndex font_ = -1;
  FontIndex tall_ = -1;
  std::vector<TextRecHandle> records_;
};

}  // namespace text_draw_fixture
