// Radio Buttons and their per-button booleans: the value selects the one
// button whose boolean is 1 (none for value 0 when no selection is
// allowed, the last for a value past the buttons), a button's data is its
// byte in the value list (the default list for the default kinds), and a
// radio drawn on the panel sets the booleans from its value before each
// button is drawn with its own.
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/panel/panel_draw_fixture.h"
#include "zr/memory.h"
#include "zr/panel_display.h"
#include "zr/panel_radio.h"

namespace radio_buttons_test {
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::kYellow;
using panel_draw_fixture::TypedPanelDrawTest;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

// Where the test lays the radio out in the fixture's 64-byte data space:
// its controller's transfer header at 4 (the value at 16), its value data
// (the two list handles) at 32.
constexpr int32 kControllerPlace = 4, kValueAt = kControllerPlace + 12, kListsAt = 32;

class RadioButtonsTest : public TypedPanelDrawTest {
 protected:
  void SetUp() override {
    TypedPanelDrawTest::SetUp();
    BindDataSpace();
  }

  // A radio of three buttons (Booleans side by side, 2 x 2 each, from
  // device (1, 1) with a gap of 1) of the enumeration type, inside a
  // content part, on the panel through a data controller.
  void MakeRadio(uint8_t enumCode) {
    radio_ = Control(kClassRadioButtons, sizeof(PanelRadioButtons), 0, D(0, 0, 10, 4));
    const std::vector<uInt8> td = tdb::Enum(enumCode, {"a", "b", "c"}).Native();
    PanelRecord<PanelDDO>(heap_, radio_)->typeId = NewTypeIDForTD(heap_, td.data());
    ASSERT_NE(PanelRecord<PanelDDO>(heap_, radio_)->typeId, 0);
    (void)Deco(radio_, kPartContent, D(0, 0, 10, 4), 0, 0, kTransparentColour);
    const int32 dco = OnPanel(radio_);
    PanelRecord<PanelFPDCO>(heap_, dco)->place.dsOffset = kControllerPlace;
    PanelRecord<PanelRadioButtons>(heap_, radio_)->values.dsOffset = kListsAt;
    const int32 off = OneBitTag({"..", ".."}), on = OneBitTag({"##", "##"});
    for (int16 i = 0; i < 3; ++i) {
      const int32 button = Control(kClassBoolean, sizeof(PanelDDO), 0, D(int16(1 + 3 * i), 1, 2, 2));
      AddMember(radio_, button);
      AppendTo(radio_, offsetof(PanelCluster, elements), button);
      const int32 face = Deco(button, kPartBooleanButton, D(int16(1 + 3 * i), 1, 2, 2), 0, kBlue, kYellow,
                              kClassMultiCosmetic, sizeof(PanelMultiCosmetic) + 4);
      PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap_, face);
      m->count = 2;
      m->images[0] = off;
      (&m->images[0])[1] = on;
      buttons_.push_back(button);
    }
  }
  // The value and default lists, count buttons each, in the value data.
  void MakeLists(int32 count) {
    for (UHandle &list : lists_) {
      list = DSNewHClr(4 + count);
      ASSERT_NE(list, nullptr);
      std::memcpy(*list, &count, 4);
      handles_.push_back(list);
    }
    std::memcpy(*ds_ + kListsAt, lists_, sizeof lists_);
  }
  // The bytes of a list as a string of '0' and '1'.
  std::string Bytes(int32 list) const {
    int32 count = 0;
    std::memcpy(&count, *lists_[list], 4);
    std::string s;
    for (int32 i = 0; i < count; ++i) s += char('0' + (*lists_[list])[4 + i]);
    return s;
  }
  void SetBytes(int32 list, const std::string &bytes) const {
    for (size_t i = 0; i < bytes.size(); ++i) (*lists_[list])[4 + i] = uInt8(bytes[i] - '0');
  }
  void SetValue(uInt16 value) const { std::memcpy(*ds_ + kValueAt, &value, sizeof value); }

  int32 radio_ = 0;
  std::vector<int32> buttons_;
  UHandle lists_[2] = {nullptr, nullptr};
};

// The value picks the boolean set to 1; the other list is left alone.
TEST_F(RadioButtonsTest, SettingTheButtonsSelectsExactlyTheValuesButton) {
  MakeRadio(0x16);
  MakeLists(3);
  const struct {
    const char *what;
    bool zeroIsNone;
    int32 value;
    const char *values;
  } cases[] = {
      {"value 0", false, 0, "100"},
      {"value 2", false, 2, "001"},
      {"a value past the buttons selects the last", false, 7, "001"},
      {"no selection allowed: 0 selects none", true, 0, "000"},
      {"no selection allowed: 1 is the first button", true, 1, "100"},
      {"no selection allowed: 3 is the last button", true, 3, "001"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.zeroIsNone)
      PanelPartOf(heap_, radio_)->flags |= kRadioValueZeroIsNone;
    else
      PanelPartOf(heap_, radio_)->flags &= ~kRadioValueZeroIsNone;
    SetBytes(kRadioValueList, "111");
    SetBytes(kRadioDefaultList, "010");
    RadioSetButtons(heap_, radio_, kRadioValueList, c.value);
    EXPECT_EQ(Bytes(kRadioValueList), c.values);
    EXPECT_EQ(Bytes(kRadioDefaultList), "010");
  }
  PanelPartOf(heap_, radio_)->flags &= ~kRadioValueZeroIsNone;
  // The default list on request; a list that is neither changes nothing.
  RadioSetButtons(heap_, radio_, kRadioDefaultList, 2);
  EXPECT_EQ(Bytes(kRadioDefaultList), "001");
  SetBytes(kRadioValueList, "111");
  RadioSetButtons(heap_, radio_, 2, 0);
  EXPECT_EQ(Bytes(kRadioValueList), "111");
  EXPECT_EQ(Bytes(kRadioDefaultList), "001");
}

// The value data comes from a stored heap's data space: a list word that
// is no live handle, a count past its handle or no value data at all is
// left as it is, and nothing else is written.
TEST_F(RadioButtonsTest, UnsoundListsAreLeftAsTheyAre) {
  MakeRadio(0x16);
  MakeLists(3);
  const std::vector<uInt8> before(*ds_, *ds_ + 64);
  // A word that names no handle.
  const int32 notAHandle = 2;
  std::memcpy(*ds_ + kListsAt, &notAHandle, 4);
  RadioSetButtons(heap_, radio_, kRadioValueList, 1);
  EXPECT_EQ(Bytes(kRadioValueList), "000");
  std::memcpy(*ds_ + kListsAt, &lists_[0], 4);
  // A count past the handle's bytes.
  const int32 tooMany = 9;
  std::memcpy(*lists_[0], &tooMany, 4);
  RadioSetButtons(heap_, radio_, kRadioValueList, 1);
  EXPECT_EQ(std::vector<uInt8>(*lists_[0] + 4, *lists_[0] + 7), (std::vector<uInt8>{0, 0, 0}));
  const int32 three = 3;
  std::memcpy(*lists_[0], &three, 4);
  // Value data past the data space.
  PanelRecord<PanelRadioButtons>(heap_, radio_)->values.dsOffset = 60;
  RadioSetButtons(heap_, radio_, kRadioValueList, 1);
  EXPECT_EQ(Bytes(kRadioValueList), "000");
  EXPECT_EQ(std::vector<uInt8>(*ds_, *ds_ + 64), before);
}

// A button's data is its byte in the value list for the current-value
// kinds, as a handle and offset in the relocatable form. A button past the
// list's count, or an object that is no element, has none.
TEST_F(RadioButtonsTest, AButtonsDataIsItsByteOfTheListItsKindNames) {
  MakeRadio(0x16);
  MakeLists(3);
  for (const int32 kind : {0, 2, 3, 5, 7, 8}) {
    EXPECT_EQ(oDataPtr(heap_, buttons_[1], 0, kind, 0), int32(intptr_t(*lists_[0] + 5))) << "kind " << kind;
  }
  UHandle in = nullptr;
  EXPECT_EQ(oDataPtr(heap_, buttons_[2], 0, 2, ObjArg(&in)), 4 + 2);
  EXPECT_EQ(in, lists_[0]);
  // No child: the radio's own value.
  EXPECT_EQ(oDataPtr(heap_, radio_, 0, 2, 0), int32(intptr_t(*ds_ + kValueAt)));
  // A button past the list's count.
  const int32 two = 2;
  std::memcpy(*lists_[0], &two, 4);
  EXPECT_EQ(oDataPtr(heap_, buttons_[2], 0, 2, 0), 0);
  EXPECT_EQ(oDataPtr(heap_, buttons_[1], 0, 2, 0), int32(intptr_t(*lists_[0] + 5)));
  // A member that is no element.
  const int32 loose = Control(kClassBoolean, sizeof(PanelDDO), 0, D(0, 0, 1, 1));
  AddMember(radio_, loose);
  EXPECT_EQ(oDataPtr(heap_, loose, 0, 2, 0), 0);
}

// A member is drawn with its own boolean after the value set them all:
// the value is read as wide as the radio's enumeration, whatever lies
// behind it. The drawn members answer the same.
TEST_F(RadioButtonsTest, TheElementDrawDataIsTheButtonsBooleanSetFromTheValue) {
  for (const uint8_t code : {uint8_t(0x15), uint8_t(0x16), uint8_t(0x17)}) {
    SCOPED_TRACE("enumeration code " + std::to_string(code));
    buttons_.clear();
    MakeRadio(code);
    MakeLists(3);
    uInt8 value[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const int32 width = code == 0x15 ? 1 : code == 0x16 ? 2 : 4;
    std::memset(value, 0, size_t(width));
    value[0] = 1;
    for (int32 i = 0; i < 3; ++i) {
      SetBytes(kRadioValueList, "101");
      EXPECT_EQ(GetElemDrawData(heap_, radio_, buttons_[size_t(i)], value, nullptr), *lists_[0] + 4 + i);
      EXPECT_EQ(Bytes(kRadioValueList), "010");
    }
    EXPECT_EQ(GetElemDrawData(heap_, radio_, buttons_[0], nullptr, nullptr), nullptr);
  }
}

// The panel's radio of value 2 shows its last button on (blue), the
// others off (yellow), though its booleans said otherwise before.
TEST_F(RadioButtonsTest, ARadioOnThePanelShowsTheButtonItsValueSelects) {
  MakeRadio(0x16);
  MakeLists(3);
  SetBytes(kRadioValueList, "110");
  SetValue(2);
  SetContent(10, 4);
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kWhite;
  DrawPanel();
  const text_picture::Legend legend{{'.', kWhite}, {'b', kBlue}, {'y', kYellow}};
  EXPECT_TRUE(Matches("value 2", 10, 4, legend, R"(
      ..........
      .yy.yy.bb.
      .yy.yy.bb.
      ..........
  )"));
  EXPECT_EQ(Bytes(kRadioValueList), "001");
}

}  // namespace radio_buttons_test
