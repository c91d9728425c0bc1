// Tables of the drawing protocol: the check of draw states, which parts a
// control draws in which state, when a decoration needs drawing, the
// colour found behind an object, how a new value reaches a panel, and what
// a damaged heap draws.
#include "app/startup/init_main.h"
#include "platform/window/window.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/panel_blink.h"
#include "zr/panel_editor.h"
#include "zr/support.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace panel_draw_tables_test {
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kYellow;
using panel_draw_fixture::PanelDrawTest;
using text_draw_fixture::kGreen;

using panel_draw_fixture::kWhite;
Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

class PanelDrawTablesTest : public PanelDrawTest {
 protected:
  uint32_t PixelAt(int x, int y) { return draw_fixture::ReadPixels(x, y, 1, 1)[0]; }
};

TEST_F(PanelDrawTablesTest, CheckDrawStateKeepsPanelStatesAndMakesOthersNormal) {
  ObjHeap other = paneltest::NewPanelHeap(kObjHeapPrint);
  const struct {
    int32 state;
    int32 inPanel, inOther;
    bool reported;
  } cases[] = {
      {1, 1, 4, false},   {2, 2, 4, false},  {4, 4, 4, false}, {8, 8, 8, false},
      {68, 68, 4, false}, {99, 99, 4, true}, {0, 0, 4, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.state);
    int32 inPanel = c.state, inOther = c.state;
    const std::string out = CaptureDebugOutput([&] { CheckDrawState(heap_, &inPanel); });
    CheckDrawState(other, &inOther);
    EXPECT_EQ(inPanel, c.inPanel);
    EXPECT_EQ(inOther, c.inOther);
    EXPECT_EQ(out.find("incorrect value of drawState") != std::string::npos, c.reported);
  }
  EXPECT_EQ(DisposeObjHeap(other), kErrNone);
}

// A Boolean's part drawn through DrawPartWithState shows the state it was
// drawn in by its colours: blue in the blink-colour state 1 (the blink
// foreground), red otherwise; green where it was not drawn. Part 21 (the
// button) blinks, part 16 (the label) does not.
TEST_F(PanelDrawTablesTest, DrawPartWithStateDrawsBlinkingPartsInTheirState) {
  const DColor savedBlink[2] = {gBlinkColors[0], gBlinkColors[1]};
  gBlinkColors[0] = kBlue;
  gBlinkColors[1] = kTransparentColour;
  const int32 boolean = Control(kClassBoolean, sizeof(PanelDDO), 0, D(0, 0, 2, 2));
  const int32 one = OneBitTag({"##", "##"});
  const struct {
    const char *name;
    int16 partId;
    int32 state, force;
    bool hidden;
    uint32_t seen;
  } cases[] = {
      {"forced, blinking part, state 1", kPartBooleanButton, 1, 1, false, kBlue},
      {"forced, still part, state 1", kPartLabel, 1, 1, false, kRed},
      {"forced, blinking part, state 4", kPartBooleanButton, 4, 1, false, kRed},
      {"not forced, still part, state 4", kPartLabel, 4, 0, false, kRed},
      {"not forced, blinking part, state 1", kPartBooleanButton, 1, 0, false, kBlue},
      {"not forced, still part, state 1", kPartLabel, 1, 0, false, kGreen},
      {"not forced, hidden blinking part, state 1", kPartBooleanButton, 1, 0, true, kGreen},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FillDevice(0, 0, 2, 2, kGreen);
    const int32 part = Deco(boolean, c.partId, D(0, 0, 2, 2), one, kRed, kTransparentColour);
    if (c.hidden) PanelPartOf(heap_, part)->flags |= kPartHidden;
    // A hidden part is still drawn when forced; the hidden flag stops the
    // decoration itself, so only the unforced blink case tests visibility.
    DrawPartWithState(heap_, boolean, nullptr, part, c.partId, c.state, c.force);
    EXPECT_EQ(PixelAt(0, 0), c.seen);
  }
  gBlinkColors[0] = savedBlink[0];
  gBlinkColors[1] = savedBlink[1];
}

// A frame (control image 412) with a transparent inside needs drawing only
// when one of its 4-pixel edge strips does; with an opaque inside, or as
// any other picture, when any of its bounds does.
TEST_F(PanelDrawTablesTest, AFrameWithAClearInsideAsksOnlyThroughItsEdgeStrips) {
  const int32 frame = GetCtrlImage(kFrameImage412);
  const int32 other = GetCtrlImage(413);
  const struct {
    const char *name;
    int32 tag;
    DColor inside;
    Rect update;
    bool needs;
  } cases[] = {
      {"frame, clear, update inside only", frame, kTransparentColour, D(5, 5, 10, 10), false},
      {"frame, clear, update on the top strip", frame, kTransparentColour, D(5, 3, 10, 1), true},
      {"frame, clear, update on the left strip", frame, kTransparentColour, D(2, 8, 1, 1), true},
      {"frame, clear, update on the right strip", frame, kTransparentColour, D(20, 8, 1, 1), true},
      {"frame, clear, update on the bottom strip", frame, kTransparentColour, D(8, 20, 1, 1), true},
      {"frame, opaque inside, update inside only", frame, kYellow, D(5, 5, 10, 10), true},
      {"another picture, clear, update inside only", other, kTransparentColour, D(5, 5, 10, 10), true},
      {"frame, clear, update outside", frame, kTransparentColour, D(30, 30, 4, 4), false},
  };
  const int32 d = Deco(panel_, 0, D(0, 0, 24, 24), 0, 0, 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PanelRecord<PanelCosmetic>(heap_, d)->imageTag = c.tag;
    PanelRecord<PanelCosmetic>(heap_, d)->colors[1] = c.inside;
    WClipState saved{};
    const Rect update = Engine(c.update);
    WSetClipRect(&update, &saved);
    EXPECT_EQ(CosmeticNeedsDraw(heap_, d) != 0, c.needs);
    WRestoreClip(&saved);
  }
}

// The colour behind an object: the panel's colour; inside a cluster its
// content's inside; a filled decoration or Boolean behind a control that
// covers it takes precedence at its level; a tab page gives its tab
// control's page colour; every level transparent gives the default.
TEST_F(PanelDrawTablesTest, GetBackgroundColorFindsTheColourBehindAnObject) {
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kWhite;
  int32 content = 0;
  const int32 cluster = Cluster(0, D(0, 0, 40, 40), D(1, 1, 38, 38), kYellow, &content);
  const int32 dco = OnPanel(cluster);
  const int32 inCluster = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(5, 5, 10, 10));
  AddMember(cluster, inCluster);
  const int32 alone = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(50, 50, 10, 10));
  const int32 aloneDco = OnPanel(alone);
  // A filled decoration on the panel behind a third numeric, covering it.
  const int32 covered = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(70, 5, 10, 10));
  const int32 coveredDco = OnPanel(covered);
  const int32 plate = Deco(0, 0, D(65, 0, 20, 20), 0, 0, kRed);
  AddMember(panel_, plate);
  // A Boolean behind, covering a fourth numeric, with a blue button.
  const int32 over = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(100, 5, 5, 5));
  const int32 overDco = OnPanel(over);
  const int32 boolean = Control(kClassBoolean, sizeof(PanelDDO), 0, D(95, 0, 20, 20));
  (void)Deco(boolean, kPartBooleanButton, D(95, 0, 20, 20), 0, 0, kBlue);
  OnPanel(boolean);
  // A decoration not covering: ignored.
  const int32 narrow = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(130, 5, 10, 10));
  OnPanel(narrow);
  AddMember(panel_, Deco(0, 0, D(131, 6, 2, 2), 0, 0, kRed));
  // A tab control's page: part 9 of its part 8018 gives the page's colour.
  const int32 tab = Control(kClassTabControl, sizeof(PanelTabControl), 0, D(0, 60, 40, 40));
  const int32 selector = Control(kClassTabArray, sizeof(PanelTabArray), tab, D(0, 60, 40, 10), kPartTabPageSelector);
  (void)Deco(selector, kPartFrame, D(0, 70, 40, 30), 0, 0, kGreen);
  const int32 page = NewObject(heap_, sizeof(PanelPage), kClassPage);
  PanelRecord<PanelPage>(heap_, page)->owner = tab;
  const int32 onPage = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(5, 75, 5, 5));
  PanelPartOf(heap_, onPage)->owner = page;
  (void)dco;
  (void)aloneDco;
  (void)coveredDco;
  (void)overDco;

  const struct {
    const char *name;
    int32 object;
    DColor expected;
    int32 found;
  } cases[] = {
      {"the panel itself (null)", 0, kWhite, panel_},
      {"a control alone on the panel", alone, kWhite, panel_},
      {"a control in a cluster", inCluster, kYellow, cluster},
      {"a control on a filled decoration", covered, kRed, coveredDco},
      {"a control on a Boolean", over, kBlue, overDco},
      {"a control beside a small decoration", narrow, kWhite, panel_},
      {"a control on a tab page", onPage, kGreen, page},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    int32 found = -1;
    EXPECT_EQ(GetBackgroundColor(heap_, c.object, 0x123456, &found), c.expected);
    EXPECT_EQ(found, c.found);
  }
  // All transparent: the default.
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kTransparentColour;
  int32 found = -1;
  EXPECT_EQ(GetBackgroundColor(heap_, alone, 0x123456, &found), 0x123456u);
  EXPECT_EQ(found, 0);
}

// How a new value reaches the panel: a panel nobody sees is left alone
// unless the value is forced or the VI keeps its panel current; a panel
// deferring its updates only invalidates; otherwise the control shows the
// value with undo suppressed, in the panel window or the hidden window,
// and the clip is put back.
TEST_F(PanelDrawTablesTest, FPDisplayValShowsValuesOnlyWhereTheyAreSeen) {
  VI vi;
  vi.kind = kVIKindTopLevel;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(&vi));
  const int32 control = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 0, 5, 5));
  const int32 dco = OnPanel(control);
  const int32 value = 42;
  const WindHandle window = WCurrentPortWindow();
  const struct {
    const char *name;
    bool withWindow, minimised, deferred, forced, keepCurrent;
    int32 shown;
  } cases[] = {
      {"closed", false, false, false, false, false, 0},
      {"closed, forced", false, false, false, true, false, 1},
      {"closed, keeps its panel current", false, false, false, false, true, 1},
      {"open", true, false, false, false, false, 1},
      {"minimised", true, true, false, false, false, 0},
      {"minimised, forced", true, true, false, true, false, 1},
      {"deferred", true, false, true, false, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ResetRecordedDisplayVals();
    *PanelRecord<WindHandle>(heap_, (*heap_)->root + kHdrExtWindow) = c.withWindow ? window : 0;
    WSetShowState(window, c.minimised ? 2 : 0, 1);
    if (c.deferred)
      PanelPartOf(heap_, panel_)->flags |= kFrontPanelDeferUpdates;
    else
      PanelPartOf(heap_, panel_)->flags &= ~kFrontPanelDeferUpdates;
    if (c.forced)
      (*heap_)->flags |= kPanelHeapForcedUpdate;
    else
      (*heap_)->flags &= ~kPanelHeapForcedUpdate;
    vi.viFlags4 = c.keepCurrent ? uInt32(kVI4KeepPanelCurrent) : 0u;
    platform::ValidateRect(WGetHWND(window), nullptr);
    EXPECT_EQ(FPDisplayVal(heap_, dco, nullptr, &value), 0);
    const DisplayValRecord shown = RecordedDisplayVals();
    EXPECT_EQ(shown.calls, c.shown);
    // A deferring panel only invalidates the control; nothing else does.
    platform::RECT invalid{};
    EXPECT_EQ(platform::GetUpdateRect(WGetHWND(window), &invalid, false), c.deferred);
    if (c.shown) {
      EXPECT_EQ(shown.lastObject, dco);
      EXPECT_EQ(shown.lastNew, &value);
      EXPECT_TRUE(shown.undoSuppressed);
    }
    EXPECT_FALSE(UndoSuppressed());
  }
  WSetShowState(window, 0, 1);
  *PanelRecord<WindHandle>(heap_, (*heap_)->root + kHdrExtWindow) = 0;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = 0;
}

// In a panel that defers its updates, a Picture whose content keeps its
// picture and a Graph are invalidated like any control and not drawn; the
// Graph is marked to redraw its data when it is next drawn, the Picture
// is not (its off-screen render is the Picture control's own drawing).
TEST_F(PanelDrawTablesTest, ADeferringPanelInvalidatesPicturesAndGraphs) {
  VI vi;
  vi.kind = kVIKindTopLevel;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(&vi));
  const WindHandle window = WCurrentPortWindow();
  *PanelRecord<WindHandle>(heap_, (*heap_)->root + kHdrExtWindow) = window;
  PanelPartOf(heap_, panel_)->flags |= kFrontPanelDeferUpdates;
  const int32 picture = Control(kClassPicture, sizeof(PanelPicture), 0, D(0, 0, 6, 6));
  const int32 content = Deco(picture, kPartContent, D(1, 1, 4, 4), 0, 0, kWhite);
  PanelPartOf(heap_, content)->flags |= 0x2;
  const int32 graph = Control(kClassGraphChart, sizeof(PanelGraph), 0, D(10, 0, 6, 6));
  const int32 value = 7;
  for (const int32 control : {picture, graph}) {
    SCOPED_TRACE(control == picture ? "picture" : "graph");
    const int32 dco = OnPanel(control);
    ResetRecordedDisplayVals();
    platform::ValidateRect(WGetHWND(window), nullptr);
    EXPECT_EQ(FPDisplayVal(heap_, dco, nullptr, &value), 0);
    EXPECT_EQ(RecordedDisplayVals().calls, 0);
    platform::RECT invalid{};
    ASSERT_TRUE(platform::GetUpdateRect(WGetHWND(window), &invalid, false));
    const Rect device = control == picture ? D(0, 0, 6, 6) : D(10, 0, 6, 6);
    EXPECT_LE(invalid.left, device.left);
    EXPECT_GE(invalid.right, device.right);
    EXPECT_EQ((PanelPartOf(heap_, control)->flags & 0x800000) != 0, control == graph);
  }
  PanelPartOf(heap_, panel_)->flags &= ~kFrontPanelDeferUpdates;
  *PanelRecord<WindHandle>(heap_, (*heap_)->root + kHdrExtWindow) = 0;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = 0;
}

// With the heap clipping value drawing to its content, the clip of the
// window drawn into is restored after the value was shown: the panel
// window, or the hidden drawing window when the panel has none.
TEST_F(PanelDrawTablesTest, FPDisplayValRestoresTheClip) {
  const int32 control = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 0, 5, 5));
  const int32 dco = OnPanel(control);
  SetContent(10, 10);
  (*heap_)->flags |= kPanelHeapClipToContent | kPanelHeapForcedUpdate;
  const WindHandle panelWindow = WCurrentPortWindow();
  ASSERT_EQ(CreateUtilityWindow(), kErrNone);
  for (const bool withWindow : {true, false}) {
    SCOPED_TRACE(withWindow);
    const WindHandle drawn = withWindow ? panelWindow : ZRUtilityWindow();
    *PanelRecord<WindHandle>(heap_, (*heap_)->root + kHdrExtWindow) = withWindow ? panelWindow : 0;
    WSetPort(drawn);
    const Rect clip = Engine(D(3, 3, 40, 20));
    WClipState saved{};
    WSetClipRect(&clip, &saved);
    WSetPort(panelWindow);
    const int32 value = 1;
    (void)FPDisplayVal(heap_, dco, nullptr, &value);
    WSetPort(drawn);
    WClipState after{};
    WGetClipState(&after);
    EXPECT_TRUE(after.set);
    EXPECT_EQ(after.clip.left, clip.left);
    EXPECT_EQ(after.clip.top, clip.top);
    EXPECT_EQ(after.clip.bottom, clip.bottom);
    EXPECT_EQ(after.clip.right, clip.right);
    WRestoreClip(&saved);
  }
  WSetPort(panelWindow);
  ClearUtilityWindow();
  *PanelRecord<WindHandle>(heap_, (*heap_)->root + kHdrExtWindow) = 0;
}

// What a DisplayVal's result asks of FPDisplayVal: 0x10 (it could not
// complete, here a radio given no value) is written to the debug output
// and the memory-full record is cleared; 0x80 (an object refitted itself,
// here a multi-label sized to its text, flag 0x20000, showing another
// item) marks the panel's object bounds stale. Neither does the other's.
TEST_F(PanelDrawTablesTest, FPDisplayValActsOnTheBitsOfTheResult) {
  (*heap_)->flags |= kPanelHeapForcedUpdate;
  const int32 radio = Control(kClassRadioButtons, sizeof(PanelRadioButtons), 0, D(0, 0, 4, 4));
  const int32 label =
      Label(panel_, kPartMultiLabel, D(0, 0, 18, 10), "A", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
  UHandle items = AZNewHandle(4);
  ASSERT_NE(items, nullptr);
  const int32 zero = 0;
  std::memcpy(*items, &zero, 4);
  for (const char *item : {"\x01"
                           "A",
                           "\x02"
                           "AA"})
    ASSERT_EQ(CPStrInsert(items, reinterpret_cast<ConstPStr>(item), 99), kErrNone);
  PanelRecord<PanelMultiLabel>(heap_, label)->items = items;
  PanelPartOf(heap_, label)->flags |= 0x20000;
  const uInt16 second = 1;
  const struct {
    const char *what;
    int32 object;
    const void *value;
    bool reported;
    int32 staleBounds;
  } cases[] = {
      {"a radio without its value", radio, nullptr, true, 0},
      {"a multi-label refitted to its new item", label, &second, false, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    MemFullClear();
    (void)MemFullNote(64, 0);
    const int32 before = PanelBoundsInvalidations();
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(FPDisplayVal(heap_, c.object, nullptr, c.value), 0); });
    EXPECT_EQ(out.find("!!! not enough memory for oDisplayVal to complete") != std::string::npos, c.reported) << out;
    EXPECT_EQ(MemFullGet(nullptr) == 0, c.reported) << "the memory-full record cleared";
    EXPECT_EQ(PanelBoundsInvalidations() - before, c.staleBounds);
  }
  MemFullClear();
  PanelRecord<PanelMultiLabel>(heap_, label)->items = nullptr;
  (void)AZDisposeHandle(items);
  (*heap_)->flags &= ~kPanelHeapForcedUpdate;
}

// A blinking object of a running top-level VI draws in the phase's state;
// states 1 and 2 are kept; other states are warned of.
TEST_F(PanelDrawTablesTest, GetBlinkDrawStateFollowsThePhaseOfListedObjects) {
  VI vi;
  vi.kind = kVIKindTopLevel;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(&vi));
  const int32 control = Control(kClassBoolean, sizeof(PanelDDO), 0, D(0, 0, 5, 5));
  const int32 quiet = Control(kClassBoolean, sizeof(PanelDDO), 0, D(0, 0, 5, 5));
  int32 list = NewObject(heap_, 4, paneltest::kListClass);
  ASSERT_EQ(ObjListInsert(heap_, &list, control, 0), kErrNone);
  vi.blinkList = list;
  const struct {
    const char *name;
    int32 object, execState, state;
    int16 phase;
    int32 expected;
  } cases[] = {
      {"listed, running, colour phase", control, 2, 4, kBlinkPhaseColours, 1},
      {"listed, running, normal phase", control, 2, 4, kBlinkPhaseNormal, 2},
      {"listed, idle", control, 1, 4, kBlinkPhaseColours, 4},
      {"not listed, running", quiet, 2, 4, kBlinkPhaseColours, 4},
      {"state 1 kept", quiet, 1, 1, kBlinkPhaseNormal, 1},
      {"state 2 kept", quiet, 1, 2, kBlinkPhaseNormal, 2},
      {"another state", control, 2, 68, kBlinkPhaseColours, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vi.execState = c.execState;
    SetBlinkPhase(c.phase);
    EXPECT_EQ(GetBlinkDrawState(heap_, c.object, c.state), c.expected);
  }
  EXPECT_EQ(IsObjBlinking(heap_, control), 1);
  EXPECT_EQ(IsObjBlinking(heap_, quiet), 0);
  EXPECT_TRUE(PartBlinks(heap_, control, kPartBooleanButton));
  EXPECT_FALSE(PartBlinks(heap_, control, kPartLabel));
  SetBlinkPhase(kBlinkPhaseNormal);
  vi.blinkList = 0;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = 0;
}

// Damaged heaps draw what is sound and report the rest: a member list
// past the heap, a cluster that holds itself, an owner loop, a label
// without text, a data controller without a control.
TEST_F(PanelDrawTablesTest, HostileHeapsDrawWhatIsSoundAndReport) {
  SetContent(6, 2);
  const int32 sound = Deco(0, 0, D(0, 0, 2, 1), OneBitTag({"##"}), kBlue, kTransparentColour);
  AddMember(panel_, sound);
  const struct {
    const char *name;
    void (*damage)(PanelDrawTablesTest *t);
    int32 PanelDrawReport::*counter;
  } cases[] = {
      {"an entry past the heap",
       [](PanelDrawTablesTest *t) {
         int32 members = PanelRecord<PanelCluster>(t->heap_, t->panel_)->members;
         ASSERT_EQ(ObjListInsert(t->heap_, &members, 0x7FFFFF0, 0), kErrNone);
         PanelRecord<PanelCluster>(t->heap_, t->panel_)->members = members;
       },
       &PanelDrawReport::badEntries},
      {"a cluster among its own members",
       [](PanelDrawTablesTest *t) {
         int32 inside = 0;
         const int32 loop = t->Cluster(0, D(3, 0, 3, 2), D(3, 0, 3, 2), kTransparentColour, &inside);
         t->AddMember(loop, loop);
         t->OnPanel(loop);
       },
       &PanelDrawReport::tooDeep},
      {"a label without text",
       [](PanelDrawTablesTest *t) {
         t->AddMember(t->panel_, t->Deco(0, 0, D(3, 0, 2, 1), 0, 0, 0, kClassLabel, sizeof(PanelLabel)));
       },
       &PanelDrawReport::noText},
      {"a data controller without a control",
       [](PanelDrawTablesTest *t) {
         const int32 dco = NewObject(t->heap_, sizeof(PanelFPDCO), kClassFrontPanelDataController);
         PanelRecord<PanelFPDCO>(t->heap_, dco)->display = 0x7FFFFF0;
         t->AddMember(t->panel_, dco);
       },
       &PanelDrawReport::noControl},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.damage(this);
    ResetPanelDrawReport();
    FillDevice(0, 0, 6, 2, kGreen);
    const std::string out = CaptureDebugOutput([&] { DrawPanel(); });
    EXPECT_GE(PanelDrawReportCounts().*c.counter, 1);
    EXPECT_NE(out.find("panel draw"), std::string::npos);
    EXPECT_EQ(PixelAt(0, 0), kBlue);
    EXPECT_EQ(PixelAt(1, 0), kBlue);
  }
  // A member list that is no list of the heap.
  PanelRecord<PanelCluster>(heap_, panel_)->members = 0x7FFFFF0;
  ResetPanelDrawReport();
  (void)CaptureDebugOutput([&] { DrawPanel(); });
  EXPECT_EQ(PanelDrawReportCounts().badLists, 1);
  // An owner loop ends the search for the colour behind, reported.
  const int32 a = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 0, 1, 1));
  const int32 b = Control(kClassNumeric, sizeof(PanelNumeric), a, D(0, 0, 1, 1));
  PanelPartOf(heap_, a)->owner = b;
  const std::string out =
      CaptureDebugOutput([&] { EXPECT_EQ(GetBackgroundColor(heap_, b, 0x123456, nullptr), 0x123456u); });
  EXPECT_NE(out.find("loops"), std::string::npos);
}

}  // namespace panel_draw_tables_test
