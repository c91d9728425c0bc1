// Load and Unload of graphs, charts and picture controls: each graph kind
// gets the places it has (private data; colour data of the intensity
// kinds, whose two words lie apart; a chart's history), charts are marked
// for a scale reset, bad places fail the Load, and the off-screen images
// a file cannot hold are cleared at Load and released at Unload.
#include "tests/panel/panel_load_fixture.h"
#include "zr/draw.h"

namespace {
using namespace paneltest;

constexpr uInt32 kChartScalesToReset = 0x1000000;
constexpr int32 kStale = 0x0BAD;  // a word as a file may hold it

class GraphPictureLoadTest : public PanelLoadTest {
 protected:
  void SetUp() override {
    PanelLoadTest::SetUp();
    ASSERT_EQ(IInitImages(8), kErrNone);
  }
  void TearDown() override {
    IShutdownImages();
    PanelLoadTest::TearDown();
  }
  int32 AddGraph(int16 kind, PanelDSPlace priv, PanelDSPlace history, PanelDSPlace colour) {
    const int32 g = Place(heap(), kClassGraphChart, sizeof(PanelGraph), panel());
    PanelGraph *r = PanelRecord<PanelGraph>(heap(), g);
    r->kind = kind;
    r->priv = priv;
    r->history = history;
    r->colourPriv = colour.dsOffset;
    r->colourPrivEntry = colour.tdOffset;
    r->plotImage = kStale;
    return g;
  }
  // A live image of the table.
  static ImageID NewImage() {
    ImageID image = 0;
    EXPECT_EQ(ICreateWindowImage(&image, 0), kErrNone);
    return image;
  }
};

// Without code every place is recomputed from its type-map offset (td 16:
// ds 336; td 20: 340; td 26: 340; td 30: 342; td 46: 344).
TEST_F(GraphPictureLoadTest, EachGraphKindGetsThePlacesItHas) {
  GiveCode(false);
  const PanelDSPlace kPriv = {0, 16}, kHistory = {0, 30}, kColour = {999, 20}, kUntouched = {777, 46};
  struct Case {
    const char *what;
    int16 kind;
    PanelDSPlace history;
    int32 priv, colour, colourEntry;
    PanelDSPlace historyAfter;
    bool chart;
  } cases[] = {
      {"graph", 0, kUntouched, 336, 0, 0, kUntouched, false},
      {"intensity graph", 3, kUntouched, 336, 340, 20, kUntouched, false},
      {"chart", 101, kHistory, 336, 0, 0, {342, 30}, true},
      {"intensity chart", 105, kHistory, 336, 340, 20, {342, 30}, true},
      {"kind past the charts", 200, kUntouched, 336, 0, 0, kUntouched, false},
  };
  for (const Case &c : cases) {
    const int32 g = AddGraph(c.kind, kPriv, c.history, kColour);
    ASSERT_EQ(LoadOne(heap(), g), kErrNone) << c.what;
    const PanelGraph *r = PanelRecord<PanelGraph>(heap(), g);
    EXPECT_EQ(r->priv.dsOffset, c.priv) << c.what;
    EXPECT_EQ(r->colourPriv, c.colour) << c.what;
    EXPECT_EQ(r->colourPrivEntry, c.colourEntry) << c.what;
    EXPECT_EQ(r->history.dsOffset, c.historyAfter.dsOffset) << c.what;
    EXPECT_EQ(r->history.tdOffset, c.historyAfter.tdOffset) << c.what;
    EXPECT_EQ((r->ddo.grouper.part.flags & kChartScalesToReset) != 0, c.chart) << c.what;
    EXPECT_EQ(r->plotImage, 0) << c.what;
  }
}

// Places that name no value, or lie in the header, fail the Load; the
// colour place of a kind without colour data is cleared, not checked.
TEST_F(GraphPictureLoadTest, BadPlacesFailTheLoad) {
  GiveCode(true);
  const PanelDSPlace kGood = {336, 16};
  struct Case {
    const char *what;
    int16 kind;
    PanelDSPlace priv, history, colour;
    MgErr err;
  } cases[] = {
      {"private data inside the header", 0, {100, 16}, {}, {}, kErrBadData},
      {"private data past the data space", 0, {350, 16}, {}, {}, kErrBadData},
      {"history naming no value", 101, kGood, {340, 7}, {}, kErrBadData},
      {"colour data past the data space", 4, kGood, {}, {400, 20}, kErrBadData},
      {"colour words of a plain graph", 1, kGood, {}, {400, 20}, kErrNone},
      {"history of a plain graph", 2, kGood, {5, 7}, {}, kErrNone},
  };
  for (const Case &c : cases) {
    const int32 g = AddGraph(c.kind, c.priv, c.history, c.colour);
    EXPECT_EQ(LoadOne(heap(), g), c.err) << c.what;
  }
}

TEST_F(GraphPictureLoadTest, OffScreenImagesAreClearedAtLoadAndReleasedAtUnload) {
  GiveCode(true);
  const int32 g = AddGraph(0, {336, 16}, {}, {});
  const int32 p = Place(heap(), kClassPicture, sizeof(PanelPicture), panel());
  PanelRecord<PanelPicture>(heap(), p)->cache = kStale;
  PanelRecord<PanelPicture>(heap(), p)->zoom = 2.0f;
  ASSERT_EQ(LoadOne(heap(), g), kErrNone);
  ASSERT_EQ(LoadOne(heap(), p), kErrNone);
  EXPECT_EQ(PanelRecord<PanelGraph>(heap(), g)->plotImage, 0);
  EXPECT_EQ(PanelRecord<PanelPicture>(heap(), p)->cache, 0);
  EXPECT_EQ(PanelRecord<PanelPicture>(heap(), p)->zoom, 2.0f);  // stored fields stay

  const ImageID plots = NewImage(), picture = NewImage();
  PanelRecord<PanelGraph>(heap(), g)->plotImage = plots;
  PanelRecord<PanelPicture>(heap(), p)->cache = picture;
  EXPECT_EQ(oUnload(heap(), g), 0);
  EXPECT_EQ(oUnload(heap(), p), 0);
  EXPECT_EQ(PanelRecord<PanelGraph>(heap(), g)->plotImage, 0);
  EXPECT_EQ(PanelRecord<PanelPicture>(heap(), p)->cache, 0);
  // Both entries were freed: releasing them again finds no entry.
  EXPECT_EQ(IRelease(plots), 1);
  EXPECT_EQ(IRelease(picture), 1);
}

}  // namespace
