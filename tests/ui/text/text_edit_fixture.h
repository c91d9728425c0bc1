// Fixture of the text editing tests: the text drawing fixture's window
// port and fonts ("ZrTest": A, B and W six pixels apart, i and l two,
// the space four, lines of 10 pixels with ascent 8; "ZrTestTall": l two
// pixels wide on lines of 14 with ascent 12), with the text manager
// started for the caret, records laid out in a device rect, and points
// given in device pixels of the port.
#pragma once

#include <string>
#include <vector>

#include "tests/ui/text/text_draw_fixture.h"
#include "zr/occurrences.h"
#include "zr/text_edit.h"

namespace text_edit_fixture {

constexpr uInt32 kEditable = 0x400;  // edit level with a blinking caret

class TextEditTest : public text_draw_fixture::TextDrawTest {
 protected:
  // As the drawing fixture, with the text manager (which starts the font
  // manager) in place of the font manager alone.
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ScreenShapesTest::SetUp();
    ASSERT_EQ(OccurInit(), kErrNone);  // the caret's blink occurrence
    ASSERT_EQ(TInitTextManager(), kErrNone);
    OpenPort();
    font_ = NewFont("ZrTest", 10);
    tall_ = NewFont("ZrTestTall", 14);
  }
  void TearDown() override {
    for (TextRecHandle record : records_) {
      if (textrec::Flags(record) & kTextRecActive) TDeactivate(record, 0);
      TDispose(record);
    }
    records_.clear();
    for (FontIndex font : {font_, tall_}) TDisposeFont(font);
    TTermTextManager();
    ScreenShapesTest::TearDown();
  }

  // A laid-out record over the device rect, white behind black text.
  TextRecHandle LaidOut(const std::string &text, uInt32 mode, int16 width, int16 height,
                        const std::vector<textkit::RunSpec> &runs = {}) {
    TextRecHandle record = Record(text, mode, Device(0, 0, width, height), 0xFFFFFF, runs);
    TXEnsureLayout(record);
    EXPECT_NE(textrec::LineTable(record), nullptr);
    return record;
  }
  // The packed engine point of the device pixel (x, y).
  static int32 At(int x, int y) {
    const Rect r = Device(int16(x), int16(y), int16(x + 1), int16(y + 1));
    return PackedPoint(Point{r.top, r.left});
  }
  static int32 HiddenAbove(TextRecHandle record) {
    return textrec::ViewRect(record).top - textrec::DestRect(record).top;
  }
  static int32 HiddenLeft(TextRecHandle record) {
    return textrec::ViewRect(record).left - textrec::DestRect(record).left;
  }
  static std::pair<int32, int32> Selection(TextRecHandle record) {
    return {textrec::SelStart(record), textrec::SelEnd(record)};
  }
  // A mouse event of the kind at the device pixel with the modifiers.
  static WEventRec Mouse(int32 kind, int x, int y, int32 modifiers = 0) {
    WEventRec event{};
    event.kind = kind;
    const int32 point = At(x, y);
    event.SetI16(16, PointOfPacked(point).v);
    event.SetI16(18, PointOfPacked(point).h);
    event.SetI32(24, modifiers);
    return event;
  }
};

}  // namespace text_edit_fixture
