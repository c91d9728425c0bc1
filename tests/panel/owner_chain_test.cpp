// The walks up the owner chain: one panel holding an array of clusters, a
// refnum, type definitions (connected, plain, with the class flag, one
// holding a tab control with a page), nested type definitions and a
// measurement, asked by every walk; then owner chains that loop or leave
// the heap, which each walk reports once and answers "not found".
#include <string>

#include "tests/panel/panel_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/vi.h"

namespace {
using namespace paneltest;

class OwnerChainTest : public PanelHeapTest {
 protected:
  void SetUp() override {
    heap_ = MakePanelHeap();
    panel = PanelFrontPanelOf(heap_);
    const auto controller = [&] { return Place(heap_, kClassFrontPanelDataController, sizeof(PanelFPDCO), panel); };
    // An array of clusters of a numeric with a label; the array's own label.
    d1 = controller();
    arr = Place(heap_, kClassArray, sizeof(PanelArray), d1);
    clu = Place(heap_, kClassCluster, sizeof(PanelCluster), arr);
    PanelRecord<PanelArray>(heap_, arr)->element = clu;
    num = Place(heap_, kClassNumeric, sizeof(PanelNumeric), clu);
    lab = Place(heap_, kClassLabel, sizeof(PanelLabel), num, kPartLabel);
    arrLabel = Place(heap_, kClassLabel, sizeof(PanelLabel), arr, kPartLabel);
    // A refnum and its contained element.
    d2 = controller();
    ref = Place(heap_, kClassRefNum, sizeof(PanelRefNum), d2);
    refEl = Place(heap_, kClassNumeric, sizeof(PanelNumeric), ref);
    PanelRecord<PanelRefNum>(heap_, ref)->element = refEl;
    // A connected instance, a plain type definition and one with the class flag.
    td = TypeDef(controller(), &definition_);
    tdIn = Place(heap_, kClassNumeric, sizeof(PanelNumeric), td, kPartTypeDefControl);
    tdInLab = Place(heap_, kClassLabel, sizeof(PanelLabel), tdIn, kPartLabel);
    tdPlain = TypeDef(controller(), nullptr);
    plainIn = Place(heap_, kClassNumeric, sizeof(PanelNumeric), tdPlain, kPartTypeDefControl);
    tdFlag = TypeDef(controller(), nullptr);
    PanelPartOf(heap_, tdFlag)->flags |= kTypeDefClassFlag;
    flagIn = Place(heap_, kClassNumeric, sizeof(PanelNumeric), tdFlag, kPartTypeDefControl);
    // A plain type definition of a cluster holding a numeric.
    tdCluster = TypeDef(controller(), nullptr);
    cl2 = Place(heap_, kClassCluster, sizeof(PanelCluster), tdCluster, kPartTypeDefControl);
    n2 = Place(heap_, kClassNumeric, sizeof(PanelNumeric), cl2);
    // A connected instance of a tab control with a page.
    d6 = controller();
    tdOuter = TypeDef(d6, &definition_);
    tab = Place(heap_, kClassTabControl, sizeof(PanelTabControl), tdOuter, kPartTypeDefControl);
    page = Place(heap_, kClassPage, sizeof(PanelPage), tab);
    onPage = Place(heap_, kClassNumeric, sizeof(PanelNumeric), page);
    // A measurement and a type definition nested in another.
    meas = Place(heap_, kClassMeasurementData, sizeof(PanelMeasurementData), controller());
    measIn = Place(heap_, kClassNumeric, sizeof(PanelNumeric), meas, kPartMeasurementContent);
    tdA = TypeDef(controller(), nullptr);
    tdB = Place(heap_, kClassTypeDefinition, sizeof(PanelTypeDefinition), tdA, kPartTypeDefControl);
    tdBIn = Place(heap_, kClassNumeric, sizeof(PanelNumeric), tdB, kPartTypeDefControl);
    // Defined and content parts under owners of the wrong class.
    wrong8010 = Place(heap_, kClassNumeric, sizeof(PanelNumeric), clu, kPartTypeDefControl);
    wrong8006 = Place(heap_, kClassNumeric, sizeof(PanelNumeric), td, kPartMeasurementContent);
    // Groupers owned by data controllers.
    grouper = Place(heap_, kClassGrouperObject, sizeof(PanelGrouper), controller());
    scale = Place(heap_, kClassScale, sizeof(PanelScale), controller());
  }

  int32 TypeDef(int32 owner, VI *definition) {
    const int32 t = Place(heap_, kClassTypeDefinition, sizeof(PanelTypeDefinition), owner);
    PanelRecord<PanelTypeDefinition>(heap_, t)->definition = definition;
    return t;
  }

  ObjHeap heap_ = nullptr;
  VI definition_;
  int32 panel, d1, arr, clu, num, lab, arrLabel, d2, ref, refEl, td, tdIn, tdInLab, tdPlain, plainIn, tdFlag, flagIn,
      tdCluster, cl2, n2, d6, tdOuter, tab, page, onPage, meas, measIn, tdA, tdB, tdBIn, wrong8010, wrong8006, grouper,
      scale;
};

struct ChainCase {
  int32 object, expected;
};

TEST_F(OwnerChainTest, OwningControllerArrayAndRefNum) {
  const ChainCase fpdco[] = {{lab, d1}, {num, d1}, {arr, d1}, {d1, 0}, {panel, 0}, {onPage, d6}, {0, 0}};
  for (const ChainCase &c : fpdco) EXPECT_EQ(GetOwningFPDCO(heap_, c.object), c.expected) << c.object;
  // The array owns through its element only: its own label is not inside it.
  const ChainCase array[] = {{num, arr}, {lab, arr}, {clu, arr}, {arrLabel, 0}, {arr, 0}, {refEl, 0}};
  for (const ChainCase &c : array) EXPECT_EQ(GetOwningArray(heap_, c.object), c.expected) << c.object;
  const ChainCase refnum[] = {{refEl, ref}, {ref, 0}, {lab, 0}};
  for (const ChainCase &c : refnum) EXPECT_EQ(GetOwningRefNum(heap_, c.object), c.expected) << c.object;
}

TEST_F(OwnerChainTest, IsOwnedByCountsOnlyOwnersAbove) {
  struct Case {
    int32 ancestor, object;
    bool expected;
  };
  const Case cases[] = {{panel, lab, true}, {arr, lab, true},  {d1, num, true}, {lab, lab, false},
                        {num, clu, false},  {panel, 0, false}, {0, lab, false}, {ref, lab, false}};
  for (const Case &c : cases)
    EXPECT_EQ(bool(IsOwnedBy(heap_, c.ancestor, c.object)), c.expected) << c.ancestor << " above " << c.object;
}

TEST_F(OwnerChainTest, TypeDefinitionWalks) {
  struct Case {
    int32 object;
    bool instance, inTypeDef;
  };
  // The page stops both walks: a control on it is not inside the instance
  // that holds the tab control, the page itself is.
  const Case cases[] = {{tdIn, true, true},    {tdInLab, true, true},  {plainIn, false, true},
                        {flagIn, false, true}, {onPage, false, false}, {page, true, true},
                        {td, false, false},    {num, false, false},    {n2, false, true}};
  for (const Case &c : cases) {
    EXPECT_EQ(bool(IsInTypeDefInstance(heap_, c.object)), c.instance) << c.object;
    EXPECT_EQ(bool(IsInTypeDef(heap_, c.object)), c.inTypeDef) << c.object;
  }
  // Content: only a plain type definition without the class flag counts.
  const ChainCase content[] = {{plainIn, 1}, {n2, 1}, {flagIn, 0}, {tdIn, 0}, {num, 0}, {onPage, 0}};
  for (const ChainCase &c : content) EXPECT_EQ(IsInTypeDefContent(heap_, c.object), c.expected) << c.object;
}

TEST_F(OwnerChainTest, DefinedContentAndMainControl) {
  const int32 partIds[][2] = {{8010, 1}, {8006, 1}, {0, 0}, {16, 0}, {8001, 0}, {8017, 0}};
  for (const auto &p : partIds) EXPECT_EQ(IsTypeDefPartID(p[0]), p[1]) << p[0];

  const ChainCase content[] = {{td, tdIn}, {tdPlain, plainIn}, {meas, measIn}, {num, 0}, {tdA, tdB}};
  for (const ChainCase &c : content) EXPECT_EQ(GetTypeDefContent(heap_, c.object), c.expected) << c.object;

  const ChainCase main[] = {{tdIn, td}, {measIn, meas}, {tdBIn, tdA}, {tdB, tdA}, {lab, lab}, {num, num}};
  for (const ChainCase &c : main) EXPECT_EQ(GetMainDDO(heap_, c.object), c.expected) << c.object;
  for (int32 part : {wrong8010, wrong8006}) {
    int32 found = -1;
    const std::string out = CaptureDebugOutput([&] { found = GetMainDDO(heap_, part); });
    EXPECT_EQ(found, 0);
    EXPECT_NE(out.find("GetMainDDO: incorrect defproc ID"), std::string::npos) << part;
  }
}

TEST_F(OwnerChainTest, PanelControlsAreControlsUnderDataControllers) {
  const ChainCase cases[] = {{arr, 1}, {ref, 1},     {td, 1},    {num, 0}, {lab, 0},
                             {d1, 0},  {grouper, 0}, {scale, 0}, {0, 0}};
  for (const ChainCase &c : cases) EXPECT_EQ(IsPanelControl(heap_, c.object), c.expected) << c.object;
}

// Each walk over a damaged chain answers "not found" and reports once.
TEST_F(OwnerChainTest, LoopsAndStrayOwnersAreReportedOnceAndNotFollowed) {
  // Two numerics owning each other, and two type definitions, each the
  // other's defined control.
  const int32 p = Place(heap_, kClassNumeric, sizeof(PanelNumeric), 0);
  const int32 q = Place(heap_, kClassNumeric, sizeof(PanelNumeric), p);
  PanelPartOf(heap_, p)->owner = q;
  const int32 x = Place(heap_, kClassTypeDefinition, sizeof(PanelTypeDefinition), 0, kPartTypeDefControl);
  const int32 y = Place(heap_, kClassTypeDefinition, sizeof(PanelTypeDefinition), x, kPartTypeDefControl);
  PanelPartOf(heap_, x)->owner = y;
  const int32 stray = Place(heap_, kClassNumeric, sizeof(PanelNumeric), 0);
  PanelPartOf(heap_, stray)->owner = 0x7FFFFFF0;
  const int32 inside = Place(heap_, kClassNumeric, sizeof(PanelNumeric), 0);
  PanelPartOf(heap_, inside)->owner = num + 4;  // inside an object

  struct Case {
    const char *name;
    int32 (*walk)(ObjHeap, int32);
  };
  const Case walks[] = {
      {"GetOwningFPDCO", &GetOwningFPDCO},
      {"GetOwningArray", &GetOwningArray},
      {"GetOwningRefNum", &GetOwningRefNum},
      {"IsInTypeDefInstance", [](ObjHeap h, int32 o) { return int32(IsInTypeDefInstance(h, o)); }},
      {"IsInTypeDef", [](ObjHeap h, int32 o) { return int32(IsInTypeDef(h, o)); }},
      {"IsOwnedBy", [](ObjHeap h, int32 o) { return int32(IsOwnedBy(h, PanelFrontPanelOf(h), o)); }},
      {"GetMainDDO", &GetMainDDO},
  };
  const auto count = [](const std::string &text, const std::string &what) {
    int32 n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const Case &w : walks) {
    const bool mainControl = std::string(w.name) == "GetMainDDO";
    int32 found = -1;
    std::string out = CaptureDebugOutput([&] { found = w.walk(heap_, mainControl ? x : p); });
    EXPECT_EQ(found, 0) << w.name;
    EXPECT_EQ(count(out, "loops"), 1) << w.name << ": " << out;
    if (mainControl) continue;  // a top-level part is its own main control
    for (int32 bad : {stray, inside}) {
      out = CaptureDebugOutput([&] { found = w.walk(heap_, bad); });
      EXPECT_EQ(found, 0) << w.name;
      EXPECT_EQ(count(out, "is no object of the heap"), 1) << w.name << ": " << out;
    }
  }
}

}  // namespace
