// The unit of a control: where its label is found, when it counts, and the
// conversion of its values, also through an object reference.
#include <complex>
#include <string>

#include "fixtures/rsrc_builder.h"
#include "tests/exec/units/units_control_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/obj_refs.h"
#include "zr/path.h"
#include "zr/resources.h"

namespace {

using tdb::Array;
using tdb::Cluster;
using tdb::Scalar;
using tdb::Str;

// Looks up the unit that applies to a control and converts values with it, first by object number
// and then through an object reference. A lookup finds the label through the control, its owners
// or its graph, checks it against the value's type, and hands back the label object with its
// scale, offset, type code and prefix; the conversions depend on the same label and fail when it
// is not valid. Found gathers one lookup's outputs. The last tests follow a reference from
// creation through the loss of its object or heap to its release.
struct Found {
  int32 label;
  double offset, scale;
  int32 typeCode, prefix;
};

class UnitControlUnitTest : public UnitControlTest {
 protected:
  // The outputs start at -1 so that a lookup without a unit can be seen to leave them alone. Since
  // -1 could also be a prefix exponent, the label being 0 is what tells that no unit was found.
  Found Get(int32 control) {
    Found f{0, -1, -1, -1, -1};
    f.label = UnitGetControlUnit(heap_, control, &f.offset, &f.scale, &f.typeCode, nullptr, &f.prefix);
    return f;
  }
};

TEST_F(UnitControlUnitTest, ALabelOfTheTypesUnitsGivesItsScaleOffsetAndPrefix) {
  // The prefix is that of the first unit only: "km/h" gives 3 although the whole scale is 1000 /
  // 3600. Prefix 0 means a first unit that could take one but has none, which differs from
  // kUnitNoPrefix for a label starting with a divisor. For the array and the cluster the type code
  // is the element's 0x1A, not the container's own.
  const struct {
    const char *what;
    tdb::Desc type;
    const char *label;
    double offset, scale;
    int32 typeCode, prefix;
  } cases[] = {
      {"kilometres on metres", Metres(), "km", 0, 1000, 0x1A, 3},
      {"millimetres", Metres(), "mm", 0, 1e-3, 0x1A, -3},
      {"plain metres", Metres(), "m", 0, 1, 0x1A, 0},
      {"kilometres per hour on a speed", Speed(), "km/h", 0, 1000.0 / 3600, 0x1A, 3},
      {"a divisor first has no prefix", Speed(), "/s m", 0, 1, 0x1A, kUnitNoPrefix},
      {"single precision", tdb::Unit(0x19, {{3, 1}}), "cm", 0, 1e-2, 0x19, -2},
      {"complex", tdb::Unit(0x1D, {{3, 1}}), "km", 0, 1000, 0x1D, 3},
      {"an array shows its element's unit", Array({-1}, Metres()), "km", 0, 1000, 0x1A, 3},
      {"a cluster its first element's", Cluster({Metres(), Scalar(3)}), "km", 0, 1000, 0x1A, 3},
  };
  for (const auto &c : cases) {
    const int32 control = Control(c.type);
    const int32 label = UnitLabel(control, c.label);
    const Found f = Get(control);
    EXPECT_EQ(f.label, label) << c.what;
    EXPECT_DOUBLE_EQ(f.offset, c.offset) << c.what;
    EXPECT_DOUBLE_EQ(f.scale, c.scale) << c.what;
    EXPECT_EQ(f.typeCode, c.typeCode) << c.what;
    EXPECT_EQ(f.prefix, c.prefix) << c.what;
    EXPECT_TRUE(UnitsCompatible(heap_, control)) << c.what;
  }
}

// None of these has a unit; the outputs are left alone.
TEST_F(UnitControlUnitTest, ControlsWithoutAValidUnitGiveNone) {
  // In the last row the metre element comes second. Only the first element counts, so a label that
  // fits a later one still gives no unit.
  const struct {
    const char *what;
    tdb::Desc type;
    const char *label;
  } cases[] = {
      {"the label's units are not the type's", Metres(), "s"},
      {"a plain label on a unit type", Metres(), ""},
      {"a label that does not parse", Metres(), "m x"},
      {"a definition operator in a label", Metres(), "* 2 m"},
      {"a type without units", Scalar(0x0A), "m"},
      {"a value that is no number", Str(), "m"},
      {"a cluster whose first element has no units", Cluster({Scalar(0x0A), Metres()}), "m"},
  };
  for (const auto &c : cases) {
    const int32 control = Control(c.type);
    UnitLabel(control, c.label);
    const Found f = Get(control);
    EXPECT_EQ(f.label, 0) << c.what;
    EXPECT_EQ(f.scale, -1) << c.what;
    EXPECT_FALSE(UnitsCompatible(heap_, control)) << c.what;
  }
}

TEST_F(UnitControlUnitTest, TheLabelIsSoughtUpThroughTheOwnersAControlIsAPartOf) {
  const int32 array = Control(Array({-1}, Metres()), kClassArray);
  const int32 label = UnitLabel(array, "km");
  // The element has no label of its own. Its part id 28 makes it a part of the array, so the
  // search moves up to the owner and finds "km" there.
  const int32 element = Control(Metres(), kClassNumeric, array, 28);
  EXPECT_EQ(Get(element).label, label);
  EXPECT_DOUBLE_EQ(Get(element).scale, 1000);
  // The label part's flag word comes along.
  PanelPartOf(heap_, label)->flags = 0x20400;
  int32 labelWord = 0;
  EXPECT_EQ(UnitGetControlUnit(heap_, element, nullptr, nullptr, nullptr, &labelWord, nullptr), label);
  EXPECT_EQ(labelWord, 0x20400);

  // A top-level control ends the search even when its owner has a label.
  const int32 top = Control(Metres(), kClassNumeric, array, 0);
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(Get(top).label, 0); });
  EXPECT_NE(out.find("didn't have a unit label"), std::string::npos) << out;
}

TEST_F(UnitControlUnitTest, GraphScalesTakeTheirLabelFromTheGraphAtTheirIndex) {
  const int32 graph = Control(Array({-1}, Scalar(0x0A)), kClassGraphChart);
  const int32 x = ScaleWithConversion(graph, 1, 0, 18);
  const int32 y0 = Place(heap_, kClassScale, sizeof(PanelScale), graph, 19, 0);
  const int32 y1 = Place(heap_, kClassScale, sizeof(PanelScale), graph, 19, 1);
  const int32 z = Place(heap_, kClassScale, sizeof(PanelScale), graph, 68, 0);
  // Label parts pair with scale parts by id: 71 serves scale 18, 72 serves 19 and 73 serves 68.
  // The part index then chooses among several of a kind, so y0 gets "km" and y1 "degF".
  const int32 xLabel = Label(graph, 71, "ms");
  Label(graph, 72, "km", 0);
  const int32 y1Label = Label(graph, 72, "degF", 1);
  const int32 zLabel = Label(graph, 73, "V");
  EXPECT_EQ(Get(x).label, xLabel);
  EXPECT_DOUBLE_EQ(Get(x).scale, 1e-3);
  // The graph's type has no units, yet "ms" is accepted here. On a numeric control the same type
  // code 0x0A with a unit label gives no unit.
  EXPECT_EQ(Get(x).typeCode, 0x0A);
  EXPECT_EQ(Get(y1).label, y1Label);
  EXPECT_DOUBLE_EQ(Get(y1).scale, 5.0 / 9);
  EXPECT_DOUBLE_EQ(Get(y0).scale, 1000);
  EXPECT_EQ(Get(z).label, zLabel);

  // Other scales and the graph itself have no unit.
  const int32 numeric = Control(Metres());
  UnitLabel(numeric, "m");
  const int32 slideScale = ScaleWithConversion(numeric, 1, 0);
  // The numeric's own label is valid, but a scale that is not part of a graph does not take it
  // over.
  EXPECT_EQ(Get(slideScale).label, 0);
  EXPECT_EQ(Get(graph).label, 0);
  // A scale index the graph has no label for.
  const int32 y2 = Place(heap_, kClassScale, sizeof(PanelScale), graph, 19, 2);
  // The lookup does not fall back to index 0, whose label is "km".
  EXPECT_EQ(Get(y2).label, 0);
}

TEST_F(UnitControlUnitTest, ALabelOver255BytesIsReplacedInTheLabelToo) {
  const int32 control = Control(Metres());
  // A Pascal string keeps its length in one byte, so 255 is the longest text it can hold. Looking
  // up the unit rewrites a longer label, which makes this lookup change the heap.
  const int32 label = UnitLabel(control, std::string(300, 'm'));
  // Without the engine's resources the replacement text is empty, which is
  // no unit of a metre type.
  EXPECT_EQ(Get(control).label, 0);
  EXPECT_EQ(LabelText(label), "");
}

TEST_F(UnitControlUnitTest, ALabelOver255BytesTakesTheTextTheEngineResourcesGiveForIt) {
  ASSERT_EQ(RMgrInit(), kErrNone);
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  // The first string of the list becomes the label text; the second is there to show that it is
  // not taken.
  const Bytes file = RsrcBuilder().Add("STR#", 11190, StringList({"m", "not this one"})).Build();
  WriteFile(folder + "/zrapp.rsc", std::string(file.begin(), file.end()));
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(folder.data()), int32(folder.size()), &path), kErrNone);
  ASSERT_EQ(OpenEngineResourcesIn(path), kErrNone);
  FDestroyPath(&path);

  const int32 control = Control(Metres());
  // 256 bytes is the shortest text over the limit. The scale of 1 below belongs to the replacement
  // "m", so the new text is parsed in the same lookup that stored it.
  const int32 label = UnitLabel(control, std::string(256, 'k'));
  EXPECT_EQ(Get(control).label, label);
  EXPECT_DOUBLE_EQ(Get(control).scale, 1);
  EXPECT_EQ(LabelText(label), "m");
  // The test before this one expects no engine resources, so they must not stay open after this
  // test.
  CloseEngineResources();
}

TEST_F(UnitControlUnitTest, ConversionsGoBetweenTheLabelsUnitAndBaseUnits) {
  const int32 fahrenheit = Control(Kelvins());
  UnitLabel(fahrenheit, "degF");
  double value = 212, base = 0;
  // 1 converts from the label's unit to base units and 0 goes back. Here (212 + 459.67) * 5 / 9 =
  // 373.15, so the offset is part of the conversion and not just the scale.
  ASSERT_TRUE(UnitConvertNumbers(heap_, fahrenheit, &value, 1, &base));
  EXPECT_NEAR(base, 373.15, 1e-9);
  ASSERT_TRUE(UnitConvertNumbers(heap_, fahrenheit, &base, 0, &value));
  EXPECT_NEAR(value, 212, 1e-9);

  const int32 single = Control(tdb::Unit(0x19, {{3, 1}}));
  UnitLabel(single, "km");
  // The buffers are in the control's own number format: type code 0x19 takes floats, and the
  // complex case below takes pairs of doubles whose two parts are both scaled.
  const float km = 1.5f;
  float metres = 0;
  int32 prefix = 0;
  ASSERT_TRUE(UnitConvertWithPrefix(heap_, single, &km, 1, &metres, &prefix));
  EXPECT_FLOAT_EQ(metres, 1500);
  EXPECT_EQ(prefix, 3);

  const int32 complex = Control(tdb::Unit(0x1D, {{3, 1}}));
  UnitLabel(complex, "km");
  const std::complex<double> z(1, -2);
  std::complex<double> zBase;
  ASSERT_TRUE(UnitConvertNumbers(heap_, complex, &z, 1, &zBase));
  EXPECT_EQ(zBase, std::complex<double>(1000, -2000));

  // No valid unit: nothing is written.
  const int32 wrong = Control(Metres());
  UnitLabel(wrong, "s");
  double untouched = 7;
  EXPECT_FALSE(UnitConvertNumbers(heap_, wrong, &value, 1, &untouched));
  EXPECT_EQ(untouched, 7);
}

TEST_F(UnitControlUnitTest, ConversionFromOutsideGoesThroughAControlReference) {
  const int32 control = Control(Metres());
  UnitLabel(control, "km");
  uInt32 ref = 0;
  ASSERT_EQ(ZRObjRefForObject(vi(), control, &ref), kErrNone);
  uInt32 again = 0;
  ASSERT_EQ(ZRObjRefForObject(vi(), control, &again), kErrNone);
  // Asking again for the same object gives the same reference. It is not counted: the single
  // release at the end of the test makes it invalid, and a second release fails.
  EXPECT_EQ(again, ref);

  double km = 2.5, metres = 0;
  EXPECT_EQ(UnitConversionFromG(&ref, &km, 1, &metres), kErrNone);
  EXPECT_DOUBLE_EQ(metres, 2500);

  // A control without a valid unit, and one whose value is no number.
  const int32 plain = Control(Scalar(0x0A));
  UnitLabel(plain, "m");
  const int32 text = Control(Str(), kClassString);
  uInt32 plainRef = 0, textRef = 0;
  ASSERT_EQ(ZRObjRefForObject(vi(), plain, &plainRef), kErrNone);
  ASSERT_EQ(ZRObjRefForObject(vi(), text, &textRef), kErrNone);
  // The 9 must survive the failing calls that follow, since a failed conversion writes no result.
  metres = 9;
  EXPECT_EQ(UnitConversionFromG(&plainRef, &km, 1, &metres), 1);
  EXPECT_EQ(UnitConversionFromG(&textRef, &km, 1, &metres), 1);
  EXPECT_EQ(metres, 9);

  // References that name nothing, and missing arguments.
  const uInt32 none = 0, unknown = ref + 1000;
  EXPECT_EQ(UnitConversionFromG(&none, &km, 1, &metres), kErrObjRefInvalid);
  EXPECT_EQ(UnitConversionFromG(&unknown, &km, 1, &metres), kErrObjRefInvalid);
  EXPECT_EQ(UnitConversionFromG(nullptr, &km, 1, &metres), 1);
  EXPECT_EQ(UnitConversionFromG(&ref, nullptr, 1, &metres), 1);

  // The referenced object is gone.
  DisposeObject(heap_, text);
  // The reference is still known but its object is not, which gives 42 and a message instead of
  // kErrObjRefInvalid. It can still be released below.
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(UnitConversionFromG(&textRef, &km, 1, &metres), 42); });
  EXPECT_NE(out.find("Object not found."), std::string::npos) << out;

  for (const uInt32 r : {ref, plainRef, textRef}) EXPECT_EQ(ZRObjRefRelease(r), kErrNone);
  EXPECT_EQ(UnitConversionFromG(&ref, &km, 1, &metres), kErrObjRefInvalid);
  EXPECT_EQ(ZRObjRefRelease(ref), kErrObjRefInvalid);
}

TEST_F(UnitControlUnitTest, AReferenceNamesNothingOnceItsHeapIsDisposed) {
  // A second VI with its own heap is used because the test disposes of the heap itself, while the
  // fixture's heap is still needed by TearDown.
  VI other;
  other.fpHeap = NewObjHeap(64, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  ASSERT_NE(other.fpHeap, nullptr);
  const int32 control = NewObject(other.fpHeap, sizeof(PanelNumeric), kClassNumeric);
  uInt32 ref = 0;
  ASSERT_EQ(ZRObjRefForObject(&other, control, &ref), kErrNone);
  uInt32 bad = 0;
  EXPECT_EQ(ZRObjRefForObject(&other, control + 4, &bad), 1);  // no object there
  ObjHeap heap = nullptr;
  int32 object = 0;
  ASSERT_EQ(ResolveControlRef(ref, &heap, &object), kErrNone);
  EXPECT_EQ(heap, other.fpHeap);
  EXPECT_EQ(object, control);
  ASSERT_EQ(DisposeObjHeap(other.fpHeap), kErrNone);
  // Disposing of the heap is enough to make the reference resolve to nothing. Both outputs still
  // hold the values from the successful call, so the null and 0 checked next show that a failure
  // clears them.
  EXPECT_EQ(ResolveControlRef(ref, &heap, &object), kErrObjRefInvalid);
  EXPECT_EQ(heap, nullptr);
  EXPECT_EQ(object, 0);
  // The reference outlives its heap and still has to be released, which succeeds.
  EXPECT_EQ(ZRObjRefRelease(ref), kErrNone);
}

}  // namespace
