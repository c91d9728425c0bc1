// The Draw of the container-like controls: a Type Definition gives its
// defined control (part 8010) the caller's data and its range-state part
// (20) the range state, a MeasurementData gives only its content (part
// 8006) the data, an OleVariant draws every part without data in the
// normal state; the first two pass the caller's state on. A Type
// Definition marked so (flag 0x2 or 0x10000) is dimmed as a whole.
//
// Each part is a probe: a multi-picture decoration showing, for a u16
// index of 0 or 1, a clear picture (its yellow second colour) or a full
// one (its blue first colour), and with no data the checkerboard picture
// it started with. In the blink-colour state 1 a decoration draws in the
// blink colours (red on white here) instead of its own.
#include <string>
#include <vector>

#include "tests/panel/panel_draw_fixture.h"

namespace control_draw_test {
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::kYellow;
using panel_draw_fixture::PanelDrawTest;
using text_draw_fixture::kGreen;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

const text_picture::Legend kLegend{{'.', kWhite}, {'g', kGreen}, {'r', kRed}, {'b', kBlue}, {'y', kYellow},
                                   // dimmed towards the panel's white: 0.4 of each channel kept
                                   {'B', 0x9999FF}, {'Y', 0xFFFF99}};

class ControlDrawTest : public PanelDrawTest {
 protected:
  // The control at device (0, 0), 6 x 2, with three probe parts side by
  // side: the part ids given, from the left.
  int32 Probed(int32 classId, int32 size, const std::vector<int16> &partIds) {
    const int32 control = Control(classId, size, 0, D(0, 0, 6, 2));
    const int32 checker = OneBitTag({"#.", ".#"}), clear = OneBitTag({"..", ".."}), full = OneBitTag({"##", "##"});
    for (size_t i = 0; i < partIds.size(); ++i) {
      const int32 part = Deco(control, partIds[i], D(int16(2 * i), 0, 2, 2), checker, kBlue, kYellow,
                              kClassMultiCosmetic, sizeof(PanelMultiCosmetic) + 4);
      PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap_, part);
      m->count = 2;
      m->images[0] = clear;
      (&m->images[0])[1] = full;
    }
    OnPanel(control);
    return control;
  }
};

TEST_F(ControlDrawTest, EachContainerGivesItsPartsTheirDataAndState) {
  const DColor savedBlink[2] = {gBlinkColors[0], gBlinkColors[1]};
  gBlinkColors[0] = kRed;
  gBlinkColors[1] = kWhite;
  const struct {
    const char *what;
    int32 classId, size;
    std::vector<int16> parts;
    int32 state;
    const char *picture;
  } cases[] = {
      {"type definition: the control the data, part 20 its range state (in range: 0)",
       kClassTypeDefinition,
       sizeof(PanelTypeDefinition),
       {kPartTypeDefControl, kPartRangeState, kPartLabel},
       kDrawNormal,
       R"(
          bbyybyg
          bbyyybg
          ggggggg
       )"},
      {"type definition in the blink-colour state: every part in it",
       kClassTypeDefinition,
       sizeof(PanelTypeDefinition),
       {kPartTypeDefControl, kPartRangeState, kPartLabel},
       kDrawBlinkColours,
       R"(
          rr..r.g
          rr...rg
          ggggggg
       )"},
      {"measurement data: only its content the data",
       kClassMeasurementData,
       sizeof(PanelMeasurementData),
       {kPartMeasurementContent, kPartRangeState, kPartLabel},
       kDrawNormal,
       R"(
          bbbybyg
          bbybybg
          ggggggg
       )"},
      {"measurement data in the blink-colour state",
       kClassMeasurementData,
       sizeof(PanelMeasurementData),
       {kPartMeasurementContent, kPartRangeState, kPartLabel},
       kDrawBlinkColours,
       R"(
          rrr.r.g
          rr.r.rg
          ggggggg
       )"},
      {"ole variant: no data, the normal state",
       kClassOleVariant,
       sizeof(PanelDDO),
       {kPartTypeDefControl, kPartRangeState, kPartLabel},
       kDrawBlinkColours,
       R"(
          bybybyg
          ybybybg
          ggggggg
       )"},
  };
  const uInt16 one = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32 control = Probed(c.classId, c.size, c.parts);
    FillDevice(0, 0, 7, 3, kGreen);
    (void)oDraw(heap_, control, ObjArg(&one), 0, c.state);
    EXPECT_TRUE(Matches(c.what, 7, 3, kLegend, c.picture));
  }
  gBlinkColors[0] = savedBlink[0];
  gBlinkColors[1] = savedBlink[1];
}

// A Type Definition with flag 0x2 or 0x10000 is dimmed over its bounds
// towards the colour behind it (the panel's white) after its parts are
// drawn; other flags leave it as drawn.
TEST_F(ControlDrawTest, AMarkedTypeDefinitionIsDimmedWhole) {
  const struct {
    uInt32 flag;
    const char *picture;
  } cases[] = {
      {0x2, R"(
          BBYYBYg
          BBYYYBg
          ggggggg
      )"},
      {0x10000, R"(
          BBYYBYg
          BBYYYBg
          ggggggg
      )"},
      {0x20000, R"(
          bbyybyg
          bbyyybg
          ggggggg
      )"},
  };
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kWhite;
  const uInt16 one = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flag);
    const int32 typeDef = Probed(kClassTypeDefinition, sizeof(PanelTypeDefinition),
                                 {kPartTypeDefControl, kPartRangeState, kPartLabel});
    PanelPartOf(heap_, typeDef)->flags |= c.flag;
    FillDevice(0, 0, 7, 3, kGreen);
    (void)oDraw(heap_, typeDef, ObjArg(&one), 0, kDrawNormal);
    EXPECT_TRUE(Matches("dimmed", 7, 3, kLegend, c.picture));
  }
}

}  // namespace control_draw_test
