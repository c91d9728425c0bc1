// The data-space places of controls after a load: recomputed from the
// type map in a VI without code, kept (and checked) in a VI with code,
// cleared where the class says, repaired where older VIs stored them
// otherwise; and the type-changed mark of a saved VI cleared.
#include <string>

#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using namespace paneltest;

using ControlLoadTest = PanelLoadTest;

struct ControlKind {
  const char *name;
  int32 classId;
  int32 size;
  int32 placeAt;
};
// Every class with a place of its own, where the place lies.
const ControlKind kControls[] = {
    {"Numeric", kClassNumeric, 52, 44},      {"Color Box", kClassColorBox, 56, 44},
    {"Color Ramp", kClassColorRamp, 68, 44}, {"Slide", kClassSlide, 60, 44},
    {"Knob", kClassKnob, 68, 44},            {"Ring", kClassRing, 68, 44},
    {"Ring items", kClassRing, 68, 60},      {"Tab Control", kClassTabControl, 52, 44},
    {"Tab Array", kClassTabArray, 64, 44},   {"Array", kClassArray, 60, 52},
    {"Radio Buttons", kClassRadioButtons, 56, 48}, {"Time Stamp", kClassTimeStamp, 48, 40},
    {"Path", kClassPath, 48, 40},            {"Combo Box", kClassComboBox, 64, 56},
    {"FPDCO", kClassFrontPanelDataController, 36, 24},
    {"Digital Table", kClassDigitalTable, 72, 44},   {"Table Control", kClassTableControl, 72, 44},
    {"Listbox Control", kClassListboxControl, 96, 44}, {"Tree Control", kClassTreeControl, 100, 44},
    {"Listbox", kClassListbox, 64, 40},
};

PanelDSPlace &PlaceAt(ObjHeap heap, int32 object, int32 at) { return *PanelRecord<PanelDSPlace>(heap, object + at); }

// A control of the kind on the panel whose places (all of them, so that
// a class with two is loaded whole) hold ds and td.
int32 Control(ObjHeap heap, const ControlKind &kind, int32 ds, int32 td) {
  const int32 object = Place(heap, kind.classId, kind.size, PanelFrontPanelOf(heap));
  for (const ControlKind &k : kControls)
    if (k.classId == kind.classId) PlaceAt(heap, object, k.placeAt) = {ds, td};
  return object;
}

TEST_F(ControlLoadTest, EveryControlsPlaceIsRecomputedInAVIWithoutCode) {
  GiveCode(false);
  for (const ControlKind &kind : kControls) {
    const int32 object = Control(heap(), kind, 9999, 46);
    EXPECT_EQ(LoadOne(heap(), object), kErrNone) << kind.name;
    EXPECT_EQ(PlaceAt(heap(), object, kind.placeAt).dsOffset, 344) << kind.name;
    EXPECT_EQ(PlaceAt(heap(), object, kind.placeAt).tdOffset, 46) << kind.name;
  }
}

TEST_F(ControlLoadTest, AVIWhoseLayoutIsToBeRecomputedRecomputesDespiteItsCode) {
  GiveCode(true);
  vi()->viFlags2 |= 0x40000;
  const int32 numeric = Control(heap(), kControls[0], 400, 26);
  EXPECT_EQ(LoadOne(heap(), numeric), kErrNone);
  EXPECT_EQ(PlaceAt(heap(), numeric, 44).dsOffset, 340);
}

TEST_F(ControlLoadTest, KeptPlacesMustHoldTheWholeValueInsideTheDataSpace) {
  GiveCode(true);
  struct Case {
    int32 ds, td;
    MgErr expected;
  };
  const Case cases[] = {
      {340, 16, kErrNone},  // kept as stored, though the map would give 336
      {348, 16, kErrNone},  // the I32 ends exactly at the end
      {349, 16, kErrBadData},  // one byte past the end
      {100, 16, kErrBadData},  // inside the header
      {-8, 16, kErrBadData},
      {0x7FFFFFFE, 16, kErrBadData},
      {340, 18, kErrBadData},  // a type-map offset that starts no element
      {340, 9000, kErrBadData},
      {340, -2, kErrBadData},
  };
  for (const Case &c : cases) {
    const int32 numeric = Control(heap(), kControls[0], c.ds, c.td);
    EXPECT_EQ(LoadOne(heap(), numeric), c.expected) << c.ds << " " << c.td;
    if (c.expected == kErrNone) {
      EXPECT_EQ(PlaceAt(heap(), numeric, 44).dsOffset, c.ds);
    }
  }
  // A kept offset without its type cannot be checked.
  const int32 dco = Control(heap(), kControls[14], 340, 0);
  EXPECT_EQ(LoadOne(heap(), dco), kErrBadData);
}

TEST_F(ControlLoadTest, PlaceInsideTheHeaderStopsTheLoadAndATimeStampThereFailsWithOne) {
  // A damaged map whose header padding is short: its I32 falls inside the header.
  std::vector<uInt8> map = kLoadMap;
  map[10] = 0x2C;  // 300 bytes
  GiveDataSpace(kLoadDataSize, map);
  GiveCode(false);
  const int32 numeric = Control(heap(), kControls[0], 0, 16);
  EXPECT_EQ(LoadOne(heap(), numeric), kErrBadData);
  const ControlKind &timeStamp = kControls[11];
  const int32 stamp = Control(heap(), timeStamp, 0, 16);
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(LoadOne(heap(), stamp), kErrArg); });
  EXPECT_NE(out.find("Bad dsOffset in StdAbsTimeMeth::Load"), std::string::npos) << out;

  // A Time Stamp kept at 335 in a VI with code.
  GiveDataSpace(kLoadDataSize, kLoadMap);
  GiveCode(true);
  const int32 kept = Control(heap(), timeStamp, 335, 16);
  out = CaptureDebugOutput([&] { EXPECT_EQ(LoadOne(heap(), kept), kErrArg); });
  EXPECT_NE(out.find("Bad dsOffset in StdAbsTimeMeth::Load"), std::string::npos) << out;
}

TEST_F(ControlLoadTest, NumericsOutsideAPanelHeapOrInsidePartsHaveNoPlace) {
  GiveCode(false);
  ObjHeap other = OtherHeap(kObjHeapPrint);
  const int32 elsewhere = Control(other, kControls[0], 340, 26);
  EXPECT_EQ(LoadOne(other, elsewhere), kErrNone);
  EXPECT_EQ(PlaceAt(other, elsewhere, 44).dsOffset, 0);
  EXPECT_EQ(PlaceAt(other, elsewhere, 44).tdOffset, 0);

  struct Case {
    int16 partId;
    int32 expectedDs, expectedTd;
  };
  const Case cases[] = {{kPartTopLevel, 340, 26}, {kPartTypeDefControl, 340, 26}, {kPartSlideNumericText, 0, 0},
                        {kPartLabel, 0, 0}};
  for (const Case &c : cases) {
    const int32 numeric = Control(heap(), kControls[0], 9999, 26);
    PanelPartOf(heap(), numeric)->partId = c.partId;
    EXPECT_EQ(LoadOne(heap(), numeric), kErrNone) << c.partId;
    EXPECT_EQ(PlaceAt(heap(), numeric, 44).dsOffset, c.expectedDs) << c.partId;
    EXPECT_EQ(PlaceAt(heap(), numeric, 44).tdOffset, c.expectedTd) << c.partId;
  }
}

TEST_F(ControlLoadTest, StoredOffsetsWithoutATypeAreClearedWithTheClassesReport) {
  GiveCode(false);
  struct Case {
    const ControlKind &kind;
    const char *report;
  };
  const Case cases[] = {
      {kControls[0], "StdNumMeth::Load: clear dsOffset: h=0x"},
      {kControls[7], "TabControl::Load: clear dsOffset: h=0x"},
      {kControls[8], "TabArray::Load: clear dsOffset: h=0x"},
      {kControls[9], "IndArrMeth::Load: clear dsOffset: h=0x"},
  };
  for (const Case &c : cases) {
    const int32 object = Control(heap(), c.kind, 340, 0);
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(LoadOne(heap(), object), kErrNone); });
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    EXPECT_NE(out.find("dsOffset=340, partID=0"), std::string::npos) << out;
    EXPECT_EQ(PlaceAt(heap(), object, c.kind.placeAt).dsOffset, 0) << c.kind.name;
  }
}

TEST_F(ControlLoadTest, OlderVIsPlacesAreRepairedOrLeftAsTheirVersionSays) {
  GiveCode(false);
  // Radio Buttons before 0x07104002: a type-map offset that cannot be one
  // had its words stored byte-reversed.
  SetMutationVersion(0x07104001);
  const int32 radio = Control(heap(), kControls[10], int32(0x54010000), int32(0x1A000000));
  EXPECT_EQ(LoadOne(heap(), radio), kErrNone);
  EXPECT_EQ(PlaceAt(heap(), radio, 48).dsOffset, 340);
  EXPECT_EQ(PlaceAt(heap(), radio, 48).tdOffset, 26);
  // ... but not from that version on.
  SetMutationVersion(0x07104002);
  const int32 newer = Control(heap(), kControls[10], int32(0x54010000), int32(0x1A000000));
  EXPECT_EQ(LoadOne(heap(), newer), kErrBadData);

  // A Combo Box before 0x06502016 stored its place one word earlier.
  SetMutationVersion(0x06502015);
  const int32 combo = Control(heap(), kControls[13], 0, 0);
  PlaceAt(heap(), combo, 52) = {0, 30};
  EXPECT_EQ(LoadOne(heap(), combo), kErrNone);
  EXPECT_EQ(PlaceAt(heap(), combo, 56).dsOffset, 342);
  EXPECT_EQ(PlaceAt(heap(), combo, 56).tdOffset, 30);

  // A Path up to 0x06004022 has no place: its words are left alone.
  SetMutationVersion(0x06004022);
  const int32 path = Control(heap(), kControls[12], 77, 5);
  EXPECT_EQ(LoadOne(heap(), path), kErrNone);
  EXPECT_EQ(PlaceAt(heap(), path, 40).dsOffset, 77);

  // A Time Stamp up to 0x07004032 has its stored offset zeroed.
  SetMutationVersion(0x07004032);
  const int32 stamp = Control(heap(), kControls[11], 340, 16);
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(LoadOne(heap(), stamp), kErrNone); });
  EXPECT_NE(out.find("StdAbsTimeMeth::Load zeroed dsOffset"), std::string::npos) << out;
  EXPECT_EQ(PlaceAt(heap(), stamp, 40).dsOffset, 0);
}

TEST_F(ControlLoadTest, TypeChangedMarkOfASavedVIIsReportedAndCleared) {
  const int32 string = Place(heap(), kClassString, 40, panel());
  PanelPartOf(heap(), string)->flags = 0x8000 | kPartHidden;
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(LoadOne(heap(), string), kErrNone); });
  EXPECT_NE(out.find("typeChangedMask set in saved VI"), std::string::npos) << out;
  EXPECT_EQ(PanelPartOf(heap(), string)->flags, kPartHidden);
}

TEST_F(ControlLoadTest, ControllersLoseTheirInvalidateFlagAndRingsTheirStaleFlag) {
  GiveCode(false);
  const int32 dco = Control(heap(), kControls[14], 0, 16);
  PanelRecord<PanelFPDCO>(heap(), dco)->dco.flags = 0x5;
  EXPECT_EQ(LoadOne(heap(), dco), kErrNone);
  EXPECT_EQ(PanelRecord<PanelFPDCO>(heap(), dco)->dco.flags, 0x1u);
  EXPECT_EQ(PanelRecord<PanelFPDCO>(heap(), dco)->place.dsOffset, 336);

  const int32 ring = Control(heap(), kControls[5], 0, 16);
  PanelPartOf(heap(), ring)->flags = 0x80008;
  const int32 slide = Control(heap(), kControls[3], 0, 16);
  PanelRecord<PanelSlide>(heap(), slide)->imageLink = 0x1234;
  EXPECT_EQ(LoadOne(heap(), ring), kErrNone);
  EXPECT_EQ(LoadOne(heap(), slide), kErrNone);
  EXPECT_EQ(PanelPartOf(heap(), ring)->flags, kPartHidden);
  EXPECT_EQ(PanelRecord<PanelSlide>(heap(), slide)->imageLink, 0);
  EXPECT_EQ(PanelPartOf(heap(), slide)->flags, 0x400000u);
}

TEST_F(ControlLoadTest, DigitalTablesHandTheirFlagsToTheirCellsAndListboxesDropStaleState) {
  GiveCode(false);
  const int32 table = Control(heap(), kControls[15], 0, 16);
  const int32 cells = Place(heap(), kClassCosmetic, sizeof(PanelCosmetic), table, 100);
  PanelPartOf(heap(), table)->flags = 0x110 | kPartHidden;
  EXPECT_EQ(LoadOne(heap(), table), kErrNone);
  EXPECT_EQ(PanelPartOf(heap(), table)->flags, kPartHidden);
  EXPECT_EQ(PanelPartOf(heap(), cells)->flags, 0x110u);

  const int32 listbox = Control(heap(), kControls[19], 0, 16);
  PanelPartOf(heap(), listbox)->flags = 0x100000 | kPartHidden;
  *PanelRecord<int32>(heap(), listbox + 48) = 7;
  EXPECT_EQ(LoadOne(heap(), listbox), kErrNone);
  EXPECT_EQ(PanelPartOf(heap(), listbox)->flags, kPartHidden);
  EXPECT_EQ(*PanelRecord<int32>(heap(), listbox + 48), 0);
}

}  // namespace
