// The rectangle a dialog is placed against, for each class the answer
// depends on, on a small panel built in memory.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/panel/panel_fixture.h"
#include "exec/run/vi_state_queries.h"

namespace {
using namespace paneltest;

using ObjBoundsForDialogTest = PanelHeapTest;

constexpr int32 kConnectorPaneSize = 32;

Rect R(int16 top, int16 left, int16 bottom, int16 right) { return Rect{top, left, bottom, right}; }
bool Same(const Rect &a, const Rect &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void SetBounds(ObjHeap heap, int32 object, Rect bounds) { PanelPartOf(heap, object)->bounds = bounds; }

// A container whose own rectangle differs from that of its part partId.
int32 WithPart(ObjHeap heap, int32 panel, int32 classId, int32 size, int16 partId, Rect own, Rect part) {
  const int32 object = Place(heap, classId, size, panel);
  SetBounds(heap, object, own);
  // A label before the part, so that the part is not simply the first.
  SetBounds(heap, Place(heap, kClassLabel, sizeof(PanelLabel), object, kPartLabel), R(1, 1, 2, 2));
  SetBounds(heap, Place(heap, kClassCosmetic, sizeof(PanelCosmetic), object, partId), part);
  return object;
}

TEST_F(ObjBoundsForDialogTest, EachClassAnswersItsRectangle) {
  ObjHeap heap = MakePanelHeap();
  const int32 panel = PanelFrontPanelOf(heap);
  SetBounds(heap, panel, R(0, 0, 400, 600));
  const Rect own = R(10, 20, 110, 220), body = R(14, 24, 100, 200);

  const int32 array = WithPart(heap, panel, kClassArray, sizeof(PanelArray), kPartContent, own, body);
  const int32 cluster = WithPart(heap, panel, kClassCluster, sizeof(PanelCluster), kPartContent, own, body);
  const int32 tab = WithPart(heap, panel, kClassTabControl, sizeof(PanelTabControl), kPartContent, own, body);
  const int32 radio = WithPart(heap, panel, kClassRadioButtons, sizeof(PanelRadioButtons), kPartContent, own, body);
  const int32 refnum = WithPart(heap, panel, kClassRefNum, sizeof(PanelRefNum), kPartFrame, own, body);
  // A RefNum's content part is not its frame, nor a Cluster's frame its content.
  const int32 refnumContent = WithPart(heap, panel, kClassRefNum, sizeof(PanelRefNum), kPartContent, own, body);
  const int32 clusterFrame = WithPart(heap, panel, kClassCluster, sizeof(PanelCluster), kPartFrame, own, body);
  // A Numeric has a content part too, but answers its own bounds.
  const int32 numeric = WithPart(heap, panel, kClassNumeric, sizeof(PanelNumeric), kPartContent, own, body);

  const int32 pane = NewObject(heap, kConnectorPaneSize, kClassConnectorPane);
  ASSERT_NE(pane, 0);
  const uInt8 paneWords[12] = {0x11, 0x22, 0x33, 0x44, 5, 0, 6, 0, 50, 0, 60, 0};  // word 0, then top 5 left 6 bottom 50 right 60
  std::memcpy(PanelRecord<uInt8>(heap, pane), paneWords, sizeof paneWords);

  const int32 page = NewObject(heap, sizeof(PanelPage), kClassPage);
  ASSERT_NE(page, 0);
  PanelRecord<PanelPage>(heap, page)->owner = tab;
  PanelRecord<PanelPage>(heap, page)->bounds = R(30, 40, 70, 80);
  PanelRecord<PanelPage>(heap, page)->objects = 0x00100020;  // where a Part keeps its bounds: not read

  const struct {
    const char *what;
    int32 object;
    Rect bounds;
    Bool32 found;
  } cases[] = {
      {"the panel", panel, R(0, 0, 400, 600), 1},
      {"an array's content", array, body, 1},
      {"a cluster's content", cluster, body, 1},
      {"a tab control's content", tab, body, 1},
      {"radio buttons' content", radio, body, 1},
      {"a refnum's frame", refnum, body, 1},
      {"a refnum without a frame", refnumContent, own, 0},
      {"a cluster without content", clusterFrame, own, 0},
      {"a numeric", numeric, own, 0},
      {"a connector pane", pane, R(5, 6, 50, 60), 1},
      // A page answers through its class's bounds method: its tab
      // control's rectangle, not the bounds in its own record.
      {"a page", page, own, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Rect bounds = R(-1, -1, -1, -1);
    Bool32 found = 7;
    EXPECT_EQ(GetObjBoundsForDlg(heap, c.object, &bounds, &found), 1);
    EXPECT_TRUE(Same(bounds, c.bounds)) << bounds.top << "," << bounds.left << "," << bounds.bottom << ","
                                        << bounds.right;
    EXPECT_EQ(found, c.found);
  }
}

TEST_F(ObjBoundsForDialogTest, OnlyPanelHeapsAndWholeArgumentsAreAnswered) {
  ObjHeap panelHeap = MakePanelHeap();
  ObjHeap typeHeap = MakePanelHeap(kObjHeapTypes);
  const int32 panel = PanelFrontPanelOf(panelHeap);
  Rect bounds = R(9, 9, 9, 9);
  Bool32 found = 7;
  EXPECT_EQ(GetObjBoundsForDlg(typeHeap, PanelFrontPanelOf(typeHeap), &bounds, &found), 0);
  EXPECT_EQ(GetObjBoundsForDlg(nullptr, panel, &bounds, &found), 0);
  EXPECT_EQ(GetObjBoundsForDlg(panelHeap, 0, &bounds, &found), 0);
  EXPECT_EQ(GetObjBoundsForDlg(panelHeap, panel, nullptr, &found), 0);
  EXPECT_EQ(GetObjBoundsForDlg(panelHeap, panel, &bounds, nullptr), 0);
  EXPECT_TRUE(Same(bounds, R(9, 9, 9, 9)));
  EXPECT_EQ(found, 7);
}

}  // namespace
