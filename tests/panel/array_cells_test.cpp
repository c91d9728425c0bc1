// Cluster elements and array cells: where element n of a cluster value
// lies (packed and aligned layouts), the walk of an array's element object
// over its visible cells with the data of each cell, and an array drawn
// with more cells than elements, whose surplus cells show the default
// element dimmed towards the colour behind the array's inside. The edited
// text of an element's label, put aside while the walk drew the element in
// another cell, is moved back over the element's own cell.
#include <memory>
#include <utility>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/support/debug_capture.h"
#include "ui/text/text_record_fields.h"
#include "zr/codegen_target.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/vi.h"

namespace array_cells_test {
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::kYellow;
using panel_draw_fixture::TypedPanelDrawTest;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

// The drawing fixture's panel heap, named by a VI registered with the type
// manager, so controls on it have types.
class ArrayCellsTest : public TypedPanelDrawTest {
 protected:
  void SetUp() override {
    TypedPanelDrawTest::SetUp();
    BindDataSpace();
  }
  // The device rect an engine rect lands on.
  static Rect DeviceOf(Rect engine) {
    DOffsetRect(&engine, int16(-gPort.originH), int16(-gPort.originV));
    return engine;
  }
  TypeID TypeOf(const tdb::Desc &d) {
    const std::vector<uInt8> td = d.Native();
    const TypeID id = NewTypeIDForTD(heap_, td.data());
    EXPECT_NE(id, 0);
    return id;
  }
  // A data-space handle of the i32 words, freed by the fixture.
  UHandle Words(const std::vector<int32> &words) {
    UHandle h = DSNewHClr(int32(4 * words.size()));
    EXPECT_NE(h, nullptr);
    std::memcpy(*h, words.data(), 4 * words.size());
    handles_.push_back(h);
    return h;
  }
  // An array control of I32 elements with dims dimensions at the device
  // rect, its inside (part 28) at inner, its element a Numeric at the
  // element rect, grid rows x columns, the first shown indexes in its
  // private data at byte 16 of the data space (default element at 28).
  int32 Array(int32 dims, const Rect &device, const Rect &inner, const Rect &elementRect, int16 rows, int16 columns,
              const std::vector<int32> &firstShown) {
    const int32 array = Control(kClassArray, sizeof(PanelArray), 0, device);
    std::vector<int32> dimWords(size_t(dims), -1);
    PanelRecord<PanelDDO>(heap_, array)->typeId = TypeOf(tdb::Array(dimWords, tdb::Scalar(0x03)));
    content_ = Deco(array, kPartContent, inner, 0, 0, kYellow);
    const int32 element = Control(kClassNumeric, sizeof(PanelNumeric), 0, elementRect);
    PanelPartOf(heap_, element)->owner = array;
    PanelArray *a = PanelRecord<PanelArray>(heap_, array);
    a->element = element;
    a->visibleRowsMinus1 = int16(rows - 1);
    a->visibleColumnsMinus1 = int16(columns - 1);
    a->priv.dsOffset = kPriv;
    std::vector<int32> indexes{int32(firstShown.size())};
    indexes.insert(indexes.end(), firstShown.begin(), firstShown.end());
    const UHandle shown = Words(indexes);
    std::memcpy(*ds_ + kPriv, &shown, sizeof shown);
    return array;
  }

  static constexpr int32 kPriv = 16;
  int32 content_ = 0;
};

// Element n of a cluster lies past the elements before it, each at the
// offset its type aligns to: packed (this engine's layout) nothing is
// padded; with 4-byte alignment the I32 after an I8 starts at 4. The
// element's type comes back with its data; an element past the cluster
// gives null.
TEST_F(ArrayCellsTest, ClusterElementsLieWhereTheirTypesPlaceThem) {
  const tdb::Desc cluster = tdb::Cluster({tdb::Scalar(0x05), tdb::Scalar(0x03), tdb::Scalar(0x0A), tdb::Str()});
  const int32 control = Control(kClassCluster, sizeof(PanelCluster), 0, D(0, 0, 4, 4));
  PanelRecord<PanelDDO>(heap_, control)->typeId = TypeOf(cluster);
  uInt8 value[32] = {};
  const struct {
    int16 maxAlign;
    int32 offsets[4];
  } layouts[] = {{1, {0, 1, 5, 13}}, {4, {0, 4, 8, 16}}};
  const uInt8 codes[4] = {0x05, 0x03, 0x0A, 0x30};
  CodeGenTarget *target = CurrentCodeGenTarget();
  const CodeGenTarget saved = *target;
  for (const auto &layout : layouts) {
    target->maxAlign = layout.maxAlign;
    for (int32 n = 0; n < 4; ++n) {
      const TypeDesc *type = nullptr;
      EXPECT_EQ(ElemDataPtr(heap_, control, value, n, &type), value + layout.offsets[n])
          << "align " << layout.maxAlign << " element " << n;
      ASSERT_NE(type, nullptr);
      EXPECT_EQ(TDCode(TDPSkipNames(type)), codes[n]);
    }
  }
  *target = saved;
  const TypeDesc *type = nullptr;
  EXPECT_EQ(ElemDataPtr(heap_, control, value, 4, &type), nullptr) << "past the last element";
  EXPECT_EQ(ElemDataPtr(heap_, control, nullptr, 1, &type), nullptr) << "no data";
  // A descriptor that is no cluster leaves the pointer and type alone.
  const std::vector<uInt8> i32 = tdb::Scalar(0x03).Native();
  const TypeDesc *scalar = i32.data();
  EXPECT_EQ(ElemDataPtr(&scalar, value + 3, 2), value + 3);
  EXPECT_EQ(scalar, i32.data());
}

// The element object visits every visible cell row by row, from the cell
// after its current one, and ends where it started; each call gets the
// data of the array element shown there: the first shown index of each
// dimension plus the cell (the last dimension adds the column, the one
// before it the row); null past a dimension's size.
TEST_F(ArrayCellsTest, TheElementVisitsEveryVisibleCellAndEndsWhereItStarted) {
  struct Visit {
    int16 left, top;
    int32 value;  // -1: no data
  };
  const struct {
    const char *name;
    int32 dims;
    std::vector<int32> firstShown;
    std::vector<int32> arrayWords;  // sizes, then values
    int16 rows, columns, row, column;
    std::vector<Visit> visits;
  } cases[] = {
      {"one cell", 1, {0}, {1, 70}, 1, 1, 0, 0, {{10, 10, 70}}},
      {"a row of three from the second, index 1 shown",
       1,
       {1},
       {3, 70, 71, 72},
       1,
       3,
       0,
       1,
       {{18, 10, -1}, {10, 10, 71}, {14, 10, 72}}},
      {"2 x 2 of a 2-D array of 3 x 2, rows from 1",
       2,
       {1, 0},
       {3, 2, 10, 11, 20, 21, 30, 31},
       2,
       2,
       0,
       0,
       {{14, 10, 21}, {10, 13, 30}, {14, 13, 31}, {10, 10, 20}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The element is 4 x 3 at (10, 10) when in its current cell.
    const int16 homeLeft = int16(10 + 4 * c.column), homeTop = int16(10 + 3 * c.row);
    const int32 array =
        Array(c.dims, D(0, 0, 40, 30), D(1, 1, 38, 28), D(homeLeft, homeTop, 4, 3), c.rows, c.columns, c.firstShown);
    PanelRecord<PanelArray>(heap_, array)->currentRow = c.row;
    PanelRecord<PanelArray>(heap_, array)->currentColumn = c.column;
    const UHandle value = Words(c.arrayWords);
    struct Seen {
      ArrayCellsTest *test;
      std::vector<Visit> visits;
    } seen{this, {}};
    ForEachVisibleArrayElem(
        heap_, array, &value,
        [](ObjHeap heap, int32 element, const void *cellData, void *record) {
          auto *s = static_cast<Seen *>(record);
          const Rect device = s->test->DeviceOf(PanelPartOf(heap, element)->bounds);
          int32 v = -1;
          if (cellData) std::memcpy(&v, cellData, 4);
          s->visits.push_back({device.left, device.top, v});
        },
        1, &seen);
    ASSERT_EQ(seen.visits.size(), c.visits.size());
    for (size_t i = 0; i < c.visits.size(); ++i) {
      EXPECT_EQ(seen.visits[i].left, c.visits[i].left) << "visit " << i;
      EXPECT_EQ(seen.visits[i].top, c.visits[i].top) << "visit " << i;
      EXPECT_EQ(seen.visits[i].value, c.visits[i].value) << "visit " << i;
    }
    EXPECT_EQ(PanelRecord<PanelArray>(heap_, array)->currentRow, c.row);
    EXPECT_EQ(PanelRecord<PanelArray>(heap_, array)->currentColumn, c.column);
    EXPECT_EQ(DeviceOf(PanelPartOf(heap_, PanelRecord<PanelArray>(heap_, array)->element)->bounds).left, homeLeft);
  }
}

// A grid from a damaged heap whose cells reach past the coordinate range,
// or that holds more cells than a panel can show, is reported and not
// walked: the element stays where it is.
TEST_F(ArrayCellsTest, AGridPastWhatAPanelShowsIsNotWalked) {
  const struct {
    const char *name;
    int16 rows, columns;
  } cases[] = {{"columns past the coordinate range", 1, 9000},
               {"a billion cells", 32767, 32767},
               {"more cells than a panel shows", 300, 300}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int32 array = Array(1, D(0, 0, 40, 30), D(1, 1, 38, 28), D(10, 10, 4, 3), c.rows, c.columns, {0});
    int32 calls = 0;
    const std::string said = CaptureDebugOutput([&] {
      ForEachVisibleArrayElem(
          heap_, array, nullptr, [](ObjHeap, int32, const void *, void *n) { ++*static_cast<int32 *>(n); }, 1, &calls);
    });
    EXPECT_EQ(calls, 0);
    EXPECT_NE(said.find("past what a panel shows"), std::string::npos) << said;
    EXPECT_EQ(DeviceOf(PanelPartOf(heap_, PanelRecord<PanelArray>(heap_, array)->element)->bounds).left, 10);
  }
}

// An array of two elements shown in three cells: the element (a red
// square) is drawn in each cell, and the third cell, past the array's
// end, shows the default element dimmed towards the yellow of the
// array's inside: red keeps 0.4 of itself and takes 0.6 of yellow,
// (255, 153, 0).
TEST_F(ArrayCellsTest, SurplusCellsOfAnArrayAreDimmed) {
  SetContent(12, 6);
  const int32 array = Array(1, D(0, 0, 12, 6), D(1, 1, 10, 4), D(2, 2, 3, 2), 1, 3, {0});
  PanelRecord<PanelCosmetic>(heap_, content_)->imageTag =
      OneBitTag({"##########", "##########", "##########", "##########"});
  PanelRecord<PanelCosmetic>(heap_, content_)->colors[0] = kYellow;
  const int32 element = PanelRecord<PanelArray>(heap_, array)->element;
  (void)Deco(element, kPartFrame, D(2, 2, 3, 2), OneBitTag({"###", "###"}), kRed, kTransparentColour);
  const int32 dco = OnPanel(array);
  PanelRecord<PanelFPDCO>(heap_, dco)->place.dsOffset = 36;  // the value's handle at 48
  const UHandle value = Words({2, 5, 6});
  std::memcpy(*ds_ + 48, &value, sizeof value);
  DrawPanel();
  const text_picture::Legend legend{{'.', kWhite}, {'y', kYellow}, {'r', kRed}, {'o', 0xFF9900}};
  EXPECT_TRUE(Matches("third cell dimmed", 12, 6, legend, R"(
      ............
      .yyyyyyyyyy.
      .yrrrrrrooo.
      .yrrrrrrooo.
      .yyyyyyyyyy.
      ............
  )"));
  EXPECT_EQ(DeviceOf(PanelPartOf(heap_, element)->bounds).left, 2) << "the element is back in its cell";
}

// An array that shows its selection (flag 0x20000) outlines, as it draws
// its cells, the part of the selection each cell holds in blue: here the
// selection of a one-dimensional array from element 1 up to (not
// including) 2, whose cell is framed whole. Without the flag, and without
// a selection in its private data, no outline is drawn.
TEST_F(ArrayCellsTest, TheSelectionIsOutlinedWhenTheArrayShowsIt) {
  SetContent(12, 6);
  const int32 array = Array(1, D(0, 0, 12, 6), D(1, 1, 10, 4), D(2, 2, 3, 2), 1, 3, {0});
  PanelRecord<PanelCosmetic>(heap_, content_)->imageTag =
      OneBitTag({"##########", "##########", "##########", "##########"});
  PanelRecord<PanelCosmetic>(heap_, content_)->colors[0] = kYellow;
  const int32 dco = OnPanel(array);
  PanelRecord<PanelFPDCO>(heap_, dco)->place.dsOffset = 36;  // the value's handle at 48
  const UHandle value = Words({3, 5, 6, 7});
  std::memcpy(*ds_ + 48, &value, sizeof value);
  const UHandle starts = Words({1, 1}), ends = Words({1, 2});
  const text_picture::Legend legend{{'.', kWhite}, {'y', kYellow}, {'b', 0x0000FF}};
  const char *outlined = R"(
      ............
      .yyyyyyyyyy.
      .yyyybbbyyy.
      .yyyybbbyyy.
      .yyyyyyyyyy.
      ............
  )";
  const char *plain = R"(
      ............
      .yyyyyyyyyy.
      .yyyyyyyyyy.
      .yyyyyyyyyy.
      .yyyyyyyyyy.
      ............
  )";
  const struct {
    const char *what;
    bool shown;
    UHandle starts, ends;
    const char *picture;
  } cases[] = {
      {"the selection shown", true, starts, ends, outlined},
      {"the selection not shown", false, starts, ends, plain},
      {"no selection end", true, starts, nullptr, plain},
  };
  for (const auto &c : cases) {
    if (c.shown)
      PanelPartOf(heap_, array)->flags |= 0x20000;
    else
      PanelPartOf(heap_, array)->flags &= ~0x20000u;
    std::memcpy(*ds_ + kPriv + 4, &c.starts, sizeof(UHandle));
    std::memcpy(*ds_ + kPriv + 8, &c.ends, sizeof(UHandle));
    FillDevice(0, 0, 12, 6, kWhite);
    DrawPanel();
    EXPECT_TRUE(Matches(c.what, 12, 6, legend, c.picture)) << c.what;
  }
}

// The element's label is being edited: drawing the array stashes the
// edited text while the element stands in the first cell the walk draws
// (the one after the operated cell), and the stashed text must end over
// the element's own cell again, where the key-focus restore puts it back.
// It is moved only when the key focus is the element or the array, and by
// cells of the element's size (2 pixels more with cell borders).
TEST_F(ArrayCellsTest, TheStashedEditTextIsMovedBackOverTheElementsCell) {
  const struct {
    const char *what;
    bool focusOnArray, focusElsewhere, borders;
    int16 expectLeft;  // device left of the stashed text afterwards
  } cases[] = {
      {"focus on the element", false, false, false, 2},
      {"focus on the array", true, false, false, 2},
      {"cells with borders", false, false, true, 2},
      {"focus on another object: left in the cell it was drawn in", false, true, false, 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32 array = Array(1, D(0, 0, 30, 10), D(1, 1, 28, 8), D(2, 2, 6, 6), 1, 3, {0});
    if (c.borders) PanelPartOf(heap_, array)->flags |= 0x40000;
    const int32 element = PanelRecord<PanelArray>(heap_, array)->element;
    const int32 label = Label(element, 0, D(2, 2, 6, 6), "A", kWhite);
    const TextRecHandle edited = PanelRecord<PanelLabel>(heap_, label)->text;
    textrec::Flags(edited) |= kTextRecActive;
    const int32 root = (*heap_)->root;
    const int32 focus = c.focusElsewhere ? panel_ : c.focusOnArray ? array : element;
    *PanelRecord<int32>(heap_, root + kHdrExtKeyFocusObject) = focus;
    *PanelRecord<TextRecHandle>(heap_, root + kHdrExtKeyFocusText) = edited;
    (void)oDraw(heap_, array, 0, 0, kDrawNormal);
    ASSERT_EQ(*PanelRecord<TextRecHandle>(heap_, root + kHdrExtStashedText), edited) << "stashed while drawn";
    const TextRecHandle drawn = PanelRecord<PanelLabel>(heap_, label)->text;
    ASSERT_NE(drawn, edited);
    Rect stashed{}, own{};
    TGetRect(edited, &stashed, nullptr);
    TGetRect(drawn, &own, nullptr);
    EXPECT_EQ(DeviceOf(own).left, 2) << "the label is back in the element's cell";
    EXPECT_EQ(DeviceOf(stashed).left, c.expectLeft);
    EXPECT_EQ(DeviceOf(stashed).top, 2);
    // The key-focus restore.
    PanelRecord<PanelLabel>(heap_, label)->text = edited;
    *PanelRecord<TextRecHandle>(heap_, root + kHdrExtStashedText) = nullptr;
    *PanelRecord<int32>(heap_, root + kHdrExtKeyFocusObject) = 0;
    *PanelRecord<TextRecHandle>(heap_, root + kHdrExtKeyFocusText) = nullptr;
    TDispose(drawn);
  }
}

}  // namespace array_cells_test
