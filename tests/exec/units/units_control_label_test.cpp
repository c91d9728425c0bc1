// Unit labels of controls: checking, re-prefixing, the saved label, the
// reaction to an edited label, and the text plumbing under them.
#include <string>

#include "tests/exec/units/units_control_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/panel_text.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {

using tdb::Scalar;

// Checks how a control's unit label is parsed, re-prefixed, saved and edited, by comparing the
// label text, the result, the beep count and the display conversion in the data space before and
// after a call. The saved label is state that outlives a call: UnitLabelSaveText copies the text
// before an edit and UnitLabelEdited takes the old unit from that copy, so a save has to come
// before TextPartReplace. The last tests cover the annex record read through a control and the
// text replacement that the edits rest on.
class UnitControlLabelTest : public UnitControlTest {};

// A question mark in a label is an error mark, not part of the unit. Old marks go first and the
// new error is marked afterwards, so "?m/xx" ends as "m/?xx" with a single mark. The scale is the
// size of one label unit in base units, 1000 / 3600 for km/h. A label that parses but has the
// wrong units still reports its scale; one that does not parse reports 0.
TEST_F(UnitControlLabelTest, ParsingMarksErrorsAndCleansOldMarks) {
  const auto speed = Speed().Native();
  const struct {
    const char *what;
    const char *label;
    bool withType;
    Bool32 result;
    const char *after;
    double scale;
  } cases[] = {
      {"the type's units", "km/h", true, 1, "km/h", 1000.0 / 3600},
      {"old marks are removed and the clean text kept", "k?m/?h", true, 1, "km/h", 1000.0 / 3600},
      {"other units", "m", true, 0, "m", 1},
      {"an unknown symbol is marked where it starts", "m/xx", true, 0, "m/?xx", 0},
      {"a mark moves to the new error", "?m/xx", true, 0, "m/?xx", 0},
      {"without a type only a plain label counts", "", false, 1, "", 1},
      {"without a type units do not count", "km", false, 0, "km", 1000},
  };
  for (const auto &c : cases) {
    const int32 control = Control(Speed());
    const int32 label = UnitLabel(control, c.label);
    // Both outputs start at -1, which no row expects, so an output left unwritten shows up even in
    // the rows whose result is 0.
    double offset = -1, scale = -1;
    EXPECT_EQ(UnitLabelParse(heap_, control, label, &offset, &scale, c.withType ? speed.data() : nullptr), c.result)
        << c.what;
    EXPECT_EQ(LabelText(label), c.after) << c.what;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.what;
    EXPECT_EQ(offset, 0) << c.what;
  }
  // Label 0 is the control's own unit label.
  const int32 control = Control(Speed());
  UnitLabel(control, "mi/h");
  double scale = 0;
  // A null offset pointer is accepted. A mile is 1609.344 m and an hour 3600 s, so mi/h comes to
  // about 0.447.
  EXPECT_TRUE(UnitLabelParse(heap_, control, 0, nullptr, &scale, speed.data()));
  EXPECT_DOUBLE_EQ(scale, 1609.344 / 3600);
}

TEST_F(UnitControlLabelTest, SettingAPrefixRewritesTheLabel) {
  // The exponent is the prefix the label should end up with, not a step from the present one: "mV
  // s" with 3 becomes "kV s", not "V s". For kg it counts from the kilogram, so 0 keeps "kg" and 3
  // gives "Mg". The hyphen in "m-in" keeps the result from spelling "min". A power, a leading
  // divisor or an exponent without a prefix, such as 5, gives 1 and leaves the text as it was.
  const struct {
    const char *label;
    int32 exponent, result;
    const char *after;
  } cases[] = {
      {"V", -3, 0, "mV"}, {"kg", 3, 0, "Mg"}, {"kg", 0, 0, "kg"}, {"in", -3, 0, "m-in"},
      {"mV s", 3, 0, "kV s"}, {"V^2", 3, 1, "V^2"}, {"/s", 3, 1, "/s"}, {"V", 5, 1, "V"},
  };
  for (const auto &c : cases) {
    const int32 control = Control(Scalar(0x0A));
    const int32 label = UnitLabel(control, c.label);
    EXPECT_EQ(UnitLabelSetPrefix(heap_, control, c.exponent), c.result) << c.label << " " << c.exponent;
    EXPECT_EQ(LabelText(label), c.after) << c.label << " " << c.exponent;
  }
  const int32 control = Control(Scalar(0x0A));
  const int32 label = UnitLabel(control, "V");
  // The "no prefix" value, which a lookup can report for a label, is not accepted as a prefix to
  // set, and neither is object 0. Both give the same 1 as the refused rows above, but with a debug
  // message as well.
  for (const auto &[object, exponent] : {std::pair{control, kUnitNoPrefix}, std::pair{0, 3}}) {
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(UnitLabelSetPrefix(heap_, object, exponent), 1); });
    EXPECT_NE(out.find("Invalid Arguments."), std::string::npos) << out;
  }
  EXPECT_EQ(LabelText(label), "V");
}

TEST_F(UnitControlLabelTest, TheSavedLabelIsACopyReplacedByTheNextSave) {
  const int32 control = Control(Metres());
  const int32 first = UnitLabel(control, "km");
  const int32 second = Label(control, kPartUnitLabel, "mm", 3);
  uInt8 text[256];
  int16 partId = 0, partIndex = -1;
  // SetUp has cleared the saved label, so nothing is there before the first save.
  EXPECT_FALSE(UnitSavedLabel(&partId, &partIndex, text));
  UnitLabelSaveText(heap_, first);
  ASSERT_TRUE(UnitSavedLabel(&partId, &partIndex, text));
  EXPECT_EQ(Text(text), "km");
  EXPECT_EQ(partId, kPartUnitLabel);
  EXPECT_EQ(partIndex, 0);
  // A copy: later edits of the label do not change it.
  EXPECT_EQ(TextPartReplace(heap_, first, reinterpret_cast<const uInt8 *>("cm"), 2, 0, 0), 0);
  ASSERT_TRUE(UnitSavedLabel(nullptr, nullptr, text));
  EXPECT_EQ(Text(text), "km");
  UnitLabelSaveText(heap_, second);
  ASSERT_TRUE(UnitSavedLabel(&partId, &partIndex, text));
  EXPECT_EQ(Text(text), "mm");
  // The index 3 given to the second label shows that the part index is saved along with the text;
  // both labels have the same part id.
  EXPECT_EQ(partIndex, 3);
  UnitLabelClearSaved();
  EXPECT_FALSE(UnitSavedLabel(nullptr, nullptr, text));
  // Saving something that is no label leaves nothing saved.
  UnitLabelSaveText(heap_, control);
  EXPECT_FALSE(UnitSavedLabel(nullptr, nullptr, text));
}

// An edit from one unit of the type to another moves the display
// conversion from the saved label's unit to the new one.
TEST_F(UnitControlLabelTest, AnEditWithinTheTypesUnitsMovesTheDisplayConversion) {
  // The data space holds shown = base * multiplier + offset. For Celsius to Fahrenheit, 1.8 * (K -
  // 273.15) + 32 is 1.8 * K - 459.67, so the offset has to be scaled with the multiplier before
  // the 32 is added.
  const struct {
    const char *what;
    tdb::Desc type;
    const char *saved, *edited;
    double multiplier, offset;        // before, for the saved label
    double wantMultiplier, wantOffset;  // after
  } cases[] = {
      {"metres to kilometres", Metres(), "m", "km", 1, 0, 1e-3, 0},
      {"kilometres to millimetres", Metres(), "km", "mm", 1e-3, 0, 1e3, 0},
      {"Celsius to Fahrenheit", Kelvins(), "degC", "degF", 1, -273.15, 1.8, -459.67},
      {"no saved label: from base units", Kelvins(), nullptr, "degC", 1, 0, 1, -273.15},
  };
  for (const auto &c : cases) {
    const int32 control = Control(c.type);
    const int32 label = UnitLabel(control, c.saved ? c.saved : "");
    ScaleWithConversion(control, c.multiplier, c.offset);
    // The save has to happen while the label still holds the old text. After the replacement
    // below, the old unit is known only from this copy.
    if (c.saved) UnitLabelSaveText(heap_, label);
    ASSERT_EQ(TextPartReplace(heap_, label, reinterpret_cast<const uInt8 *>(c.edited), int32(strlen(c.edited)), 0, 0),
              0);
    const int32 beeps = WBeepCount();
    const int32 result = UnitLabelEdited(heap_, control);
    EXPECT_EQ(result, kUnitEditApplied) << c.what;
    // The multipliers run from 1e-3 to 1e3, so the tolerance is relative to the expected value.
    EXPECT_NEAR(Multiplier(), c.wantMultiplier, 1e-12 * c.wantMultiplier) << c.what;
    EXPECT_NEAR(Offset(), c.wantOffset, 1e-9) << c.what;
    EXPECT_EQ(LabelText(label), c.edited) << c.what;
    EXPECT_EQ(WBeepCount(), beeps) << c.what;
    // Clearing here keeps one row's unit out of the next, which matters for the last row: it must
    // start without a saved label.
    UnitLabelClearSaved();
  }
  // 373.15 K shows as 212 after the Celsius to Fahrenheit edit.
  EXPECT_NEAR(373.15 * 1.8 - 459.67, 212, 1e-9);

  // The saved label of another control does not count.
  const int32 other = Control(Metres());
  UnitLabelSaveText(heap_, UnitLabel(other, "km"));
  const int32 control = Control(Metres());
  UnitLabel(control, "mm");
  ScaleWithConversion(control, 1, 0);
  // Both labels have the same part id and index, so those two alone cannot tell whose text was
  // saved. From metres to millimetres the factor is 1e3; starting from the other control's km it
  // would be 1e6.
  EXPECT_EQ(UnitLabelEdited(heap_, control), kUnitEditApplied);
  EXPECT_NEAR(Multiplier(), 1e3, 1e-9);
}

TEST_F(UnitControlLabelTest, AnEditThatDoesNotParseIsMarkedAndChangesNothingElse) {
  const int32 control = Control(Metres());
  const int32 label = UnitLabel(control, "k?m x");
  ScaleWithConversion(control, 0.5, 2);
  const int32 beeps = WBeepCount();
  const int32 result = UnitLabelEdited(heap_, control);
  // Only these two bits are compared; the result may carry others here.
  EXPECT_EQ(result & (kUnitEditApplied | kUnitEditTypeChange), 0);
  EXPECT_EQ(LabelText(label), "km ?x");
  EXPECT_EQ(WBeepCount(), beeps + 1);
  // 0.5 and 2 belong to no unit in the label, so a conversion that was reset or recomputed would
  // not match them.
  EXPECT_EQ(Multiplier(), 0.5);
  EXPECT_EQ(Offset(), 2);
}

TEST_F(UnitControlLabelTest, AnEditIntoOtherUnitsAsksForATypeChangeWhileTheVIIsIdle) {
  // The label is rewritten in base units, since the requested type stores those: "km/h" becomes
  // "s^-1 m", with the prefix and the hour gone. Where a symbol stands for the whole combination
  // it is used instead, so "kHz" comes back as "Hz" and not as "s^-1". An empty label asks for a
  // type without units and stays empty.
  const struct {
    const char *what;
    tdb::Desc type;
    const char *edited, *after;
  } cases[] = {
      {"units on a type without", Scalar(0x0A), "km/h", "s^-1 m"},
      {"other units", Metres(), "Hz", "Hz"},
      {"a plain label on a unit type", Metres(), "", ""},
      {"the base text names the first matching symbol", Metres(), "kHz", "Hz"},
  };
  for (const auto &c : cases) {
    const int32 control = Control(c.type);
    const int32 label = UnitLabel(control, c.edited);
    ScaleWithConversion(control, 1, 0);
    const int32 result = UnitLabelEdited(heap_, control);
    // The result only asks for the type change. The applied bit stays clear, and the display
    // conversion checked below is still the one from before the edit.
    EXPECT_EQ(result & (kUnitEditApplied | kUnitEditTypeChange), kUnitEditTypeChange) << c.what;
    EXPECT_EQ(LabelText(label), c.after) << c.what;
    EXPECT_EQ(Multiplier(), 1) << c.what;
  }
}

TEST_F(UnitControlLabelTest, ARunningVIRefusesATypeChangeAndPutsTheOldLabelBack) {
  vi()->execState = kExecStateRunning;
  const int32 control = Control(Metres());
  const int32 label = UnitLabel(control, "km");
  ScaleWithConversion(control, 1e-3, 0);
  UnitLabelSaveText(heap_, label);
  ASSERT_EQ(TextPartReplace(heap_, label, reinterpret_cast<const uInt8 *>("s"), 1, 0, 0), 0);
  const int32 beeps = WBeepCount();
  // Seconds cannot be shown on a metre type without changing the type, which is refused in the
  // running state. The label goes back to the saved "km", so it agrees again with the multiplier
  // of 1e-3 that was left in place.
  EXPECT_EQ(UnitLabelEdited(heap_, control) & (kUnitEditApplied | kUnitEditTypeChange), 0);
  EXPECT_EQ(LabelText(label), "km");
  EXPECT_EQ(WBeepCount(), beeps + 1);
  EXPECT_EQ(Multiplier(), 1e-3);

  // Without a saved copy of this label, the type's units go back in.
  const int32 other = Control(Metres());
  const int32 otherLabel = UnitLabel(other, "s");
  // The copy saved above came from the first control, so this label gets the type's base unit "m"
  // and not "km".
  EXPECT_EQ(UnitLabelEdited(heap_, other) & kUnitEditTypeChange, 0);
  EXPECT_EQ(LabelText(otherLabel), "m");

  // Edits within the type's units still apply while running.
  ASSERT_EQ(TextPartReplace(heap_, label, reinterpret_cast<const uInt8 *>("mm"), 2, 0, 0), 0);
  // The old unit is still the saved km: from km to mm the factor is 1e6, which takes 1e-3 to 1e3.
  // The refused edits in between must therefore leave the saved copy alone.
  EXPECT_EQ(UnitLabelEdited(heap_, control), kUnitEditApplied);
  EXPECT_NEAR(Multiplier(), 1e3, 1e-9);
  vi()->execState = kExecStateIdle;
}

TEST_F(UnitControlLabelTest, AnEditWithoutPrivateDataWarnsAndLeavesTheDataSpaceAlone) {
  const int32 control = Control(Metres());
  UnitLabel(control, "km");
  const int32 scale = ScaleWithConversion(control, 1, 0);
  // Offsets 0 and 100 lie inside the data-space header, which ends at 336. The last one is 432 -
  // 40 = 392, so the multiplier at +40 would start exactly at the end of the block and the offset
  // at +48 beyond it.
  for (const int32 dso : {0, 100, kDataSpaceSize - 40}) {
    PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = dso;
    std::string out = CaptureDebugOutput([&] { UnitLabelEdited(heap_, control); });
    EXPECT_NE(out.find("Unable to find private data."), std::string::npos) << dso << out;
    // Read at the usual place, 336, where the fixture stored 1. An applied edit to km would have
    // made it 1e-3.
    EXPECT_EQ(Multiplier(), 1);
  }
}

TEST_F(UnitControlLabelTest, TheAnnexNamesAnObjectOfThreeWordsAndAText) {
  const int32 control = Control(Metres());
  const int32 annex = Place(heap_, kClassAnnex, sizeof(PanelAnnex), control, kPartAnnex);
  // Words 7, 8, 9, then the text "abc" as {i32 length, bytes}.
  const uInt8 stored[] = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0};
  const int32 named = NewObject(heap_, sizeof stored, 0x7);
  ASSERT_NE(named, 0);
  std::memcpy(PanelRecord<uInt8>(heap_, named), stored, sizeof stored);
  // The annex holds only the object's number in its first word; the three words and the text are
  // in the object itself.
  PanelRecord<PanelAnnex>(heap_, annex)->words24[0] = named;

  AnnexObjectRecord record{{-1, -1, -1}, nullptr};
  ASSERT_EQ(DDOAnnexObjectRead(heap_, control, &record), kErrNone);
  EXPECT_EQ(record.words[0], 7);
  EXPECT_EQ(record.words[2], 9);
  ASSERT_NE(record.text, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>((**record.text).str), size_t((**record.text).cnt)), "abc");

  // A text longer than its object, no named object, no annex, no control:
  // the words are cleared and the text released.
  PanelRecord<uInt8>(heap_, named)[12] = 5;
  ASSERT_EQ(DDOAnnexObjectRead(heap_, control, &record), kErrNone);
  EXPECT_EQ(record.words[0], 0);
  EXPECT_EQ(record.text, nullptr);
  record.words[1] = 5;
  PanelRecord<PanelAnnex>(heap_, annex)->words24[0] = 0;
  ASSERT_EQ(DDOAnnexObjectRead(heap_, control, &record), kErrNone);
  EXPECT_EQ(record.words[1], 0);
  const int32 bare = Control(Metres());
  const int32 label = UnitLabel(bare, "m");
  for (const int32 object : {bare, label}) {
    // A stale 5 is put in before each read, so the 0 afterwards must come from the call and not
    // from the read before it.
    record.words[2] = 5;
    ASSERT_EQ(DDOAnnexObjectRead(heap_, object, &record), kErrNone);
    EXPECT_EQ(record.words[2], 0);
  }
}

TEST_F(UnitControlLabelTest, TextPartsReplaceTheirTextAndRefitWhenTheyAsk) {
  const int32 numeric = Control(Metres());
  // A part of 2-byte text takes the bytes as 2-byte characters in machine
  // order.
  const std::string wide("n\0e\0w\0", 6);
  // Bit 0x20000 makes a part refit wherever it is, 0x40000 only when its owner is not a numeric,
  // and 0x1000000 marks 2-byte text. The six bytes of the wide text are three characters, which
  // LabelText reads back as "new".
  const struct {
    const char *what;
    uInt32 flags;
    int32 owner;
    std::string text;
    int32 result;
    std::string shown;
  } cases[] = {
      {"a fixed part", 0, 0, "newer", 0, "newer"},
      {"a part that fits its text", 0x20000, 0, "newer", kTextPartRefitted, "newer"},
      {"a part that fits its text outside a numeric", 0x40000, 0, "newer", kTextPartRefitted, "newer"},
      {"... but not in one", 0x40000, numeric, "newer", 0, "newer"},
      {"a part of 2-byte text", 0x1000000, 0, wide, 0, "new"},
      {"a part of 2-byte text that fits it", 0x1020000, 0, wide, kTextPartRefitted, "new"},
  };
  for (const auto &c : cases) {
    const int32 label = Label(c.owner, kPartUnitLabel, "old");
    PanelPartOf(heap_, label)->flags = c.flags;
    EXPECT_EQ(TextPartReplace(heap_, label, reinterpret_cast<const uInt8 *>(c.text.data()), int32(c.text.size()), 0, 0),
              c.result)
        << c.what;
    EXPECT_EQ(LabelText(label), c.shown) << c.what;
  }
  const int32 label = Label(0, kPartUnitLabel, "old");
  EXPECT_EQ(TextPartReplace(heap_, label, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(LabelText(label), "");
  EXPECT_EQ(TextPartReplace(heap_, label, nullptr, -1, 4, 0), kTextPartNotStored);  // key strokes
  EXPECT_EQ(TextPartReplace(heap_, numeric, reinterpret_cast<const uInt8 *>("x"), 1, 0, 0), kTextPartNotStored);
  EXPECT_EQ(TextPartText(heap_, numeric), nullptr);
  EXPECT_EQ(TReplaceText(nullptr, nullptr, 0), kErrArg);

  // A record still holding the bytes it was stored with has no text yet:
  // its stored words are never taken for handles.
  const int32 control = Control(Metres());
  // Placed without Label(), so the record is not on the fixture's list: TearDown would read its
  // third word as a text handle. The test disposes of it itself at the end.
  const int32 stored = Place(heap_, kClassLabel, sizeof(PanelLabel), control, kPartUnitLabel);
  // "numeric " fills the first eight bytes, so the word at offset 8, where a live record keeps its
  // text handle, holds the characters "text". It is not null, and following it would lead to an
  // arbitrary address.
  const std::string bytes = "numeric text and more";
  UHandle record = nullptr;
  ASSERT_EQ(DSNewHandleFromPtr(bytes.data(), &record, int32(bytes.size())), kErrNone);
  PanelRecord<PanelLabel>(heap_, stored)->text = record;
  EXPECT_EQ(TextPartText(heap_, stored), nullptr);
  EXPECT_EQ(TextPartReplace(heap_, stored, reinterpret_cast<const uInt8 *>("km"), 2, 0, 0), kTextPartNotStored);
  EXPECT_EQ(UnitGetControlUnit(heap_, control, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(*record), size_t(DSGetHandleSize(record))), bytes);
  EXPECT_EQ(DSDisposeHandle(record), kErrNone);
}

}  // namespace
