// The VI-server object type of panel objects and the object id of a
// strictly typed control reference, on panels built in memory with
// controls of given data types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/panel/panel_fixture.h"
#include "zr/call_by_ref.h"
#include "zr/memory.h"
#include "zr/om_id.h"
#include "zr/server.h"

namespace {
using paneltest::Place;
using Bytes = std::vector<uInt8>;

// Places objects on an in-memory panel heap, sets the few record fields a case depends on, and
// compares GetZRObjType and ControlRefType with literal numbers and bytes. Object creates the
// records and registers a data type for controls that have one; RefType turns a returned id into
// bytes and releases it. The number GetZRObjType gives a control comes back as the second 16-bit
// word of its object id, 18 for a numeric, so the two result tables have to agree. The case tables
// create their objects while they are initialised, before the loops query them.
constexpr int32 kControlSize = 100;  // room for the largest record a case reads (a Graph/Chart)

// Each test gets a new VI and works on that VI's panel heap, so objects do not carry over between
// tests.
class ControlTypesTest : public paneltest::PanelHeapTest {
 protected:
  static void SetUpTestSuite() {
    PanelHeapTest::SetUpTestSuite();
    // Object registers type descriptors, which needs the type manager running.
    EnsureTypeManager();
  }
  void SetUp() override {
    vi_ = std::make_unique<TestVI>();
    // The heap is borrowed from the VI: no test disposes it, and it must not be used once vi_ is
    // reset.
    heap_ = vi_->fp();
    ASSERT_NE(heap_, nullptr);
  }
  void TearDown() override {
    vi_.reset();
    PanelHeapTest::TearDown();
  }

  // An object of the class; with a type, a control showing values of it.
  int32 Object(int32 classId, const tdb::Desc *type = nullptr, int32 owner = 0, int16 partId = 0) {
    // Each object gets the same generous size, so a test may write the fields of any record it
    // uses, whatever the class.
    const int32 object = Place(heap_, classId, kControlSize, owner, partId);
    if (type) {
      const Bytes td = type->Native();
      PanelRecord<PanelDDO>(heap_, object)->typeId = NewTypeIDForTD(heap_, td.data());
      // A zero id would leave the control without a type, and later expectations would fail for a
      // misleading reason.
      EXPECT_NE(PanelRecord<PanelDDO>(heap_, object)->typeId, 0);
    }
    return object;
  }
  // Lets a case pass a temporary descriptor; its address is used only until the call returns.
  int32 Object(int32 classId, const tdb::Desc &type) { return Object(classId, &type); }

  // The object id's bytes; empty for null.
  Bytes RefType(int32 object) {
    UPtr id = ControlRefType(heap_, object);
    if (!id) return {};
    // An object id is a 4-byte head followed by a descriptor, so a Boolean's id is 4 + 4 = 8
    // bytes. Ids of other kinds have a different layout and are measured by OMIdSize.
    const int32 size = OMIdKind(id) == kRefKindObject ? 4 + TDSize(id + 4) : OMIdSize(id, false);
    Bytes bytes(id, id + size);
    // The returned id belongs to the caller, so it is copied first and then freed.
    EXPECT_EQ(AZDisposePtr(id), kErrNone);
    return bytes;
  }

  std::unique_ptr<TestVI> vi_;
  ObjHeap heap_ = nullptr;
};

// Sub kinds 1 to 4 have fixed answers and 5 gives 0, while 0 and -1 fall through to the object's
// class, here 18.
TEST_F(ControlTypesTest, SubKindsAndHeapsWithoutPanelObjects) {
  const int32 numeric = Object(kClassNumeric);
  const struct {
    int32 subKind, expected;
  } subKinds[] = {{1, 37}, {2, 38}, {3, 16440}, {4, 56}, {5, 0}, {0, 18}, {-1, 18}};
  for (const auto &c : subKinds) EXPECT_EQ(GetZRObjType(heap_, numeric, c.subKind, 1), c.expected) << c.subKind;

  ObjHeap types = paneltest::NewPanelHeap(kObjHeapTypes);
  // The same class gives 18 on a panel heap, so the different answers below come from the kind of
  // heap alone.
  const int32 inTypes = Place(types, kClassNumeric, kControlSize, 0);
  EXPECT_EQ(GetZRObjType(types, inTypes, 0, 1), 3) << "complaining: the scripting-class answer";
  EXPECT_EQ(GetZRObjType(types, inTypes, 0, 0), 0);
  EXPECT_EQ(GetZRObjType(types, inTypes, 2, 0), 38) << "a sub kind decides before the heap";
  EXPECT_EQ(DisposeObjHeap(types), kErrNone);
  // A null heap gives 0 and is not an error.
  EXPECT_EQ(GetZRObjType(nullptr, 0, 0, 0), 0);
}

TEST_F(ControlTypesTest, ObjectTypesByClassAndFields) {
  using namespace tdb;
  const int32 graph = Object(kClassGraphChart), slide = Object(kClassSlide), plain = Object(kClassNumeric);
  // The kinds used sit at the edges of the ranges: 103 gives 23, 104 and 106 give 25, 107 gives 23
  // again, and 199 is still a chart while 200 falls back to 24.
  auto graphOfKind = [&](int16 kind) {
    const int32 g = Object(kClassGraphChart);
    PanelRecord<PanelGraph>(heap_, g)->kind = kind;
    return g;
  };
  // The answer depends on the owner's class as well as the flags: a plain scale is 42 on a graph,
  // 52 on a slide and 40 elsewhere. The flags are added to those already set, so the part's other
  // bits survive.
  auto scale = [&](int32 owner, uInt32 flags) {
    const int32 s = Object(kClassScale, nullptr, owner, kPartSlideScale);
    PanelPartOf(heap_, s)->flags |= flags;
    return s;
  };
  const int32 typeDef = Object(kClassTypeDefinition);
  const Desc enumeration = Enum(0x16, {"Off", "On"});
  // The control is found through its owner and part id, so its own id is not kept. Being a ring of
  // an enumeration, it makes the type definition answer 35, where a numeric ring would give 34.
  Object(kClassRing, &enumeration, typeDef, kPartTypeDefControl);
  // The descriptors take this string by address, so it must live until the table below is built.
  const std::string second = "lib";
  const struct {
    const char *what;
    int32 object, expected;
  } cases[] = {
      {"a numeric", plain, 18},
      {"a label", Object(kClassLabel, nullptr, 0, kPartLabel), 5},
      {"a numeric's text", Object(kClassLabel, nullptr, 0, kPartNumericText), 39},
      {"a numeric label as text", Object(kClassNumericLabel, nullptr, 0, kPartNumericText), 39},
      {"a decoration (table)", Object(kClassCosmetic), 4},
      {"a Boolean (table)", Object(kClassBoolean), 8},
      {"a cluster (table)", Object(kClassCluster), 30},
      {"radio buttons (table)", Object(kClassRadioButtons), 72},
      {"a page (table)", Object(kClassPage), 54},
      {"a pixmap", Object(kClassPixmap), 3},
      {"a table, its option byte not laid out", Object(kClassStdTable), 13},
      {"a tag, its kind not laid out", Object(kClassTag), 28},
      {"a tab control", Object(kClassTabControl), 55},
      {"an HTML control", Object(kClassHTMLControl), 73},
      {"a ring of an enumeration", Object(kClassRing, Enum(0x16, {"Off", "On"})), 35},
      {"a ring of a number", Object(kClassRing, Scalar(0x06)), 34},
      {"a type definition: its control's type", typeDef, 35},
      {"a type definition without its control", Object(kClassTypeDefinition), 0},
      {"a data controller: no class", Object(kClassDataController), 0},
      {"intensity graph", graphOfKind(3), 26},
      {"intensity graph, transposed", graphOfKind(4), 26},
      {"graph kind 0", graphOfKind(0), 24},
      {"graph kind 5", graphOfKind(5), 24},
      {"waveform chart 101", graphOfKind(101), 23},
      {"waveform chart 103", graphOfKind(103), 23},
      {"intensity chart 104", graphOfKind(104), 25},
      {"intensity chart 106", graphOfKind(106), 25},
      {"waveform chart 107", graphOfKind(107), 23},
      {"waveform chart 199", graphOfKind(199), 23},
      {"graph kind 200", graphOfKind(200), 24},
      {"a graph's scale", scale(graph, 0), 42},
      {"a graph's colour scale", scale(graph, 0x40000), 43},
      {"a slide's scale", scale(slide, 0), 52},
      {"a rotary colour scale", scale(slide, 0x10000), 69},
      {"a scale of another owner", scale(plain, 0), 40},
      {"a colour scale of another owner", scale(plain, 0x40000), 41},
      {"a refnum of kind 14", Object(kClassRefNum, RefnumString(14, "Instr")), 50},
      {"a refnum of kind 15", Object(kClassRefNum, RefnumString(15, "Com")), 51},
      {"a data-acquisition refnum", Object(kClassRefNum, RefnumGeneric(20, "QJDAQ", &second)), 57},
      {"a generic refnum of kind 20", Object(kClassRefNum, RefnumGeneric(20, "Other", &second)), 68},
      {"a generic refnum of kind 21", Object(kClassRefNum, RefnumGeneric(21, "Other", nullptr)), 67},
      {"a generic refnum of kind 26", Object(kClassRefNum, RefnumGeneric(26, "Other", nullptr)), 16468},
      {"a generic refnum of kind 28", Object(kClassRefNum, RefnumGeneric(28, "Other", nullptr)), 16471},
      {"a generic refnum of kind 29", Object(kClassRefNum, RefnumGeneric(29, "QJDAQ", nullptr)), 57},
      {"a generic refnum of kind 29", Object(kClassRefNum, RefnumGeneric(29, "Other", nullptr)), 16469},
      {"a VI refnum", Object(kClassRefNum, RefnumObject(2, Scalar(0))), 58},
      {"a control refnum", Object(kClassRefNum, RefnumObject(18, Scalar(0))), 59},
      {"a file refnum", Object(kClassRefNum, Refnum(2)), 9},
      {"a refnum control of a number", Object(kClassRefNum, Scalar(0x03)), 9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // With the last argument 0, an object without a type yields 0; the check after the loop passes
    // 1 and gets 3 for the same class.
    EXPECT_EQ(GetZRObjType(heap_, c.object, 0, 0), c.expected);
  }
  EXPECT_EQ(GetZRObjType(heap_, Object(kClassDataController), 0, 1), 3) << "complaining";
}

// Object ids written by hand: {u16 kind 8, u16 object type, descriptor},
// in machine order.
TEST_F(ControlTypesTest, StrictControlTypes) {
  using namespace tdb;
  // Reads as kind 8, object type 8, then a descriptor of size 4 with code 0 and flags 0: the void
  // type standing where the Boolean's 0x21 would be.
  const Bytes voidOf8 = {8, 0, 8, 0, 4, 0, 0x00, 0};
  const Desc boolean = Scalar(0x21);
  // The flag 0x20000 is what makes the Boolean latched. Its data type stays 0x21, so a void result
  // can only come from the flag.
  auto latched = [&](int32 owner, int16 partId = 0) {
    const int32 b = Object(kClassBoolean, &boolean, owner, partId);
    PanelPartOf(heap_, b)->flags |= 0x20000;
    return b;
  };
  // The cluster's registered type is always a cluster of one Boolean, whatever its elements are.
  // The case holding a number therefore expects 0x21 in its id: the elements only decide whether
  // the type is given or replaced by void.
  auto clusterOf = [&](std::vector<int32> elements) {
    const int32 cluster = Object(kClassCluster, Cluster({Scalar(0x21)}));
    int32 list = NewObject(heap_, 4, paneltest::kListClass);
    for (int32 e : elements) EXPECT_EQ(ObjListInsert(heap_, &list, e, 0x7FFFFFFF), kErrNone);
    // The list is stored after the insertions, because they receive its id by address and may
    // change it. Zero means that the cluster has no elements.
    PanelRecord<PanelCluster>(heap_, cluster)->elements = elements.empty() ? 0 : list;
    return cluster;
  };
  // As with clusters, the type is fixed as an array of Booleans; a missing element (0) or a
  // latched one turns the result into void.
  auto arrayOf = [&](int32 element) {
    const int32 array = Object(kClassArray, Array({-1}, Scalar(0x21)));
    PanelRecord<PanelArray>(heap_, array)->element = element;
    return array;
  };
  const int32 typeDef = Object(kClassTypeDefinition, Scalar(0x21));
  // The type definition's id is expected to follow this control: object type 8 and, because of the
  // latch, a void type.
  latched(typeDef, kPartTypeDefControl);
  // Its id is not of kind 8 but the refnum's own: kind 14, length 4, the four letters and a
  // padding byte, 8 bytes in all.
  const int32 plugIn = Object(kClassPlugInControl, RefnumString(14, "Plug"));

  // Strings, tables and paths give void although they have a type, and so does a refnum with an
  // empty class name. For the class Ab the descriptor's size is 10: size 2, code and flags 2, kind
  // 2, length 1, letters 2, padding 1.
  const struct {
    const char *what;
    int32 object;
    Bytes expected;
  } cases[] = {
      {"a named number: the type without its name", Object(kClassNumeric, Scalar(0x0A).Name("Volts")),
       {8, 0, 18, 0, 4, 0, 0x0A, 0}},
      {"a Boolean", Object(kClassBoolean, Scalar(0x21)), {8, 0, 8, 0, 4, 0, 0x21, 0}},
      {"a latched Boolean", latched(0), voidOf8},
      {"a cluster holding a latched Boolean", clusterOf({Object(kClassNumeric, Scalar(3)), latched(0)}),
       {8, 0, 30, 0, 4, 0, 0x00, 0}},
      {"an empty cluster", clusterOf({}), {8, 0, 30, 0, 4, 0, 0x00, 0}},
      {"a cluster of a number", clusterOf({Object(kClassNumeric, Scalar(3))}),
       {8, 0, 30, 0, 10, 0, 0x50, 0, 1, 0, 4, 0, 0x21, 0}},
      {"an array without element", arrayOf(0), {8, 0, 14, 0, 4, 0, 0x00, 0}},
      {"an array of latched Booleans", arrayOf(latched(0)), {8, 0, 14, 0, 4, 0, 0x00, 0}},
      {"a type definition of a latched Boolean", typeDef, {8, 0, 8, 0, 4, 0, 0x00, 0}},
      {"a string", Object(kClassString, Str()), {8, 0, 27, 0, 4, 0, 0x00, 0}},
      {"a table", Object(kClassStdTable, Array({-1, -1}, Str())), {8, 0, 13, 0, 4, 0, 0x00, 0}},
      {"a path", Object(kClassPath, Str(-1, 0x32)), {8, 0, 11, 0, 4, 0, 0x00, 0}},
      {"a refnum of an unnamed class", Object(kClassRefNum, RefnumString(14, "")), {8, 0, 50, 0, 4, 0, 0x00, 0}},
      {"a refnum of a named class", Object(kClassRefNum, RefnumString(14, "Ab")),
       {8, 0, 50, 0, 10, 0, 0x70, 0, 14, 0, 2, 'A', 'b', 0}},
      {"a plug-in control: its refnum's id", plugIn, {14, 0, 4, 'P', 'l', 'u', 'g', 0}},
      {"a type flagged 0x01", Object(kClassNumeric, Scalar(0x0A).Flags(0x01)), {}},
      {"a label: no control", Object(kClassLabel, nullptr, 0, kPartLabel), {}},
      {"a control without a VI-server type", Object(kClassTypeDefinition), {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // An empty expected vector means a null id, as for a label, which is not a control, or a type
    // definition without its control.
    EXPECT_EQ(RefType(c.object), c.expected);
  }
  // Called directly rather than through RefType, which would pass the fixture's own heap instead
  // of a null one.
  EXPECT_EQ(ControlRefType(nullptr, 0), nullptr);
}

}  // namespace
