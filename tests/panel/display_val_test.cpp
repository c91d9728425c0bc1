// New values shown on a panel: the common steps every control takes (no
// data, not visible, unchanged, greyed or deferred), counted through the
// drawing layer; the visibility of objects in hidden clusters, on
// unselected tab pages and in hidden subpanels; decorations showing one of
// their pictures; labels under edit; clusters that refit; the selection
// outline of array cells; an array with more cells than elements; and the
// reset of indicators when a run starts; values written by four threads
// at once while the main thread drains. Text is ZrTest: "A" and "B" are
// five pixels wide on advances of 6, in rows 1 to 7 of a 10-row line.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "panel/draw/display_internal.h"
#include "tests/panel/display_val_fixture.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/panel/value_text_fixture.h"
#include "tests/support/debug_capture.h"
#include "ui/text/text_record_fields.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/fpdco.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_display.h"
#include "zr/panel_editor.h"
#include "zr/panel_text.h"
#include "zr/subpanel_heaps.h"
#include "zr/ui_services.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/window_port.h"

namespace display_val_test {
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::TypedPanelDrawTest;
using text_draw_fixture::kGreen;
using value_text_fixture::Of;
using value_text_fixture::Text;

// The common steps, for a number and a string: no new data gives the
// method's warning and 0x10; a control that cannot be seen, or whose value
// did not change, gives 0; a greyed control, or any while drawing is
// deferred, is invalidated (0x20000). None of these draws anything; a
// changed value is drawn.
TEST_F(DisplayValTest, TheCommonStepsDecideWhetherAValueIsDrawn) {
  int32 numberText = 0, stringText = 0;
  const int32 number = Numeric(0, tdb::Scalar(0x05), D(0, 0, 16, 10), "%x", &numberText);
  const int32 string = String(0, D(0, 12, 16, 10), &stringText);
  (void)OnPanel(number);
  (void)OnPanel(string);
  const uInt8 ten = 10, ab = 171;
  const LStrHandle a1 = Str("A"), a2 = Str("A"), b = Str("B");
  const struct {
    const char *what;
    int32 control;
    uInt32 flags;
    int32 defer;
    const void *oldData;
    const void *newData;
    int32 result;
    bool draws;
    const char *said;
  } cases[] = {
      {"number without data", number, 0, 0, &ten, nullptr, 0x10, false, "StdNumMeth::DisplayVal: no execute data"},
      {"string without data", string, 0, 0, &a1, nullptr, 0x10, false, "StdStringMeth::DisplayVal: no execute data"},
      {"hidden number", number, kPartHidden, 0, &ten, &ab, 0, false, nullptr},
      {"unchanged number", number, 0, 0, &ab, &ab, 0, false, nullptr},
      {"unchanged string in another handle", string, 0, 0, &a1, &a2, 0, false, nullptr},
      {"greyed number", number, kPartGreyed, 0, &ten, &ab, 0x20000, false, nullptr},
      {"number while drawing is deferred", number, 0, 1, &ten, &ab, 0x20000, false, nullptr},
      {"changed number", number, 0, 0, &ten, &ab, 0, true, nullptr},
      {"changed string", string, 0, 0, &a1, &b, 0, true, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PanelPartOf(heap_, c.control)->flags = c.flags;
    gDeferDisplayDraw = c.defer;
    int32 result = -1;
    CountingDraws counting;
    const std::string said =
        CaptureDebugOutput([&] { result = oDisplayVal(heap_, c.control, ObjArg(c.oldData), ObjArg(c.newData)); });
    gDeferDisplayDraw = 0;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(counting.count.calls > 0, c.draws) << counting.count.calls;
    if (c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
  }
  EXPECT_EQ(TextOf(numberText), "AB");
  EXPECT_EQ(TextOf(stringText), "B");
  EXPECT_EQ(PanelDisplayReportCounts().noData, 2);
}

// A number shown through its data controller with no old value draws its
// text in its format, over the text's background.
TEST_F(DisplayValTest, ANumberIsDrawnInItsFormat) {
  int32 text = 0;
  const int32 dco = OnPanel(Numeric(0, tdb::Scalar(0x05), D(0, 0, 16, 10), "%3x", &text));
  FillDevice(0, 0, 17, 11, kGreen);
  const uInt8 value = 171;
  EXPECT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(&value)), 0);
  EXPECT_TRUE(Matches(" AB", 17, 11, text_draw_fixture::kInk, R"(
      ................g
      ......#...####..g
      .....#.#..#...#.g
      ....#...#.#...#.g
      ....#...#.####..g
      ....#####.#...#.g
      ....#...#.#...#.g
      ....#...#.####..g
      ................g
      ................g
      ggggggggggggggggg
  )"));
}

// A second value of the number draws its own text where the first was:
// the label's redraw shows the text just put into its record.
TEST_F(DisplayValTest, ANewValueOfANumberIsDrawnOverTheOldOne) {
  int32 text = 0;
  const int32 dco = OnPanel(Numeric(0, tdb::Scalar(0x05), D(0, 0, 16, 10), "%3x", &text));
  FillDevice(0, 0, 17, 11, kGreen);
  const uInt8 first = 171, second = 186;
  EXPECT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(&first)), 0);
  EXPECT_EQ(oDisplayVal(heap_, dco, ObjArg(&first), ObjArg(&second)), 0);
  EXPECT_EQ(TextOf(text), " BA");
  EXPECT_TRUE(Matches(" BA", 17, 11, text_draw_fixture::kInk, R"(
      ................g
      ....####....#...g
      ....#...#..#.#..g
      ....#...#.#...#.g
      ....####..#...#.g
      ....#...#.#####.g
      ....#...#.#...#.g
      ....####..#...#.g
      ................g
      ................g
      ggggggggggggggggg
  )"));
}

// An object is seen only when no owner is hidden, it lies on the selected
// page of its tab control (the tab control's value names the page), and a
// panel shown in a subpanel control has a visible host.
TEST_F(DisplayValTest, VisibilityFollowsOwnersPagesAndHosts) {
  BindDataSpace();
  int32 content = 0;
  const int32 cluster = Cluster(0, D(0, 0, 40, 20), D(1, 1, 38, 18), kWhite, &content);
  (void)OnPanel(cluster);
  int32 text = 0;
  const int32 inCluster = Numeric(cluster, tdb::Scalar(0x05), D(2, 2, 10, 10), "%x", &text);
  AppendTo(cluster, offsetof(PanelCluster, elements), inCluster);

  const int32 tab = Control(kClassTabControl, sizeof(PanelTabControl), 0, D(0, 30, 40, 20));
  const int32 tabDco = OnPanel(tab);
  PanelRecord<PanelFPDCO>(heap_, tabDco)->place.dsOffset = 16;  // the page value at 28
  int32 pages[2];
  for (int32 &page : pages) {
    page = NewObject(heap_, sizeof(PanelPage), kClassPage);
    PanelRecord<PanelPage>(heap_, page)->owner = tab;
    AppendTo(tab, offsetof(PanelTabControl, pages), page);
  }
  const int32 onPage1 = Control(kClassNumeric, sizeof(PanelNumeric), pages[1], D(2, 32, 10, 10));
  int32 &selected = *reinterpret_cast<int32 *>(*ds_ + 28);

  ObjHeap inserted = paneltest::NewPanelHeap();
  const int32 insertedPanel = PanelFrontPanelOf(inserted);
  const int32 inSubpanel = paneltest::Place(inserted, kClassNumeric, sizeof(PanelNumeric), insertedPanel);
  const int32 host = Control(kClassSubPanelControl, sizeof(PanelDDO), 0, D(50, 0, 20, 20));
  (void)OnPanel(host);
  SubPanelSetInsertedHeap(heap_, host, inserted);

  const struct {
    const char *what;
    ObjHeap heap;
    int32 object;
    int32 hide;  // object hidden for the case, 0 none
    int32 page;
    Bool32 visible;
  } cases[] = {
      {"in a shown cluster", heap_, inCluster, 0, 0, 1},
      {"hidden itself", heap_, inCluster, inCluster, 0, 0},
      {"in a hidden cluster", heap_, inCluster, cluster, 0, 0},
      {"on the selected page", heap_, onPage1, 0, 1, 1},
      {"on an unselected page", heap_, onPage1, 0, 0, 0},
      {"on a page past the pages", heap_, onPage1, 0, 7, 0},
      {"on the selected page of a hidden tab control", heap_, onPage1, tab, 1, 0},
      {"in a subpanel whose host is shown", inserted, inSubpanel, 0, 0, 1},
      {"in a subpanel whose host is hidden", inserted, inSubpanel, host, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    selected = c.page;
    if (c.hide) PanelPartOf(heap_, c.hide)->flags |= kPartHidden;
    EXPECT_EQ(IsObjVisibleOnPanel(c.heap, c.object), c.visible);
    if (c.hide) PanelPartOf(heap_, c.hide)->flags &= ~kPartHidden;
  }
  // A control that cannot be seen is not drawn.
  PanelPartOf(heap_, cluster)->flags |= kPartHidden;
  const uInt8 ab = 171;
  EXPECT_EQ(oDisplayVal(heap_, inCluster, 0, ObjArg(&ab)), 0);
  EXPECT_EQ(TextOf(text), "");
  SubPanelForgetHeap(inserted);
  EXPECT_EQ(DisposeObjHeap(inserted), kErrNone);
}

// While a control's display hands its value to its parts, a part it owns
// is seen unless hidden itself; the mark says nothing of objects owned
// elsewhere, nor of the same offset in another heap. A number whose text
// is hidden shows nothing.
TEST_F(DisplayValTest, APartOfAControlFoundVisibleIsSeenUnlessHidden) {
  int32 content = 0;
  const int32 cluster = Cluster(0, D(0, 0, 40, 20), D(1, 1, 38, 18), kWhite, &content);
  (void)OnPanel(cluster);
  int32 inClusterText = 0;
  const int32 inCluster = Numeric(cluster, tdb::Scalar(0x05), D(2, 2, 10, 10), "%x", &inClusterText);
  AppendTo(cluster, offsetof(PanelCluster, elements), inCluster);
  int32 text = 0;
  const int32 number = Numeric(0, tdb::Scalar(0x05), D(0, 30, 16, 10), "%x", &text);
  const int32 dco = OnPanel(number);
  ObjHeap other = paneltest::NewPanelHeap();
  const struct {
    const char *what;
    ObjHeap seenHeap;
    int32 seen;
    int32 object;
    int32 hide;  // object hidden for the case, 0 none
    Bool32 visible;
  } cases[] = {
      {"a part of the control", heap_, number, text, 0, 1},
      {"a hidden part of the control", heap_, number, text, text, 0},
      {"a part of another control in a hidden cluster", heap_, number, inClusterText, cluster, 0},
      {"the owner's offset marked in another heap", other, inCluster, inClusterText, cluster, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hide) PanelPartOf(heap_, c.hide)->flags |= kPartHidden;
    {
      const paneldisplay::SeenControlScope seen(c.seenHeap, c.seen);
      EXPECT_EQ(paneldisplay::VisibleOnPanel(heap_, c.object), c.visible);
    }
    if (c.hide) PanelPartOf(heap_, c.hide)->flags &= ~kPartHidden;
  }
  PanelPartOf(heap_, text)->flags |= kPartHidden;
  const uInt8 ab = 171;
  CountingDraws counting;
  EXPECT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(&ab)), 0);
  EXPECT_EQ(counting.count.calls, 0);
  EXPECT_EQ(TextOf(text), "");
  EXPECT_EQ(DisposeObjHeap(other), kErrNone);
}

// A control whose values its data controller's display found different
// is shown without comparing them again, and its text is formatted by
// the type the comparison used; the mark says nothing of another
// control, another heap or other values, which are compared and
// formatted by their own control's type.
TEST_F(DisplayValTest, ValuesComparedAsDifferentAreShownOnlyForTheMarkedControlAndValues) {
  int32 text = 0;
  const int32 number = Numeric(0, tdb::Scalar(0x05), D(0, 0, 16, 10), "%x", &text);
  const int32 dco = OnPanel(number);
  int32 otherText = 0;
  const int32 otherNumber = Numeric(0, tdb::Scalar(0x05), D(0, 30, 16, 10), "%x", &otherText);
  (void)OnPanel(otherNumber);
  ObjHeap other = paneltest::NewPanelHeap();
  // A U8 reads 0xAB of these bytes, an I32 (in machine order) 0x1AB.
  const uInt8 value[4] = {0xAB, 0x01, 0, 0}, same[4] = {0xAB, 0x01, 0, 0}, elsewhere[4] = {0xAB, 0x01, 0, 0};
  const std::vector<uInt8> i32 = tdb::Scalar(TypeCode::I32).Native();
  ASSERT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(value)), 0);
  ASSERT_EQ(TextOf(text), "AB");
  const struct {
    const char *what;
    ObjHeap markedHeap;
    int32 marked;
    const void *markedOld, *markedNew;
    bool draws;
    const char *shown;
  } cases[] = {
      {"the marked control and values", heap_, number, same, value, true, "1AB"},
      {"another control marked", heap_, otherNumber, same, value, false, "AB"},
      {"the control's offset marked in another heap", other, number, same, value, false, "AB"},
      {"other old values marked", heap_, number, elsewhere, value, false, "AB"},
      {"other new values marked", heap_, number, same, elsewhere, false, "AB"},
      {"no control marked", heap_, 0, same, value, false, "AB"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    CountingDraws counting;
    {
      const paneldisplay::ComparedValueScope compared(c.markedHeap, c.marked, i32.data(), c.markedOld, c.markedNew);
      EXPECT_EQ(oDisplayVal(heap_, dco, ObjArg(same), ObjArg(value)), 0);
    }
    EXPECT_EQ(counting.count.calls > 0, c.draws);
    EXPECT_EQ(TextOf(text), c.shown);
    // Shown again by its own type without the mark.
    ASSERT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(value)), 0);
    ASSERT_EQ(TextOf(text), "AB");
  }
  // Without an old value nothing is compared: a type marked for other new
  // values is not taken.
  {
    const paneldisplay::ComparedValueScope compared(heap_, number, i32.data(), same, elsewhere);
    EXPECT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(value)), 0);
  }
  EXPECT_EQ(TextOf(text), "AB");
  EXPECT_EQ(DisposeObjHeap(other), kErrNone);
}

// The display skips looking up a control again where its own display (or
// its data controller's comparison) has just found it, and nowhere else:
// an offset that names no object of the heap, though it lies inside one
// under words that read as a numeric's block header, is still refused
// when the mark names it in another heap, or other values, or nothing.
TEST_F(DisplayValTest, AControlIsTakenUncheckedOnlyWhereItsDisplayFoundIt) {
  int32 text = 0;
  const int32 number = Numeric(0, tdb::Scalar(0x05), D(0, 0, 16, 10), "%x", &text);
  const int32 dco = OnPanel(number);
  // A forged "object" inside a filler object's data: a used block of 256
  // bytes of class Numeric, with a part record saying part 10.
  const int32 filler = NewObject(heap_, 400, kClassCosmetic);
  ASSERT_NE(filler, 0);
  const int32 forged = filler + 40 + 12;
  *PanelRecord<uInt32>(heap_, forged - 12) = 0x100;
  *PanelRecord<int32>(heap_, forged - 4) = kClassNumeric;
  PanelPartOf(heap_, forged)->partId = kPartNumericText;
  ASSERT_FALSE(ObjHeapIsObject(heap_, forged));
  ASSERT_GE(GetObjSize(heap_, forged), int32(sizeof(PanelDDO)));
  ObjHeap other = paneltest::NewPanelHeap();
  const uInt8 value = 0xAB, old = 0xCD, elsewhere = 0xAB;
  const std::vector<uInt8> u8 = tdb::Scalar(0x05).Native();

  // A data controller whose display word is the forged offset.
  const struct {
    const char *what;
    ObjHeap markedHeap;
    const void *markedOld;
  } compared[] = {
      {"no mark", nullptr, nullptr},
      {"the offset marked in another heap", other, &old},
      {"the offset marked for other values", heap_, &elsewhere},
  };
  PanelRecord<PanelFPDCO>(heap_, dco)->display = forged;
  for (const auto &c : compared) {
    SCOPED_TRACE(c.what);
    ResetPanelDrawReport();
    CountingDraws counting;
    {
      const paneldisplay::ComparedValueScope mark(c.markedHeap, c.markedHeap ? forged : 0, u8.data(), c.markedOld,
                                                  &value);
      (void)CaptureDebugOutput([&] { EXPECT_EQ(oDisplayVal(heap_, dco, ObjArg(&old), ObjArg(&value)), 0); });
    }
    EXPECT_EQ(PanelDrawReportCounts().noControl, 1);
    EXPECT_EQ(counting.count.calls, 0);
  }
  PanelRecord<PanelFPDCO>(heap_, dco)->display = number;

  // A numeric text whose owner word is the forged offset, the offset
  // marked seen in another heap: the owner is no numeric of this heap.
  PanelPartOf(heap_, text)->owner = forged;
  {
    CountingDraws counting;
    const paneldisplay::SeenControlScope seen(other, forged);
    const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(oDisplayVal(heap_, text, 0, ObjArg(&value)), 0); });
    EXPECT_NE(log.find("Missing case"), std::string::npos) << log;
    EXPECT_EQ(counting.count.calls, 0);
    EXPECT_EQ(TextOf(text), "");
  }
  PanelPartOf(heap_, text)->owner = number;

  // A grouper's parts list holding a data controller that shows the
  // forged offset: the part is not found through it, the real one is.
  const int32 grouper = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 40, 16, 10));
  const int32 shows = NewObject(heap_, sizeof(PanelFPDCO), kClassFrontPanelDataController);
  PanelRecord<PanelFPDCO>(heap_, shows)->display = forged;
  AppendTo(grouper, offsetof(PanelGrouper, parts), shows);
  EXPECT_EQ(FindPart(heap_, grouper, kPartNumericText, 0), 0);
  const int32 real = Label(grouper, kPartNumericText, D(0, 40, 16, 10), "", kWhite);
  EXPECT_EQ(FindPart(heap_, grouper, kPartNumericText, 0), real);

  // Without marks the number is shown as before.
  ASSERT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(&value)), 0);
  EXPECT_EQ(TextOf(text), "AB");
  EXPECT_EQ(DisposeObjHeap(other), kErrNone);
}

// A decoration showing one of its pictures takes the index as an unsigned
// 16-bit number pinned to its pictures: -1 shows the last. The same index
// again draws nothing, unless the object walks an array's cells (its
// state then belongs to another cell).
TEST_F(DisplayValTest, AMultiCosmeticShowsThePictureItsIndexNames) {
  const int32 tags[3] = {OneBitTag({"#..", "...", "..."}), OneBitTag({".#.", "...", "..."}),
                         OneBitTag({"..#", "...", "..."})};
  const int32 size = int32(offsetof(PanelMultiCosmetic, images)) + 3 * 4;
  const int32 m = Deco(panel_, 21, D(0, 0, 3, 3), tags[0], 0x000000, kWhite, kClassMultiCosmetic, size);
  PanelMultiCosmetic *mc = PanelRecord<PanelMultiCosmetic>(heap_, m);
  mc->count = 3;
  for (int32 i = 0; i < 3; ++i) mc->images[i] = tags[i];
  const struct {
    const char *what;
    int16 value;
    int32 inArray;
    int16 current;
    bool draws;
    const char *picture;
  } cases[] = {
      {"-1: the last picture", -1, 0, 2, true, "..#\n...\n..."},
      {"the same index again", 2, 0, 2, false, "..#\n...\n..."},
      {"the first", 0, 0, 0, true, "#..\n...\n..."},
      {"past the last", 9, 0, 2, true, "..#\n...\n..."},
      {"the same index in an array's cell", 2, 1, 2, true, "..#\n...\n..."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 3, 3, kGreen);
    gInArrayElement = c.inArray;
    CountingDraws counting;
    const uInt16 value = uInt16(c.value);
    EXPECT_EQ(oDisplayVal(heap_, m, 0, ObjArg(&value)), 0);
    gInArrayElement = 0;
    EXPECT_EQ(PanelRecord<PanelMultiCosmetic>(heap_, m)->current, c.current);
    EXPECT_EQ(counting.count.calls > 0, c.draws);
    if (c.draws) {
      EXPECT_TRUE(Matches(c.what, 3, 3, text_draw_fixture::kInk, c.picture));
    }
  }
}

// A ring shows the item carrying its value. A value no item carries shows
// item 0's place with the text marked as showing the value in angle
// brackets (and stale); a later matching value takes the brackets away.
TEST_F(DisplayValTest, ARingShowsUnmatchedValuesInBrackets) {
  BindDataSpace();
  const int32 ring = Control(kClassRing, sizeof(PanelRing), 0, D(0, 0, 40, 10));
  PanelRecord<PanelDDO>(heap_, ring)->typeId = TypeId(tdb::Scalar(0x03));
  PanelRecord<PanelRing>(heap_, ring)->items.dsOffset = 16;
  const int32 values[4] = {3, 10, 20, 30};
  UHandle valueList = DSNewHandle(sizeof values);
  std::memcpy(*valueList, values, sizeof values);
  handles_.push_back(valueList);
  reinterpret_cast<UHandle *>(*ds_ + 16)[0] = nullptr;
  reinterpret_cast<UHandle *>(*ds_ + 16)[1] = valueList;
  const int32 text =
      Label(ring, kPartMultiLabel, D(0, 0, 40, 10), "", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
  const uInt8 items[] = {3, 0, 0, 0, 1, 'A', 1, 'B', 1, 'W'};
  UHandle itemList = AZNewHandle(sizeof items);
  std::memcpy(*itemList, items, sizeof items);
  PanelRecord<PanelMultiLabel>(heap_, text)->items = itemList;
  PanelRecord<PanelMultiLabel>(heap_, text)->currentItem = -1;
  // Its digital display's format shows an unmatched value in the text; the
  // value lies at the controller's place (32) past the transfer header.
  int32 digits = 0;
  digits = Label(ring, kPartNumericText, D(0, 12, 40, 10), "", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
  PanelRecord<PanelNumericLabel>(heap_, digits)->format = reinterpret_cast<UHandle>(Text("%d"));
  formatted_.push_back(digits);
  PanelRecord<PanelFPDCO>(heap_, OnPanel(ring))->place.dsOffset = 32;
  *reinterpret_cast<int32 *>(*ds_ + 44) = 99;
  const int32 twenty = 20, ninetyNine = 99, thirty = 30;
  EXPECT_EQ(oDisplayVal(heap_, ring, 0, ObjArg(&twenty)), 0);
  EXPECT_EQ(TextOf(text), "B");
  (void)CaptureDebugOutput([&] { (void)oDisplayVal(heap_, ring, ObjArg(&twenty), ObjArg(&ninetyNine)); });
  EXPECT_EQ(PanelRecord<PanelMultiLabel>(heap_, text)->currentItem, 0);
  EXPECT_NE(PanelPartOf(heap_, text)->flags & 0x8000000, 0u);
  EXPECT_EQ(TextOf(text), "<99>");
  EXPECT_EQ(TextOf(digits), "99");
  EXPECT_EQ(oDisplayVal(heap_, ring, ObjArg(&ninetyNine), ObjArg(&thirty)), 0);
  EXPECT_EQ(PanelPartOf(heap_, text)->flags & 0x8000000, 0u);
  EXPECT_EQ(TextOf(text), "W");
  PanelRecord<PanelMultiLabel>(heap_, text)->items = nullptr;
  (void)AZDisposeHandle(itemList);
}

// A label the user is editing keeps the user's text against a new value,
// unless the dialog manager sets the value; a label not being edited takes
// it.
TEST_F(DisplayValTest, ALabelUnderEditKeepsTheUsersText) {
  int32 text = 0;
  const int32 string = String(0, D(0, 0, 30, 10), &text);
  (void)OnPanel(string);
  const TextRecHandle record = PanelRecord<PanelLabel>(heap_, text)->text;
  ASSERT_EQ(TReplaceText(record, reinterpret_cast<const uInt8 *>("W"), 1), kErrNone);
  RootWord(kHdrExtKeyFocusObject) = text;
  RootWord(kHdrExtKeyFocusText) = int32(reinterpret_cast<intptr_t>(record));
  textrec::Flags(record) |= kTextRecActive;
  const LStrHandle a = Str("A"), b = Str("B");
  std::string said = CaptureDebugOutput([&] { EXPECT_EQ(oDisplayVal(heap_, string, 0, ObjArg(&a)), 0); });
  EXPECT_EQ(TextOf(text), "W");
  EXPECT_NE(said.find("can't display val to heapTextObj"), std::string::npos) << said;
  gDlgSettingValue = 1;
  (void)oDisplayVal(heap_, string, 0, ObjArg(&b));
  gDlgSettingValue = 0;
  EXPECT_EQ(TextOf(text), "B");
  textrec::Flags(record) &= ~kTextRecActive;
  RootWord(kHdrExtKeyFocusObject) = 0;
  RootWord(kHdrExtKeyFocusText) = 0;
  (void)oDisplayVal(heap_, string, 0, ObjArg(&a));
  EXPECT_EQ(TextOf(text), "A");
}

// A cluster shows each element its part of the value; an element whose
// text part refitted itself refits the cluster, which answers 0x80, and the panel's
// bounds are marked stale when the value was shown through FPDisplayVal.
TEST_F(DisplayValTest, AClusterWhoseElementGrewRefitsItself) {
  int32 content = 0;
  const int32 cluster = Cluster(0, D(0, 0, 20, 24), D(1, 1, 18, 22), kWhite, &content);
  PanelRecord<PanelDDO>(heap_, cluster)->typeId = TypeId(tdb::Cluster({tdb::Scalar(0x05), tdb::Str()}));
  int32 numberText = 0, stringText = 0;
  const int32 number = Numeric(cluster, tdb::Scalar(0x05), D(2, 2, 16, 10), "%x", &numberText);
  const int32 string = String(cluster, D(2, 12, 8, 10), &stringText);
  AppendTo(cluster, offsetof(PanelCluster, elements), number);
  AppendTo(cluster, offsetof(PanelCluster, elements), string);
  const int32 dco = OnPanel(cluster);
  // The string's text fits itself to its text (grows to the right).
  PanelPartOf(heap_, stringText)->flags |= 0x20000;
  struct __attribute__((packed)) {
    uInt8 number;
    LStrHandle string;
  } value{171, Str("WWWW")};
  EXPECT_EQ(oDisplayVal(heap_, cluster, 0, ObjArg(&value)) & 0x80, 0x80);
  EXPECT_EQ(TextOf(numberText), "AB");
  EXPECT_EQ(TextOf(stringText), "WWWW");
  // The refitted cluster holds its elements.
  const Rect c = PanelPartOf(heap_, cluster)->bounds;
  for (const int32 e : {number, string}) {
    const Rect b = PanelPartOf(heap_, e)->bounds;
    EXPECT_TRUE(b.left >= c.left && b.top >= c.top && b.right <= c.right && b.bottom <= c.bottom);
  }
  // Unchanged elements do not refit.
  EXPECT_EQ(oDisplayVal(heap_, cluster, ObjArg(&value), ObjArg(&value)), 0);
  // Through FPDisplayVal the panel's bounds are marked stale.
  RootWord(kHdrExtWindow) = int32(WCurrentPortWindow());
  value.string = Str("WWWWWW");
  const int32 staleBefore = PanelBoundsInvalidations();
  EXPECT_EQ(FPDisplayVal(heap_, dco, nullptr, &value), 0);
  EXPECT_EQ(PanelBoundsInvalidations(), staleBefore + 1);
  RootWord(kHdrExtWindow) = 0;
}

// The selection outline of a cell, one dimension at a time: inside a
// selection s..e (either way round) the cell keeps its four corners, else
// none; at an insertion point (s = e) the cell at s keeps its leading edge
// (top for rows, left for columns) and the cell at s - 1 its trailing
// edge.
TEST(ArraySelectionOutlineTest, CodesFollowTheSelection) {
  const struct {
    const char *what;
    std::vector<ArrayOutlineDim> dims;
    int32 code;
  } cases[] = {
      {"s < e, inside", {{3, 2, 5, true}}, 15},
      {"s < e, at e", {{5, 2, 5, true}}, 0},
      {"s < e, before s", {{1, 2, 5, true}}, 0},
      {"e < s, inside", {{3, 5, 2, true}}, 15},
      {"e < s, at s", {{5, 5, 2, true}}, 0},
      {"insertion point at s, rows", {{4, 4, 4, true}}, 3},
      {"insertion point at s - 1, rows", {{3, 4, 4, true}}, 12},
      {"insertion point at s, columns", {{4, 4, 4, false}}, 5},
      {"insertion point at s - 1, columns", {{3, 4, 4, false}}, 10},
      {"insertion point elsewhere", {{7, 4, 4, true}}, 0},
      {"two dimensions: top-left corner", {{4, 4, 4, true}, {2, 2, 2, false}}, 1},
      {"two dimensions: bottom edge", {{3, 4, 4, true}, {1, 0, 3, false}}, 12},
      {"two dimensions: outside in one", {{1, 0, 3, true}, {9, 0, 3, false}}, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(ArraySelectionOutline(int32(c.dims.size()), c.dims.data()), c.code) << c.what;
}

class ArrayOutlineDrawTest : public DisplayValTest {};

// Codes drawn in a 5 x 4 cell: corners, edges and the whole frame; other
// codes draw nothing.
TEST_F(ArrayOutlineDrawTest, OutlineCodesDrawCornersEdgesAndFrames) {
  const text_picture::Legend legend{{'.', kWhite}, {'b', kBlue}};
  const struct {
    int32 code;
    const char *picture;
  } cases[] = {
      {1, "b....\n.....\n.....\n....."},  {8, ".....\n.....\n.....\n....b"}, {3, "bbbbb\n.....\n.....\n....."},
      {12, ".....\n.....\n.....\nbbbbb"}, {5, "b....\nb....\nb....\nb...."}, {10, "....b\n....b\n....b\n....b"},
      {15, "bbbbb\nb...b\nb...b\nbbbbb"}, {6, ".....\n.....\n.....\n....."},
  };
  for (const auto &c : cases) {
    FillDevice(0, 0, 5, 4, kWhite);
    const Rect cell = Engine(D(0, 0, 5, 4));
    DrawArraySelectionOutline(&cell, c.code, kBlue);
    EXPECT_TRUE(Matches(std::to_string(c.code).c_str(), 5, 4, legend, c.picture));
  }
}

// An array of two U8 values shown in three cells. Shown first, the cell
// beyond the array's size shows the default element greyed out in the
// frame's colour, and the element is back in its cell afterwards. Shown
// with old data, only the cell whose element changed is drawn ("B" in the
// second cell); equal old and new data draw nothing.
TEST_F(DisplayValTest, AnArrayWithMoreCellsThanElementsGreysTheRest) {
  int32 element = 0;
  const int32 array = ArrayOfU8(&element);
  PanelRecord<PanelArray>(heap_, array)->visibleRowsMinus1 = 2;
  // The first shown index of the one dimension, 0; no selection.
  UHandle indexes = DSNewHClr(8);
  *reinterpret_cast<int32 *>(*indexes) = 1;
  handles_.push_back(indexes);
  std::memcpy(*ds_ + 40, &indexes, 4);
  (*ds_)[52] = 0xA;  // the default element
  auto arrayOf = [this](uInt8 first, uInt8 second) {
    UHandle h = DSNewHClr(6);
    handles_.push_back(h);
    *reinterpret_cast<int32 *>(*h) = 2;
    (*h)[4] = first;
    (*h)[5] = second;
    return h;
  };
  UHandle before = arrayOf(0xA, 0xA), after = arrayOf(0xA, 0xB);
  {
    CountingDraws counting;
    EXPECT_EQ(oDisplayVal(heap_, array, 0, ObjArg(&before)), 0);
    ASSERT_EQ(counting.count.greyed.size(), 1u);
    const Rect third = Engine(D(0, 20, 8, 10));
    EXPECT_EQ(std::memcmp(&counting.count.greyed[0], &third, sizeof third), 0);
  }
  EXPECT_EQ(PanelRecord<PanelArray>(heap_, array)->currentRow, 0);
  EXPECT_EQ(PanelPartOf(heap_, element)->bounds.top, Engine(D(0, 0, 8, 10)).top);

  FillDevice(0, 0, 9, 30, kGreen);
  EXPECT_EQ(oDisplayVal(heap_, array, ObjArg(&before), ObjArg(&after)), 0);
  EXPECT_TRUE(Matches("second cell", 9, 30, text_draw_fixture::kInk, R"(
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ........g
      ####....g
      #...#...g
      #...#...g
      ####....g
      #...#...g
      #...#...g
      ####....g
      ........g
      ........g
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
      ggggggggg
  )"));
  CountingDraws counting;
  EXPECT_EQ(oDisplayVal(heap_, array, ObjArg(&after), ObjArg(&after)), 0);
  EXPECT_EQ(counting.count.calls, 0);
}

// A stored array whose grid would reach past panel coordinates, or whose
// element stands outside its grid, is not walked: nothing is moved or
// drawn.
TEST_F(DisplayValTest, AnArrayGridOutsidePanelCoordinatesIsNotWalked) {
  int32 element = 0;
  const int32 array = ArrayOfU8(&element);
  const struct {
    const char *what;
    int16 top;
    int16 rowsMinus1;
    int16 currentRow;
  } cases[] = {
      {"last rows past 32767", 32000, 200, 0},
      {"the element's cell past the grid", 0, 2, 30000},
      {"the element's cell before the grid", 0, 2, -5},
  };
  UHandle value = nullptr;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PanelArray *a = PanelRecord<PanelArray>(heap_, array);
    a->visibleRowsMinus1 = c.rowsMinus1;
    a->currentRow = c.currentRow;
    PanelPartOf(heap_, element)->bounds = Rect{c.top, 0, int16(c.top + 10), 8};
    const int32 cut = PanelDisplayReportCounts().cellWalksCut;
    CountingDraws counting;
    (void)CaptureDebugOutput([&] { (void)oDisplayVal(heap_, array, 0, ObjArg(&value)); });
    EXPECT_EQ(counting.count.calls, 0);
    EXPECT_EQ(PanelDisplayReportCounts().cellWalksCut, cut + 1);
    EXPECT_EQ(PanelPartOf(heap_, element)->bounds.top, c.top);
  }
}

// ClearIndicators resets only a front panel's indicators: a chart's
// history is emptied (its buffer kept); a heap of another kind is left
// alone.
TEST_F(DisplayValTest, ClearIndicatorsEmptiesChartHistories) {
  BindDataSpace();
  const int32 chart = Control(kClassGraphChart, sizeof(PanelGraph), 0, D(0, 0, 20, 20));
  PanelRecord<PanelGraph>(heap_, chart)->kind = 101;
  PanelRecord<PanelGraph>(heap_, chart)->history.dsOffset = 32;
  const int32 graph = Control(kClassGraphChart, sizeof(PanelGraph), 0, D(0, 0, 20, 20));
  PanelRecord<PanelGraph>(heap_, graph)->kind = 1;
  PanelRecord<PanelGraph>(heap_, graph)->history.dsOffset = 16;
  // Both are indicators; the data space holds no code to reset their
  // values (reported).
  PanelRecord<PanelFPDCO>(heap_, OnPanel(chart))->dco.flags |= kPartIndicator;
  PanelRecord<PanelFPDCO>(heap_, OnPanel(graph))->dco.flags |= kPartIndicator;
  const int32 ring[4] = {9, 4, 3, 0x1234};
  std::memcpy(*ds_ + 32, ring, sizeof ring);
  std::memcpy(*ds_ + 16, ring, sizeof ring);
  ObjHeap other = paneltest::NewPanelHeap(kObjHeapPrint);
  ClearIndicators(other);
  ClearIndicators(nullptr);
  EXPECT_EQ(DisposeObjHeap(other), kErrNone);
  EXPECT_EQ(std::memcmp(*ds_ + 32, ring, sizeof ring), 0);
  const std::string said = CaptureDebugOutput([&] { ClearIndicators(heap_); });
  EXPECT_NE(said.find("was not reset"), std::string::npos) << said;
  const int32 cleared[4] = {0, 0, 0, 0x1234};
  EXPECT_EQ(std::memcmp(*ds_ + 32, cleared, sizeof cleared), 0);
  EXPECT_EQ(std::memcmp(*ds_ + 16, ring, sizeof ring), 0);  // a graph keeps its data
}

}  // namespace display_val_test

namespace display_val_test {

// A data space laid out by hand for the drain: one controller of a U8
// (copy routine 1, one byte per buffer), its transfer header at 400 and
// its buffers from 412 (operate data, default, transfer copy, previous
// value, diagram copy), the panel heap attached and open, the VI's only
// data space, with an update queue.
class UpdateDrainTest : public DisplayValTest {
 protected:
  static constexpr int32 kHeader = 400, kData = 412;
  void SetUp() override {
    DisplayValTest::SetUp();
    ResetUpdateDrainReport();
    ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 1;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = reinterpret_cast<FPDCO *>(ds + 320);
    DSField<uInt8>(ds, ZR_DS_THREADED) = 1;
    DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = heap_;
    DSByte(ds, ZR_DS_PANEL_OPEN) = 1;
    DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = &ds;
    owner = std::make_unique<VI>();  // after the memory manager is up
    vi = owner.get();
    DSField<VI *>(ds, ZR_DS_VI) = vi;
    vi->dataSpace = &ds;
    queue = NewUpdateQueue(4);
    ASSERT_NE(queue, nullptr);
    DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = queue;
    FPDCO *c = Controller();
    *c = {};
    c->headerOffset = kHeader;
    c->dataOffset = kData;
    c->dataSize = 1;
    c->copyProc = 1;
    number = Numeric(0, tdb::Scalar(0x05), D(0, 0, 16, 10), "%x", &text);
    controller = OnPanel(number);
    PanelRecord<PanelFPDCO>(heap_, controller)->place.dsOffset = kHeader;
    RootWord(kHdrExtWindow) = int32(WCurrentPortWindow());
    RootWord(kHdrExtDataSpace) = int32(uintptr_t(&ds));
  }
  void TearDown() override {
    DiscardUpdateQueue(ds);  // drops its registration for the batching timer
    DisposeUpdateQueue(queue);
    owner.reset();
    RootWord(kHdrExtWindow) = 0;
    RootWord(kHdrExtDataSpace) = 0;
    DisplayValTest::TearDown();
  }
  FPDCO *Controller() { return DSController(ds, 0); }
  uInt8 &Copy(FPDCOCopy copy) { return *FPDCOData(ds, Controller(), copy); }
  uInt8 &Header(int32 byte) { return FPDCOHeader(ds, Controller())[byte]; }
  int32 Drain() {
    CountingDraws counting;
    ProcessUpdateQueue(&ds, vi, true);
    return counting.count.calls;
  }
  // The diagram writes the value (forced); the main thread drains.
  int32 WriteAndDrain(uInt8 v) {
    EXPECT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteForced), kErrNone);
    return Drain();
  }

  // Makes `other` a data space that is not the VI's, sharing its update
  // queue.
  void MakeOtherDataSpace() {
    other = otherBlock.data();
    DSField<UHandle>(other, ZR_DS_SELF_HANDLE) = &other;
    DSField<HeapUpdateQueue *>(other, ZR_DS_UPDATE_QUEUE) = queue;
  }

  std::unique_ptr<VI> owner;
  VI *vi = nullptr;
  std::vector<uInt8> block = std::vector<uInt8>(1024 + 16);
  UPtr ds = nullptr;
  std::vector<uInt8> otherBlock = std::vector<uInt8>(512);
  UPtr other = nullptr;
  HeapUpdateQueue *queue = nullptr;
  int32 number = 0, text = 0, controller = 0;
};

// A value written by running code waits in the transfer copy until the
// drain moves it into the operate data and shows it; the operate data as
// it was is the previous value, so the same value again draws nothing.
TEST_F(UpdateDrainTest, ValuesAreMovedAndShownOnlyWhenTheyChanged) {
  EXPECT_EQ(WriteAndDrain(10) > 0, true);
  EXPECT_EQ(Copy(kCopyValue), 10);
  EXPECT_EQ(TextOf(text), "A");
  const uInt8 v = 171;
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteForced), kErrNone);
  EXPECT_EQ(Copy(kCopyValue), 10) << "the operate data changes only when the value is shown";
  EXPECT_EQ(Copy(kCopyTransfer), 171);
  EXPECT_GT(Drain(), 0);
  EXPECT_EQ(Copy(kCopyValue), 171);
  EXPECT_EQ(Copy(kCopyOld), 10);
  EXPECT_EQ(TextOf(text), "AB");
  EXPECT_EQ(WriteAndDrain(171), 0);
  EXPECT_EQ(UpdateDrainReportCounts().shown, 3);
  EXPECT_EQ(UpdateDrainReportCounts().dropped, 0);
}

// A panel that defers its updates takes the drained value into the
// operate data and only invalidates the control, whose text stays as it
// was until the panel draws again; the next value after it stops
// deferring is drawn.
TEST_F(UpdateDrainTest, APanelThatDefersItsUpdatesIsOnlyInvalidatedByTheDrain) {
  EXPECT_GT(WriteAndDrain(10), 0);
  ASSERT_EQ(TextOf(text), "A");
  PanelPartOf(heap_, panel_)->flags |= kFrontPanelDeferUpdates;
  EXPECT_EQ(WriteAndDrain(171), 0);
  EXPECT_EQ(Copy(kCopyValue), 171);
  EXPECT_EQ(TextOf(text), "A");
  PanelPartOf(heap_, panel_)->flags &= ~kFrontPanelDeferUpdates;
  EXPECT_GT(WriteAndDrain(12), 0);
  EXPECT_EQ(TextOf(text), "C");
}

// With the panel closed a write waits in the transfer copy with a diagram
// value waiting and queues nothing; opening the panel reads and shows it.
TEST_F(UpdateDrainTest, AClosedPanelShowsTheWaitingValueWhenItOpens) {
  EXPECT_GT(WriteAndDrain(10), 0);
  DSByte(ds, ZR_DS_PANEL_OPEN) = 0;
  const uInt8 v = 171;
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteForced), kErrNone);
  EXPECT_EQ(queue->count, 0);
  EXPECT_EQ(Header(ZR_XFER_DIAGRAM_WAITING), 1);
  DSByte(ds, ZR_DS_PANEL_OPEN) = 1;
  {
    CountingDraws counting;
    FPRefreshAllFromDS(heap_, ds);
    EXPECT_GT(counting.count.calls, 0);
  }
  EXPECT_EQ(Header(ZR_XFER_DIAGRAM_WAITING), 0);
  EXPECT_EQ(Copy(kCopyValue), 171);
  EXPECT_EQ(TextOf(text), "AB");
  CountingDraws counting;
  FPRefreshAllFromDS(heap_, ds);
  EXPECT_EQ(counting.count.calls, 0) << "nothing waits any more";
}

// Entries that name what is not there change nothing shown and are
// reported: a controller past the table, an unknown type, a data space
// that is not the VI's.
TEST_F(UpdateDrainTest, HostileEntriesChangeNothingAndAreReported) {
  EXPECT_GT(WriteAndDrain(10), 0);
  Copy(kCopyTransfer) = 171;
  Header(ZR_XFER_DIAGRAM_WAITING) = 1;
  MakeOtherDataSpace();
  const struct {
    const char *what;
    UPtr from;
    int32 a;
    int32 type;
    const char *said;
  } cases[] = {
      {"a controller past the table", nullptr, 1, kUQUpdateControl, "FPDCO index out of table range"},
      {"a negative controller", nullptr, -1, kUQUpdateControl, "FPDCO index out of table range"},
      {"an unknown type", nullptr, 0, 9, "Unknown update message"},
      {"type 1", nullptr, 0, 1, "Unknown update message"},
      {"type 0", nullptr, 0, kUQNoop, "kUQNoop!!!"},
      {"a data space not the VI's", other, 0, kUQUpdateControl, "kUQNoop!!!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(UpdateQueueAdd(c.from ? c.from : ds, c.a, 0, c.type), kErrNone);
    int32 calls = 0;
    const std::string said = CaptureDebugOutput([&] { calls = Drain(); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue->count, 0);
    EXPECT_EQ(Copy(kCopyValue), 10);
    EXPECT_EQ(Copy(kCopyTransfer), 171);
    EXPECT_EQ(TextOf(text), "A");
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
  // A sound entry then shows the waiting value.
  ASSERT_EQ(UpdateQueueAdd(ds, 0, 0, kUQUpdateControl), kErrNone);
  EXPECT_GT(Drain(), 0);
  EXPECT_EQ(TextOf(text), "AB");
}

// The same entries drained together behind a sound one, so that they
// come in one batch: each is reported in its turn, and the sound entries
// around them still show the waiting value.
TEST_F(UpdateDrainTest, HostileEntriesInOneDrainWithSoundOnesAreReportedInOrder) {
  EXPECT_GT(WriteAndDrain(10), 0);
  ResetUpdateDrainReport();
  Copy(kCopyTransfer) = 171;
  Header(ZR_XFER_DIAGRAM_WAITING) = 1;
  MakeOtherDataSpace();
  const struct {
    UPtr from;
    int32 a;
    int32 type;
    const char *said;  // null: a sound entry
  } entries[] = {
      {ds, 0, kUQUpdateControl, nullptr},
      {ds, 1, kUQUpdateControl, "FPDCO index out of table range"},
      {ds, 0x7FFFFFFF, kUQUpdateControl, "FPDCO index out of table range"},
      {ds, -1, kUQUpdateControl, "FPDCO index out of table range"},
      {other, 0, kUQUpdateControl, "kUQNoop!!!"},
      {ds, 0, 9, "Unknown update message"},
      {ds, 0, kUQUpdateControl, nullptr},
  };
  for (const auto &e : entries) ASSERT_EQ(UpdateQueueAdd(e.from, e.a, 0, e.type), kErrNone);
  const std::string said = CaptureDebugOutput([&] { (void)Drain(); });
  EXPECT_EQ(queue->count, 0);
  EXPECT_EQ(Copy(kCopyValue), 171);
  EXPECT_EQ(TextOf(text), "AB") << "the second sound entry finds the value shown";
  size_t at = 0;
  for (const auto &e : entries) {
    if (!e.said) continue;
    SCOPED_TRACE(e.said);
    at = said.find(e.said, at);
    ASSERT_NE(at, std::string::npos) << said;
    ++at;
  }
  EXPECT_EQ(UpdateDrainReportCounts().shown, 2);
  EXPECT_EQ(UpdateDrainReportCounts().dropped, 2);
}

// Entries whose controller the panel does not hold as it is named: its
// controller list holds another object at the entry's place, a word that
// names no object of the heap, or no list at all, or the controller there
// names no control. The value moves into the panel's copy as for any
// entry (what the panel shows when it is drawn); nothing is drawn and each
// is reported.
TEST_F(UpdateDrainTest, EntriesNamingNoObjectOfThePanelDrawNothingAndAreReported) {
  EXPECT_GT(WriteAndDrain(10), 0);
  int32 &list = PanelRecord<PanelFrontPanel>(heap_, panel_)->cluster.elements;
  const int32 sound = list;
  const int32 stranger = NewObject(heap_, sizeof(PanelCosmetic), kClassCosmetic);
  int32 &display = PanelRecord<PanelFPDCO>(heap_, controller)->display;
  const struct {
    const char *what;
    int32 entry;    // the list's first entry for the row, 0 to keep it
    int32 list;     // the panel's controller list for the row, -1 to keep it
    int32 display;  // the controller's control for the row, -1 to keep it
    const char *said;
  } cases[] = {
      {"another object at the controller's place", stranger, -1, -1, "update names no data controller of the panel"},
      {"a list entry naming no object", 0x7FFFFFF0, -1, -1, "update names no data controller of the panel"},
      {"no controller list", 0, 0, -1, "update names no data controller of the panel"},
      {"a controller naming no control", 0, -1, 0, "shows no control"},
  };
  uInt8 value = 170;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ++value;
    Copy(kCopyTransfer) = value;
    Header(ZR_XFER_DIAGRAM_WAITING) = 1;
    ASSERT_EQ(UpdateQueueAdd(ds, 0, 0, kUQUpdateControl), kErrNone);
    if (c.entry) PanelRecord<int32>(heap_, sound)[1] = c.entry;
    if (c.list >= 0) list = c.list;
    if (c.display >= 0) display = c.display;
    int32 calls = -1;
    const std::string said = CaptureDebugOutput([&] { calls = Drain(); });
    PanelRecord<int32>(heap_, sound)[1] = controller;
    list = sound;
    display = number;
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue->count, 0);
    EXPECT_EQ(Copy(kCopyValue), value);
    EXPECT_EQ(Header(ZR_XFER_DIAGRAM_WAITING), 0);
    EXPECT_EQ(TextOf(text), "A");
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
  // The panel's copy, shown as a panel that opens shows it.
  EXPECT_EQ(FPDisplayVal(heap_, controller, nullptr, &Copy(kCopyValue)), 0);
  EXPECT_EQ(TextOf(text), "AE");
}

// Entries queued before their panel closed: its window went (the heap
// kept), the data space let the heap go, or the heap was disposed of while
// the data space still names it. The value waits in the panel's copy,
// shown when the panel opens again; nothing is drawn and the drain reports
// the closed panel.
TEST_F(UpdateDrainTest, EntriesForAPanelClosedSinceDrawNothingAndAreReported) {
  EXPECT_GT(WriteAndDrain(10), 0);
  const int32 window = RootWord(kHdrExtWindow);
  const struct {
    const char *what;
    int32 heap;  // 0 kept, 1 let go, 2 disposed of
  } cases[] = {
      {"the window closed", 0},
      {"the heap let go", 1},
      {"the heap disposed of", 2},
  };
  uInt8 value = 170;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ++value;
    Copy(kCopyTransfer) = value;
    Header(ZR_XFER_DIAGRAM_WAITING) = 1;
    ASSERT_EQ(UpdateQueueAdd(ds, 0, 0, kUQUpdateControl), kErrNone);
    // The panel closes.
    RootWord(kHdrExtWindow) = 0;
    DSByte(ds, ZR_DS_PANEL_OPEN) = 0;
    ObjHeap other = nullptr;
    if (c.heap == 1) DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = nullptr;
    if (c.heap == 2) {
      other = paneltest::NewPanelHeap();
      DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = other;
      EXPECT_EQ(DisposeObjHeap(other), kErrNone);
    }
    int32 calls = -1;
    const std::string said = CaptureDebugOutput([&] { calls = Drain(); });
    // It opens again.
    RootWord(kHdrExtWindow) = window;
    DSByte(ds, ZR_DS_PANEL_OPEN) = 1;
    DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = heap_;
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue->count, 0);
    EXPECT_EQ(Copy(kCopyValue), value);
    EXPECT_EQ(TextOf(text), "A");
    EXPECT_NE(said.find("its panel has closed"), std::string::npos) << said;
  }
  EXPECT_EQ(FPDisplayVal(heap_, controller, nullptr, &Copy(kCopyValue)), 0);
  EXPECT_EQ(TextOf(text), "AD");
}

// FPDCOShowStateChanged by its rows: what the panel heap, the VI and the
// control's display object say becomes show-state byte 3 of the entry;
// the byte's other bits are kept. A controller that is not on the panel's
// list changes nothing.
TEST_F(UpdateDrainTest, ShowStateChangesFollowThePanelTheVIAndTheControl) {
  const struct Case {
    const char *what;
    bool heapDisplaysHidden;  // panel-heap flag 0x1000000
    bool viDisplaysAlways;    // VI flag 0x8000 of the fourth word
    bool controlHidden;
    uInt8 before, after;
  } cases[] = {
      {"shown control, both bits cleared", false, false, false, 0x05, 0x00},
      {"hidden control", false, false, true, 0x04, 0x01},
      {"the heap displays while hidden", true, false, false, 0x01, 0x04},
      {"the heap's display-always wins over a hidden control", true, false, true, 0x00, 0x04},
      {"the VI asks for display", false, true, true, 0x01, 0x04},
      {"other bits of the byte are kept", false, false, true, 0xF4, 0xF1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    (*heap_)->flags = c.heapDisplaysHidden ? ((*heap_)->flags | 0x1000000) : ((*heap_)->flags & ~0x1000000u);
    vi->viFlags4 = c.viDisplaysAlways ? 0x8000 : 0;
    uInt32 &flags = PanelPartOf(heap_, number)->flags;
    flags = c.controlHidden ? (flags | kPartHidden) : (flags & ~uInt32(kPartHidden));
    Header(ZR_XFER_SHOW_STATE) = c.before;
    FPDCOShowStateChanged(heap_, controller);
    EXPECT_EQ(int(Header(ZR_XFER_SHOW_STATE)), int(c.after));
  }
  Header(ZR_XFER_SHOW_STATE) = 0x05;
  FPDCOShowStateChanged(heap_, number);  // the display object, not its controller
  FPDCOShowStateChanged(heap_, 0);
  FPDCOShowStateChanged(nullptr, controller);
  EXPECT_EQ(Header(ZR_XFER_SHOW_STATE), 0x05);
}

// A hidden control: an update queued before it was hidden is drained into
// the operate data without drawing; writes while it is hidden queue
// nothing and wait. Shown again, its display follows the kept value
// without drawing, and the refresh from the data space shows the waiting
// one.
TEST_F(UpdateDrainTest, AHiddenControlKeepsItsValueAndShowsItWhenShown) {
  EXPECT_GT(WriteAndDrain(10), 0);
  EXPECT_EQ(TextOf(text), "A");
  const uInt8 queued = 171;
  ASSERT_EQ(FPDCOWrite(ds, 0, &queued, kFPDCOWriteForced), kErrNone);
  ASSERT_EQ(queue->count, 1);
  PanelPartOf(heap_, number)->flags |= kPartHidden;
  FPDCOShowStateChanged(heap_, controller);
  EXPECT_EQ(Header(ZR_XFER_SHOW_STATE), kShowHidden);
  EXPECT_EQ(Drain(), 0) << "a hidden control draws nothing";
  EXPECT_EQ(Copy(kCopyValue), 171) << "the value is kept";
  EXPECT_EQ(TextOf(text), "A");

  const uInt8 waiting = 12;
  ASSERT_EQ(FPDCOWrite(ds, 0, &waiting, kFPDCOWriteForced), kErrNone);
  EXPECT_EQ(queue->count, 0) << "nobody sees a hidden control";
  EXPECT_EQ(Header(ZR_XFER_DIAGRAM_WAITING), 1);
  EXPECT_EQ(Copy(kCopyTransfer), 12);
  EXPECT_EQ(Copy(kCopyValue), 171);

  PanelPartOf(heap_, number)->flags &= ~uInt32(kPartHidden);
  {
    CountingDraws counting;
    FPDCOShowStateChanged(heap_, controller);
    EXPECT_EQ(counting.count.calls, 0) << "nothing drawn on the panel";
  }
  EXPECT_EQ(Header(ZR_XFER_SHOW_STATE), 0);
  EXPECT_EQ(TextOf(text), "AB") << "the display follows the kept value";
  {
    CountingDraws counting;
    EXPECT_EQ(FPDCOReadFromDS(heap_, controller, nullptr), kHeader + ZR_XFER_SIZE);
    EXPECT_GT(counting.count.calls, 0);
  }
  EXPECT_EQ(Copy(kCopyValue), 12);
  EXPECT_EQ(Header(ZR_XFER_DIAGRAM_WAITING), 0);
  EXPECT_EQ(TextOf(text), "C");
}

// Display always: with the panel window closed a write still queues and
// the drain draws it; without the bit the same write waits unqueued.
TEST_F(UpdateDrainTest, DisplayAlwaysQueuesAndDrawsWhileThePanelIsClosed) {
  EXPECT_GT(WriteAndDrain(10), 0);
  DSByte(ds, ZR_DS_PANEL_OPEN) = 0;
  (*heap_)->flags |= 0x1000000;
  FPDCOShowStateChanged(heap_, controller);
  EXPECT_EQ(Header(ZR_XFER_SHOW_STATE), kShowDisplayAlways);
  const uInt8 v = 171;
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteForced), kErrNone);
  EXPECT_EQ(queue->count, 1) << "displayed always, the closed panel's control is queued";
  EXPECT_GT(Drain(), 0);
  EXPECT_EQ(Copy(kCopyValue), 171);
  EXPECT_EQ(TextOf(text), "AB");

  (*heap_)->flags &= ~0x1000000u;
  FPDCOShowStateChanged(heap_, controller);
  EXPECT_EQ(Header(ZR_XFER_SHOW_STATE), 0);
  const uInt8 unseen = 12;
  ASSERT_EQ(FPDCOWrite(ds, 0, &unseen, kFPDCOWriteForced), kErrNone);
  EXPECT_EQ(queue->count, 0) << "the closed panel's control waits";
  EXPECT_EQ(Header(ZR_XFER_DIAGRAM_WAITING), 1);
  EXPECT_EQ(TextOf(text), "AB");
}

}  // namespace display_val_test

namespace display_val_test {

// A hundred I32 numerics on the panel, showing "%x" (in capitals), and a data space laid
// out by hand with their controllers (copy routine 3, four bytes a
// buffer, each with its entry lock): controller i's table entry at 336 +
// 60 i, its transfer header at kAreas + 32 i and its five buffers after
// it. The VI's only data space, with an update queue, its panel attached
// and open.
class ThreadedDrainTest : public DisplayValTest {
 protected:
  static constexpr int32 kControls = 100, kTable = ZR_DS_HEADER_SIZE, kAreas = kTable + kControls * 60;
  static constexpr int32 kAreaSize = ZR_XFER_SIZE + 5 * 4;
  void SetUp() override {
    DisplayValTest::SetUp();
    ResetUpdateDrainReport();
    DisposeDeferredUpdates();  // no registration left by an earlier test
    saved = PanelTransfer();
    ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = kControls;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = reinterpret_cast<FPDCO *>(ds + kTable);
    DSField<uInt8>(ds, ZR_DS_THREADED) = 1;
    DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = heap_;
    DSByte(ds, ZR_DS_PANEL_OPEN) = 1;
    DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = &ds;
    owner = std::make_unique<VI>();
    vi = owner.get();
    DSField<VI *>(ds, ZR_DS_VI) = vi;
    vi->dataSpace = &ds;
    queue = NewUpdateQueue(4);
    ASSERT_NE(queue, nullptr);
    DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = queue;
    for (int32 i = 0; i < kControls; ++i) {
      FPDCO *c = DSController(ds, i);
      *c = {};
      c->index = int16(i);
      c->flat = 1;
      c->headerOffset = kAreas + i * kAreaSize;
      c->dataOffset = c->headerOffset + ZR_XFER_SIZE;
      c->dataSize = 4;
      c->copyProc = 3;
      ASSERT_EQ(FPDCOSetTransferLock(FPDCOTransfer(ds, c), 1), kErrNone);
      int32 label = 0;
      const int32 number =
          Numeric(0, tdb::Scalar(0x03), D(int16(i % 10 * 30), int16(i / 10 * 10), 30, 10), "%x", &label);
      texts.push_back(label);
      PanelRecord<PanelFPDCO>(heap_, OnPanel(number))->place.dsOffset = c->headerOffset;
    }
    RootWord(kHdrExtWindow) = int32(WCurrentPortWindow());
    RootWord(kHdrExtDataSpace) = int32(uintptr_t(&ds));
  }
  void TearDown() override {
    DiscardUpdateQueue(ds);
    (void)WKillTimer(kRootWindow, kUpdateQueueTimer);
    DisposeDeferredUpdates();
    FPDCODisposeTransferLocks(ds);
    DisposeUpdateQueue(queue);
    SetPanelTransferSettings(saved);
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
    owner.reset();
    RootWord(kHdrExtWindow) = 0;
    RootWord(kHdrExtDataSpace) = 0;
    DisplayValTest::TearDown();
  }
  int32 Waiting() {
    ThMutexLock lock(queue->lock);
    return queue->count;
  }

  PanelTransferSettings saved{};
  std::unique_ptr<VI> owner;
  VI *vi = nullptr;
  std::vector<uInt8> block = std::vector<uInt8>(size_t(kAreas + kControls * kAreaSize) + 16);
  UPtr ds = nullptr;
  HeapUpdateQueue *queue = nullptr;
  std::vector<int32> texts;
};

// Four execution threads each write their quarter of the controls round
// after round while the main thread drains as the queue's events, or the
// batching timer, ask: when the writers are done and the queue is empty,
// every control shows the last value written to it. Run in the sanitizer
// build, the locks of the queue, the batch list and the entries are
// checked as well.
TEST_F(ThreadedDrainTest, FourWritersAndTheMainThreadLeaveEveryLastValueShown) {
  constexpr int32 kThreads = 4, kRounds = 40;
  for (const int32 rate : {0, 10}) {
    SCOPED_TRACE(rate ? "batched by the timer" : "one event a batch");
    if (rate) ReadPanelTransferSettings();  // makes the batch list's mutex
    SetPanelTransferSettings({rate, true, true});
    ResetUpdateDrainReport();
    const int32 base = rate ? 0x10000 : 0;
    std::atomic<int32> running{kThreads};
    std::atomic<int32> failures{0};
    std::vector<std::thread> writers;
    for (int32 t = 0; t < kThreads; ++t)
      writers.emplace_back([&, t] {
        for (int32 round = 1; round <= kRounds; ++round)
          for (int32 i = t; i < kControls; i += kThreads) {
            const int32 v = base + round * 0x100 + i;
            if (FPDCOWrite(ds, i, &v, kFPDCOWriteForced) != kErrNone) failures.fetch_add(1);
          }
        running.fetch_sub(1);
      });
    // The main thread: posted events are handled as the main loop does,
    // and with batching the timer's handler runs between them.
    for (int32 step = 0; step < 200000; ++step) {
      const bool writing = running.load() != 0;
      WEventRec event;
      bool handled = false;
      while (WGetNextEvent(&event)) {
        (void)ZRMainEventProc(&event, 0);
        handled = true;
      }
      if (rate) HandleUpdateQueueTimer();
      if (!writing && Waiting() == 0 && DeferredUpdateCount() == 0 && !handled) break;
      if (!handled) std::this_thread::yield();
    }
    for (std::thread &w : writers) w.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(DeferredUpdateCount(), 0);
    EXPECT_EQ(UpdateDrainReportCounts().dropped, 0);
    EXPECT_GT(UpdateDrainReportCounts().shown, 0);
    for (int32 i = 0; i < kControls; ++i) {
      const int32 last = base + kRounds * 0x100 + i;
      int32 shown = 0;
      std::memcpy(&shown, FPDCOData(ds, DSController(ds, i), kCopyValue), 4);
      EXPECT_EQ(shown, last) << "control " << i;
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", unsigned(last));  // "%x" shows capitals
      EXPECT_EQ(TextOf(texts[size_t(i)]), hex) << "control " << i;
      EXPECT_EQ(FPDCOHeader(ds, DSController(ds, i))[ZR_XFER_DIAGRAM_WAITING], 0) << "control " << i;
    }
    DisposeDeferredUpdates();
  }
}

}  // namespace display_val_test
