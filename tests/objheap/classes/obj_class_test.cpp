// The class table and method dispatch: the 78 classes with their records
// (checked against the class list typed from the format, not read back
// from the engine's rows), kind-of across parent chains, lookups by name
// (the 19 counted characters of "Base Listbox Contro"), objects created by
// class name, and the defaults that dispatch reaches before any panel
// subsystem replaces a slot.
#include "zr/obj_class.h"

#include <cstring>
#include <string>
#include <vector>

#include "objheap/heap/objheap_internal.h"
#include "tests/objheap/objheap_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using namespace heaptest;

using ObjClassTest = ObjHeapTest;

std::vector<uInt8> ObjClassPName(const std::string &text) {
  std::vector<uInt8> p{uInt8(text.size())};
  p.insert(p.end(), text.begin(), text.end());
  return p;
}

struct ClassExpectation {
  int32 id;
  const char *name;
  int32 parent, size;
  const char *family;
  int32 slots;
};
const ClassExpectation kClasses[] = {
    {5, "PrVIPartList", -1, 64, "OBDP", 146},
    {6, "GenericObject", -1, 2, "GNRC", 146},
    {7, "List", -1, 8, "LIST", 146},
    {8, "DataObject", -1, 2, "GNRC", 146},
    {9, "Cosmetic", 201, 36, "COSM", 146},
    {10, "Label", 9, 40, "COSM", 146},
    {11, "MultiCosmetic", 9, 44, "COSM", 146},
    {12, "BigMultiCosmetic", 9, 60, "COSM", 146},
    {13, "MultiLabel", 10, 48, "COSM", 146},
    {14, "BigMultiLabel", 13, 68, "COSM", 146},
    {17, "DataController", -1, 20, "DCO ", 146},
    {18, "FrontPanelDataController", 17, 36, "DCO ", 146},
    {76, "Front Panel", 83, 76, "FPSC", 149},
    {77, "DataDisplayObject", 172, 40, "DDO ", 148},
    {79, "Boolean", 77, 48, "DDO ", 148},
    {80, "Numeric", 77, 52, "DDO ", 148},
    {81, "String", 77, 40, "DDO ", 148},
    {82, "Array", 77, 60, "DDO ", 148},
    {83, "Cluster", 77, 48, "DDO ", 149},
    {85, "RefNum", 77, 44, "DDO ", 148},
    {86, "Color Box", 80, 56, "DDO ", 148},
    {87, "Ring", 80, 68, "DDO ", 148},
    {88, "Slide", 80, 60, "DDO ", 148},
    {89, "Knob", 88, 68, "DDO ", 148},
    {91, "Path", 77, 48, "DDO ", 148},
    {92, "Table", 77, 88, "DDO ", 148},
    {94, "Graph/Chart", 77, 100, "DDO ", 148},
    {95, "Picture", 77, 64, "DDO ", 148},
    {96, "Pixmap", 77, 72, "DDO ", 148},
    {97, "UserItem", 77, 40, "DDO ", 148},
    {100, "Type Definition", 77, 52, "DDO ", 148},
    {101, "Color Ramp", 80, 68, "DDO ", 148},
    {104, "Annex", 201, 44, "COSM", 146},
    {105, "Listbox", 77, 64, "DDO ", 148},
    {124, "CrossList", 7, 8, "LIST", 146},
    {126, "ObjHeapHdrExtension", -1, 148, "GNRC", 146},
    {127, "Connector Pane", -1, 32, "GNRC", 146},
    {130, "InstrumentTypeRecord", -1, 12, "GNRC", 146},
    {131, "TypeDescriptor", 8, 2, "GNRC", 146},
    {132, "EditSelRec", -1, 4, "BKUP", 146},
    {133, "Backup Heap Extension", -1, 4, "BKUP", 146},
    {134, "Transaction Table", -1, 4, "BKUP", 146},
    {135, "TextSelRec", -1, 4, "BKUP", 146},
    {136, "Object Info Table", -1, 4, "BKUP", 146},
    {137, "Recipe Backup", -1, 4, "BKUP", 146},
    {138, "Recipe", -1, 4, "BKUP", 146},
    {139, "Data Backup", -1, 4, "BKUP", 146},
    {143, "Scale", 172, 56, "DDO ", 146},
    {148, "Tag", 81, 76, "DDO ", 148},
    {149, "SelLabel", 10, 48, "COSM", 146},
    {166, "WizardData", 201, 44, "COSM", 146},
    {171, "OleVariant", 77, 40, "DDO ", 148},
    {172, "GrouperObject", 201, 28, "DDO ", 146},
    {175, "ActiveX Container", 77, 56, "DDO ", 148},
    {177, "SubVIFromSel Backup", -1, 4, "BKUP", 146},
    {178, "SelList Backup", -1, 4, "BKUP", 146},
    {181, "Combo Box", 81, 64, "DDO ", 148},
    {184, "MeasurementData", 77, 40, "DDO ", 148},
    {193, "CLStrObject", -1, 5, "GNRC", 146},
    {194, "ZrVariant", 77, 40, "DDO ", 148},
    {195, "Tab Control", 77, 52, "DDO ", 148},
    {199, "Page", -1, 24, "GNRC", 146},
    {200, "Tab Array", 77, 64, "DDO ", 148},
    {201, "Part", -1, 24, "GNRC", 146},
    {207, "SubPanelControl", 77, 80, "DDO ", 148},
    {210, "Grid Part", 172, 48, "DDO ", 146},
    {223, "Time Stamp", 77, 48, "DDO ", 148},
    {224, "Numeric Label", 10, 44, "COSM", 146},
    {225, "Table Control", 233, 72, "DDO ", 148},
    {226, "Digital Table", 77, 72, "DDO ", 148},
    {230, "Listbox Control", 234, 96, "DDO ", 148},
    {231, "Tree Control", 234, 100, "DDO ", 148},
    {233, "Base Table Control", 77, 72, "DDO ", 148},
    {234, "Base Listbox Contro", 233, 92, "DDO ", 148},
    {238, "Plug-in Control", 77, 60, "DDO ", 148},
    {239, "Radio Buttons", 83, 56, "DDO ", 149},
    {247, "SubVIFromCodeGen Backup", -1, 4, "BKUP", 146},
    {306, "HTML Control", 77, 48, "DDO ", 148},
};

TEST_F(ObjClassTest, TheTableHoldsTheSeventyEightClassesAndNothingElse) {
  ASSERT_EQ(std::size(kClasses), 78u);
  std::vector<bool> expected(kClassTableSize, false);
  for (const ClassExpectation &e : kClasses) {
    SCOPED_TRACE(e.name);
    expected[size_t(e.id)] = true;
    const objheap::ObjClass *c = objheap::ClassRecord(e.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->info.name[0], strlen(e.name));
    EXPECT_EQ(memcmp(c->info.name + 1, e.name, strlen(e.name)), 0);
    EXPECT_EQ(c->info.parent, e.parent);
    EXPECT_EQ(c->info.size, e.size);
    EXPECT_EQ(memcmp(&c->info.family, e.family, 4), 0);
    EXPECT_EQ(c->slotCount, e.slots);
    EXPECT_EQ(ClassIDFromName(ObjClassPName(e.name).data()), e.id);
  }
  for (int32 id = 0; id < kClassTableSize; ++id) {
    if (!expected[size_t(id)]) {
      EXPECT_EQ(objheap::ClassRecord(id), nullptr) << id;
    }
  }
  EXPECT_EQ(objheap::ClassRecord(-1), nullptr);
  EXPECT_EQ(objheap::ClassRecord(kClassTableSize), nullptr);
}

// The record of class 234 as stored: the length byte counts 19 of the 20
// characters, then zero fill to 32 bytes.
TEST_F(ObjClassTest, BaseListboxControlKeepsItsTwentiethCharacterUncounted) {
  uInt8 expected[32] = {19,  'B', 'a', 's', 'e', ' ', 'L', 'i', 's', 't', 'b',
                        'o', 'x', ' ', 'C', 'o', 'n', 't', 'r', 'o', 'l'};
  const objheap::ObjClass *c = objheap::ClassRecord(234);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(memcmp(c->info.name, expected, 32), 0);
  EXPECT_EQ(ClassIDFromName(ObjClassPName("Base Listbox Control").data()), 0);
  EXPECT_EQ(ClassIDFromName(ObjClassPName("Base Listbox Contro").data()), 234);
}

TEST_F(ObjClassTest, ClassIDFromNameComparesBytesAndLength) {
  struct Row {
    std::string name;
    int32 id;
  };
  const Row rows[] = {
      {"Front Panel", 76}, {"front panel", 0}, {"Front Panel ", 0},        {"Front Pane", 0}, {"", 0},
      {"Knob", 89},        {"Part", 201},      {std::string(255, 'x'), 0},
  };
  for (const Row &row : rows) EXPECT_EQ(ClassIDFromName(ObjClassPName(row.name).data()), row.id) << row.name;
  EXPECT_EQ(ClassIDFromName(nullptr), 0);
}

// Pairs of class ids and whether the first is a kind of the second.
struct KindRow {
  int32 classId, ancestorId;
  Bool32 expected;
};
const KindRow kKinds[] = {
    {89, 80, 1},  // "Knob" under "Slide" under "Numeric"
    {89, 77, 1},
    {89, 201, 1},
    {80, 89, 0},
    {6, 6, 1},
    {76, 83, 1},
    {239, 77, 1},
    {9, 77, 0},
    {231, 233, 1},
    {10, 9, 1},
    {9, 10, 0},
    {124, 7, 1},
    {7, 124, 0},
    {5, 6, 0},
    // Ids outside the table or naming no class are never kinds of anything.
    {3, 3, 0},
    {0, 0, 0},
    {-1, -1, 0},
    {307, 307, 0},
    {89, 3, 0},
    {3, 89, 0},
    {89, -1, 0},
    {5000, 77, 0},
};

TEST_F(ObjClassTest, ClassIsKindOfFollowsParents) {
  for (const KindRow &row : kKinds)
    EXPECT_EQ(ClassIsKindOf(row.classId, row.ancestorId), row.expected) << row.classId << " of " << row.ancestorId;
}

// An object is a kind of what its class is a kind of: the object's
// question reads the same ancestry as the class's, for every pair whose
// first class is one an object can have.
TEST_F(ObjClassTest, ObjIsKindOfAnswersAsItsClass) {
  ObjHeap heap = MakeHeap(4000);
  for (const KindRow &row : kKinds) {
    if (!objheap::ClassRecord(row.classId)) continue;
    const int32 object = NewObject(heap, 8, row.classId);
    ASSERT_NE(object, 0) << row.classId;
    EXPECT_EQ(ObjIsKindOf(heap, object, row.ancestorId), row.expected) << row.classId << " of " << row.ancestorId;
  }
}

TEST_F(ObjClassTest, ObjectsByClassNameAndTheirKind) {
  ObjHeap heap = MakeHeap(400);
  const int32 label = NewObjectByClassName(heap, ObjClassPName("Label").data());
  ASSERT_NE(label, 0);
  EXPECT_EQ(GetObjSize(heap, label), 40);
  EXPECT_EQ(Word(heap, label - 4), 10u);
  EXPECT_TRUE(ObjIsKindOf(heap, label, 9));
  EXPECT_FALSE(ObjIsKindOf(heap, label, 77));
  EXPECT_FALSE(ObjIsKindOf(heap, 0, 10));
  EXPECT_FALSE(ObjIsKindOf(nullptr, label, 10));
  // The odd instance size of "CLStrObject" gives its even object length.
  const int32 strings = NewObjectByClassName(heap, ObjClassPName("CLStrObject").data());
  ASSERT_NE(strings, 0);
  EXPECT_EQ(GetObjSize(heap, strings), 6);
  EXPECT_EQ(NewObjectByClassName(heap, ObjClassPName("Labels").data()), 0);
  EXPECT_TRUE(HeapIsSound(heap));
  EXPECT_EXIT((void)NewObjectByClassName(nullptr, ObjClassPName("Label").data()), testing::ExitedWithCode(1), "DAbort");
}

// Every class's slot 64 is the shared forwarder, which dispatches slot 65
// on the object's own class; a class that replaced 64 would show here.
TEST_F(ObjClassTest, EditSelectionEndsInTheClassesEditSelectionCore) {
  ObjHeap heap = MakeHeap(400);
  for (const ClassExpectation &e : kClasses) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(objheap::ClassRecord(e.id)->methods[64], &objheap::MethodForwardsToEditSelectionCore);
    const int32 object = NewObject(heap, 8, e.id);
    ASSERT_NE(object, 0);
    EXPECT_EQ(oEditSelection(heap, object, 1, 2), oEditSelectionCore(heap, object, 1, 2));
    DisposeObject(heap, object);
  }
}

// What dispatch reaches while no panel subsystem has replaced a slot.
TEST_F(ObjClassTest, DefaultsOfTheSlots) {
  ObjHeap heap = MakeHeap(400);
  const int32 knob = NewObject(heap, 68, 89);
  const int32 part = NewObject(heap, 24, 201);
  ASSERT_TRUE(knob && part);
  for (int32 object : {knob, part}) {
    const objheap::ObjClass &c = objheap::ClassOfObject(heap, object);
    EXPECT_EQ(c.methods[2](heap, object, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(c.methods[46](heap, object, 0, 0, 0, 0, 0), 53);
    EXPECT_EQ(c.methods[47](heap, object, 0, 0, 0, 0, 0), -1);
    int32 third = 77;
    EXPECT_EQ(c.methods[108](heap, object, ObjArg(&third), 0, 0, 0, 0), 0);
    EXPECT_EQ(third, 0);
    int32 sixth = 77, fifth = 55;
    EXPECT_EQ(oSetHidden(heap, object, 0, 0, ObjArg(&fifth), ObjArg(&sixth)), 0);
    EXPECT_EQ(sixth, 0);
    EXPECT_EQ(fifth, 55);
    const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(c.methods[14](heap, object, 0, 0, 0, 0, 0), 0); });
    EXPECT_NE(log.find("We should never call this stub function"), std::string::npos) << log;
    EXPECT_EQ(oTraverse(heap, object, 0, 0), 0);
  }
  // A plain part shows no values; a knob's own DisplayVal refuses a call
  // without a value.
  EXPECT_EQ(oDisplayVal(heap, part, 0, 0), 0);
  const std::string said = CaptureDebugOutput([&] { EXPECT_EQ(oDisplayVal(heap, knob, 0, 0), 0x10); });
  EXPECT_NE(said.find("StdSlideMeth::DisplayVal: no execute data"), std::string::npos) << said;
  // Slots 146 and 147 exist for data display objects only; called on
  // another kind they report the misuse instead of running off the table.
  EXPECT_EQ(oScaleMarkerColors(heap, knob, 0, 0, 0, 0), 0);
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(oMsg147(heap, part, 0, 0, 0), 0); });
  EXPECT_NE(log.find("lacks it"), std::string::npos) << log;
  // A disposed object's class 0 reaches the bare defaults.
  SetObjClass(heap, part, 0);
  EXPECT_EQ(oEditSelection(heap, part, 0, 0), 0);
}

}  // namespace
