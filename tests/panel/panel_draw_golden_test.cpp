// Panels drawn into a window port, against pictures drawn by hand from the
// drawing rules: the panel's background, decorations in their colours,
// labels over and without their background, a multi-label showing the item
// its value names, cluster members clipped to the cluster's inside, hidden
// members, and the dimming of a greyed cluster. Text is ZrTest: its "A"
// stands in rows 1 to 7 of a 10-row line from the label's left edge.
#include "tests/panel/panel_draw_fixture.h"
#include "tests/support/fault_sweep.h"
#include "ui/text/text_record_fields.h"
#include "zr/draw.h"
#include "zr/support.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace panel_draw_golden_test {
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kYellow;
using panel_draw_fixture::PanelDrawTest;
using text_draw_fixture::kGreen;

using panel_draw_fixture::kWhite;
constexpr uint32_t kBlack = 0x000000;
// The device rect of w x h pixels at (x, y).
Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

const text_picture::Legend kLegend{{'.', kWhite}, {'#', kBlack}, {'g', kGreen},
                                   {'r', kRed},   {'b', kBlue},  {'y', kYellow}};

class PanelDrawGoldenTest : public PanelDrawTest {};

// The panel paints its content rect in its colour; a system colour is
// painted as the system shows it while its control image is not made.
TEST_F(PanelDrawGoldenTest, ThePanelPaintsItsContentInItsColour) {
  const DColor system11 = SystemColorTable()[11];
  const struct {
    const char *name;
    DColor colour;
    const char *picture;
  } cases[] = {
      {"plain red", kRed, R"(
          rrrrrrrrrrgg
          rrrrrrrrrrgg
          rrrrrrrrrrgg
          rrrrrrrrrrgg
          rrrrrrrrrrgg
          rrrrrrrrrrgg
          gggggggggggg
          gggggggggggg
      )"},
      {"system colour 11", 0x0100000B, R"(
          ssssssssssgg
          ssssssssssgg
          ssssssssssgg
          ssssssssssgg
          ssssssssssgg
          ssssssssssgg
          gggggggggggg
          gggggggggggg
      )"},
  };
  text_picture::Legend legend = kLegend;
  legend.push_back({'s', system11});
  SetContent(10, 6);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FillDevice(0, 0, 12, 8, kGreen);
    PanelRecord<PanelFrontPanel>(heap_, panel_)->background = c.colour;
    DrawPanel();
    EXPECT_TRUE(Matches(c.name, 12, 8, legend, c.picture));
  }
}

// On a black-and-white port the panel is painted white, whatever its
// colour, a system colour too.
TEST_F(PanelDrawGoldenTest, OnABlackAndWhitePortThePanelIsWhite) {
  SetContent(10, 6);
  for (const DColor colour : {kRed, DColor(0x0100000B), DColor(0x01000016), kBlack}) {
    SCOPED_TRACE(colour);
    FillDevice(0, 0, 12, 8, kGreen);
    PanelRecord<PanelFrontPanel>(heap_, panel_)->background = colour;
    DSetBW(1);
    DrawPanel();
    DSetBW(0);
    EXPECT_TRUE(Matches("white", 12, 8, kLegend, R"(
        ..........gg
        ..........gg
        ..........gg
        ..........gg
        ..........gg
        ..........gg
        gggggggggggg
        gggggggggggg
    )"));
  }
}

// A panel drawn into a subpanel child window paints what is being drawn
// of the child (its clip: the child's 5 x 3 pixels at (3, 2) of the host),
// not the panel's content rect; nothing when the subpanel control that
// hosts it shows its host's background, and an empty rect, so nothing,
// when the window names no host.
TEST_F(PanelDrawGoldenTest, ASubpanelPaintsItsClipUnlessItsHostShowsThrough) {
  SetContent(12, 8);
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kRed;
  const int32 control = Control(kClassSubPanelControl, sizeof(PanelSubPanel), 0, D(0, 0, 12, 8));
  const WindHandle host = WCurrentPortWindow();
  const Rect global{300, 300, 310, 310};
  const WindHandle child = WCreate(kWStyleDocument, nullptr, draw_fixture::IgnoreEvents, &global, 0, 0, 0);
  ASSERT_NE(child, 0);
  windows_.push_back(child);
  const Rect bounds = Engine(D(3, 2, 5, 3)), content{0, 0, 3, 5};
  WMakeSubpanel(child, host, &bounds, &content, 0, 0);
  ASSERT_TRUE(WIsSubpanelWindow(child));
  const char *painted = R"(
      gggggggggggg
      gggggggggggg
      gggrrrrrgggg
      gggrrrrrgggg
      gggrrrrrgggg
      gggggggggggg
      gggggggggggg
      gggggggggggg
  )";
  const char *nothing = R"(
      gggggggggggg
      gggggggggggg
      gggggggggggg
      gggggggggggg
      gggggggggggg
      gggggggggggg
      gggggggggggg
      gggggggggggg
  )";
  const int32 heapWord = int32(reinterpret_cast<intptr_t>(heap_));
  const struct {
    const char *what;
    int32 hostHeap, hostControl;
    uInt32 flags;
    const char *picture;
  } cases[] = {
      {"an opaque subpanel control", heapWord, control, 0, painted},
      {"a subpanel control showing its host's background", heapWord, control, kSubPanelTransparent, nothing},
      {"no host", 0, 0, 0, nothing},
      {"a host heap without its control", heapWord, 0, 0, nothing},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 12, 8, kGreen);
    WSetOwner(child, c.hostHeap, c.hostControl);
    PanelRecord<PanelSubPanel>(heap_, control)->subPanelFlags = c.flags;
    WSetupRec setup;
    WSetup(child, &setup);
    DrawPanel();
    WRestore(&setup);
    EXPECT_TRUE(Matches(c.what, 12, 8, kLegend, c.picture));
  }
  WSetOwner(child, 0, 0);
}

// A decoration draws its picture into its bounds: the set pixels of a
// one-bit picture in the first colour, the others in the second, left
// alone when it is transparent. Without a picture, or with a built-in
// control image not made yet, nothing is drawn.
TEST_F(PanelDrawGoldenTest, DecorationsDrawTheirPictureInTheirColours) {
  const int32 x = OneBitTag({"#..#", ".##.", "#..#"});
  const struct {
    const char *name;
    int32 tag;
    DColor back;
    const char *picture;
  } cases[] = {
      {"transparent second colour", x, kTransparentColour, R"(
          rrrrrrrr
          rrbrrbrr
          rrrbbrrr
          rrbrrbrr
          rrrrrrrr
      )"},
      {"yellow second colour", x, kYellow, R"(
          rrrrrrrr
          rrbyybrr
          rrybbyrr
          rrbyybrr
          rrrrrrrr
      )"},
      {"no picture", 0, kYellow, R"(
          rrrrrrrr
          rrrrrrrr
          rrrrrrrr
          rrrrrrrr
          rrrrrrrr
      )"},
      {"built-in frame not made yet", GetCtrlImage(kFrameImage412), kYellow, R"(
          rrrrrrrr
          rrrrrrrr
          rrrrrrrr
          rrrrrrrr
          rrrrrrrr
      )"},
  };
  SetContent(8, 5);
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kRed;
  const int32 d = Deco(panel_, 0, D(2, 1, 4, 3), 0, kBlue, 0);
  AddMember(panel_, d);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PanelRecord<PanelCosmetic>(heap_, d)->imageTag = c.tag;
    PanelRecord<PanelCosmetic>(heap_, d)->colors[1] = c.back;
    DrawPanel();
    EXPECT_TRUE(Matches(c.name, 8, 5, kLegend, c.picture));
  }
}

// A label with a background paints its box and draws its text on it; a
// transparent one draws only the text over what lies behind.
TEST_F(PanelDrawGoldenTest, LabelsDrawTheirTextWithOrWithoutBackground) {
  const struct {
    const char *name;
    DColor background;
    const char *picture;
  } cases[] = {
      {"opaque", kWhite, R"(
          rrrrrrrrr
          r.......r
          r..#....r
          r.#.#...r
          r#...#..r
          r#...#..r
          r#####..r
          r#...#..r
          r#...#..r
          r.......r
          r.......r
          rrrrrrrrr
      )"},
      {"transparent", kTransparentColour, R"(
          rrrrrrrrr
          rrrrrrrrr
          rrr#rrrrr
          rr#r#rrrr
          r#rrr#rrr
          r#rrr#rrr
          r#####rrr
          r#rrr#rrr
          r#rrr#rrr
          rrrrrrrrr
          rrrrrrrrr
          rrrrrrrrr
      )"},
  };
  SetContent(9, 12);
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kRed;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int32 label = Label(panel_, 0, D(1, 1, 7, 10), "A", c.background);
    AddMember(panel_, label);
    DrawPanel();
    EXPECT_TRUE(Matches(c.name, 9, 12, kLegend, c.picture));
    const int32 members = PanelRecord<PanelCluster>(heap_, panel_)->members;
    (void)ObjListDelete(heap_, members, ObjListIndexOf(heap_, members, label));
  }
}

// A multi-label of three items given 7 shows its last item, and keeps 2
// as its current item.
TEST_F(PanelDrawGoldenTest, AMultiLabelGivenAnIndexPastItsItemsShowsTheLast) {
  const int32 label =
      Label(panel_, kPartMultiLabel, D(0, 0, 18, 10), "", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
  UHandle items = AZNewHandle(4);
  ASSERT_NE(items, nullptr);
  const int32 zero = 0;
  std::memcpy(*items, &zero, 4);
  for (const char *item : {"\x01"
                           "A",
                           "\x02"
                           "AA",
                           "\x03"
                           "AAA"})
    ASSERT_EQ(CPStrInsert(items, reinterpret_cast<ConstPStr>(item), 99), kErrNone);
  PanelRecord<PanelMultiLabel>(heap_, label)->items = items;
  FillDevice(0, 0, 20, 11, kGreen);
  const uInt16 value = 7;
  (void)oDraw(heap_, label, ObjArg(&value), 0, kDrawNormal);
  EXPECT_EQ(PanelRecord<PanelMultiLabel>(heap_, label)->currentItem, 2);
  EXPECT_TRUE(Matches("item 2", 20, 11, kLegend, R"(
      ..................gg
      ..#.....#.....#...gg
      .#.#...#.#...#.#..gg
      #...#.#...#.#...#.gg
      #...#.#...#.#...#.gg
      #####.#####.#####.gg
      #...#.#...#.#...#.gg
      #...#.#...#.#...#.gg
      ..................gg
      ..................gg
      gggggggggggggggggggg
  )"));
  PanelRecord<PanelMultiLabel>(heap_, label)->items = nullptr;
  (void)AZDisposeHandle(items);
}

// The members of a cluster are drawn inside its content part only, the
// frontmost (first) last: two overlapping members reaching past the
// content's right and bottom edges.
TEST_F(PanelDrawGoldenTest, ClusterMembersAreClippedToTheContentPart) {
  SetContent(12, 9);
  const int32 fill = OneBitTag({"########", "########", "########", "########", "########", "########"});
  int32 content = 0;
  const int32 cluster = Cluster(0, D(0, 0, 12, 9), D(1, 1, 8, 6), kTransparentColour, &content);
  // The content part is painted yellow by a picture of its size.
  const int32 inside = OneBitTag({"########", "########", "########", "########", "########", "########"});
  PanelRecord<PanelCosmetic>(heap_, content)->imageTag = inside;
  PanelRecord<PanelCosmetic>(heap_, content)->colors[0] = kYellow;
  const int32 front = Deco(0, 0, D(5, 3, 8, 6), fill, kBlue, kTransparentColour);
  const int32 back = Deco(0, 0, D(3, 2, 8, 6), fill, kRed, kTransparentColour);
  AddMember(cluster, front);
  AddMember(cluster, back);
  OnPanel(cluster);
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kWhite;
  DrawPanel();
  EXPECT_TRUE(Matches("clipped members", 12, 9, kLegend, R"(
      ............
      .yyyyyyyy...
      .yyrrrrrr...
      .yyrrbbbb...
      .yyrrbbbb...
      .yyrrbbbb...
      .yyrrbbbb...
      ............
      ............
  )"));
}

// A hidden member is not drawn; when the VI shows hidden objects and the
// object being edited is on the panel, it is drawn and stays hidden.
TEST_F(PanelDrawGoldenTest, AHiddenMemberIsSkippedUnlessHiddenObjectsAreShown) {
  VI vi;
  vi.kind = kVIKindTopLevel;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(&vi));
  SetContent(6, 3);
  const int32 d = Deco(panel_, 0, D(1, 1, 4, 1), OneBitTag({"####"}), kBlue, kTransparentColour);
  AddMember(panel_, d);
  PanelPartOf(heap_, d)->flags |= kPartHidden;
  DrawPanel();
  EXPECT_TRUE(Matches("hidden", 6, 3, kLegend, R"(
      ......
      ......
      ......
  )"));
  vi.viFlags4 |= kVI4ShowHidden;
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtEditedObject) = d;
  DrawPanel();
  EXPECT_TRUE(Matches("shown hidden", 6, 3, kLegend, R"(
      ......
      .bbbb.
      ......
  )"));
  EXPECT_TRUE(PanelPartOf(heap_, d)->flags & kPartHidden);
  *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = 0;
}

// A greyed cluster holding a greyed control is dimmed once, towards the
// colour behind it (the panel's blue), inside its visible parts: each
// channel keeps 0.4 of itself and takes 0.6 of the colour. Yellow becomes
// (102, 102, 153), red (102, 0, 153); dimmed twice they would be darker.
TEST_F(PanelDrawGoldenTest, AGreyedClusterIsDimmedOnce) {
  SetContent(8, 6);
  PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kBlue;
  int32 content = 0;
  const int32 cluster = Cluster(0, D(0, 0, 8, 6), D(1, 1, 6, 4), kTransparentColour, &content);
  PanelRecord<PanelCosmetic>(heap_, content)->imageTag = OneBitTag({"######", "######", "######", "######"});
  PanelRecord<PanelCosmetic>(heap_, content)->colors[0] = kYellow;
  const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(2, 2, 2, 2));
  AddMember(cluster, numeric);
  (void)Deco(numeric, kPartFrame, D(2, 2, 2, 2), OneBitTag({"##", "##"}), kRed, kTransparentColour);
  PanelPartOf(heap_, numeric)->flags |= kPartGreyed;
  PanelPartOf(heap_, cluster)->flags |= kPartGreyed;
  OnPanel(cluster);
  DrawPanel();
  text_picture::Legend legend = kLegend;
  legend.push_back({'d', 0x666699});
  legend.push_back({'e', 0x660099});
  EXPECT_TRUE(Matches("dimmed once", 8, 6, legend, R"(
      bbbbbbbb
      bddddddb
      bdeedddb
      bdeedddb
      bddddddb
      bbbbbbbb
  )"));
}

// A label being edited (its text the key focus's active text) draws in the
// normal state even in the blink-colour phase, and is drawn from a
// duplicate of its text while the edited record waits in the heap's stash.
TEST_F(PanelDrawGoldenTest, ALabelBeingEditedBlinksInTheNormalStateFromADuplicate) {
  const DColor savedBlink[2] = {gBlinkColors[0], gBlinkColors[1]};
  gBlinkColors[0] = kBlue;
  gBlinkColors[1] = kYellow;
  const int32 label = Label(panel_, 0, D(0, 0, 7, 10), "A", kWhite);
  const TextRecHandle edited = PanelRecord<PanelLabel>(heap_, label)->text;
  textrec::Flags(edited) |= kTextRecActive;
  const int32 root = (*heap_)->root;
  *PanelRecord<int32>(heap_, root + kHdrExtKeyFocusObject) = label;
  *PanelRecord<TextRecHandle>(heap_, root + kHdrExtKeyFocusText) = edited;
  FillDevice(0, 0, 8, 11, kGreen);
  (void)oDraw(heap_, label, 0, 0, kDrawBlinkColours);
  EXPECT_TRUE(Matches("normal, not blue on yellow", 8, 11, kLegend, R"(
      .......g
      ..#....g
      .#.#...g
      #...#..g
      #...#..g
      #####..g
      #...#..g
      #...#..g
      .......g
      .......g
      gggggggg
  )"));
  const TextRecHandle drawn = PanelRecord<PanelLabel>(heap_, label)->text;
  EXPECT_EQ(*PanelRecord<TextRecHandle>(heap_, root + kHdrExtStashedText), edited);
  EXPECT_NE(drawn, edited);
  // The key-focus restore puts the edited record back.
  PanelRecord<PanelLabel>(heap_, label)->text = edited;
  *PanelRecord<TextRecHandle>(heap_, root + kHdrExtStashedText) = nullptr;
  *PanelRecord<int32>(heap_, root + kHdrExtKeyFocusObject) = 0;
  TDispose(drawn);
  gBlinkColors[0] = savedBlink[0];
  gBlinkColors[1] = savedBlink[1];
}

// A label being edited whose text cannot be duplicated draws its own
// record and stashes nothing. Each allocation of the draw fails in turn:
// a run whose duplicate was made stashes the edited record; one whose
// duplicate failed draws the original, whole.
TEST_F(PanelDrawGoldenTest, AnEditedLabelWhoseTextCannotBeDuplicatedDrawsTheOriginal) {
  const int32 label = Label(panel_, 0, D(0, 0, 7, 10), "A", kWhite);
  const TextRecHandle edited = PanelRecord<PanelLabel>(heap_, label)->text;
  // Drawn once, active, before the panel edits it, the record keeps what
  // its drawing makes: a run that draws it again makes nothing new.
  textrec::Flags(edited) |= kTextRecActive;
  (void)oDraw(heap_, label, 0, 0, kDrawNormal);
  const int32 root = (*heap_)->root;
  *PanelRecord<int32>(heap_, root + kHdrExtKeyFocusObject) = label;
  *PanelRecord<TextRecHandle>(heap_, root + kHdrExtKeyFocusText) = edited;
  int notStashed = 0;
  const int runs = SweepAllocationFaults("drawing an edited label", [&](FaultRun &run) {
    FillDevice(0, 0, 8, 11, kGreen);
    run([&] { (void)oDraw(heap_, label, 0, 0, kDrawNormal); });
    TextRecHandle &stash = *PanelRecord<TextRecHandle>(heap_, root + kHdrExtStashedText);
    const TextRecHandle drawn = PanelRecord<PanelLabel>(heap_, label)->text;
    if (stash) {
      EXPECT_EQ(stash, edited);
      EXPECT_NE(drawn, edited);
      PanelRecord<PanelLabel>(heap_, label)->text = edited;
      stash = nullptr;
      TDispose(drawn);
      return;
    }
    ++notStashed;
    EXPECT_EQ(drawn, edited);
    EXPECT_TRUE(Matches("the original", 8, 11, kLegend, R"(
        .......g
        ..#....g
        .#.#...g
        #...#..g
        #...#..g
        #####..g
        #...#..g
        #...#..g
        .......g
        .......g
        gggggggg
    )"));
  });
  EXPECT_GT(runs, 0);
  EXPECT_GT(notStashed, 0) << "no run failed the duplicate";
  *PanelRecord<int32>(heap_, root + kHdrExtKeyFocusObject) = 0;
  *PanelRecord<TextRecHandle>(heap_, root + kHdrExtKeyFocusText) = nullptr;
}

}  // namespace panel_draw_golden_test
