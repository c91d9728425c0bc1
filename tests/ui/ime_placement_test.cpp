// The input-method target: top-level windows, the front document for a
// plain floater, and a destroyed target forgotten.
#include "tests/ui/ui_fixture.h"
#include "ui/windows/window_record.h"
#include "zr/ime.h"
#include "zr/window_ops.h"

namespace ime_placement_test {

// Asks for the input-method target of windows of different kinds, then sets, clears and destroys
// the stored target. The fixture first makes document_ the front document, since the subpanel
// child and the plain floater are expected to resolve to it. The library keeps the target between
// calls, so TearDown clears it before the base fixture's teardown.
constexpr Rect kPlace{100, 100, 200, 200};

class ImePlacementTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WSetApplicationInactive(0);
    document_ = Make(kWStyleDocument);
    // A fatal failure here keeps the test body from running with the wrong front document.
    ASSERT_EQ(WActiveDocWind(), document_);
  }
  void TearDown() override {
    WClearIMEWindow();
    UiTest::TearDown();
  }
  static WindHandle Make(int32 style, bool visible = true) {
    const WindHandle w = WCreate(style, nullptr, nullptr, &kPlace, 0, visible ? 1 : 0, 0);
    EXPECT_NE(w, 0);
    return w;
  }
  WindHandle document_ = 0;
};

TEST_F(ImePlacementTest, TargetsAreTopLevelWindowsOrTheFrontDocument) {
  const WindHandle child = Make(kWStyleDocument, false);
  const Rect bounds{10, 10, 40, 40}, content{0, 0, 30, 30};
  WMakeSubpanel(child, document_, &bounds, &content, 0, 0);
  const WindHandle floater = Make(kWStyleFloater);
  const WindHandle asDocument = Make(kWStyleFloater | kWStyleFloaterAsDocument);
  const struct {
    const char *what;
    WindHandle window, target;
  } rows[] = {
      {"a document", document_, document_},
      {"a subpanel child: its host", child, document_},
      {"a plain floater: the front document", floater, document_},
      {"a floater behaving as a document", asDocument, asDocument},
  };
  for (const auto &row : rows) EXPECT_EQ(WGetIMETargetWindow(row.window), row.target) << row.what;

  // The answer is the window stored: the host, not the child passed in.
  EXPECT_EQ(WSetIMEWindow(child), document_);
  EXPECT_EQ(WGetIMEWindow(), document_);
  EXPECT_EQ(WSetIMEWindow(0), 0);
  EXPECT_EQ(WGetIMEWindow(), 0);
  // Setting keeps the plain floater itself, although WGetIMETargetWindow gives the front document
  // for it.
  EXPECT_EQ(WSetIMEWindow(floater), floater);
  WClearIMEWindow();
  EXPECT_EQ(WGetIMEWindow(), 0);
}

TEST_F(ImePlacementTest, ADestroyedTargetIsForgotten) {
  const WindHandle other = Make(kWStyleDocument);
  ASSERT_EQ(WSetIMEWindow(other), other);
  // The window that is not the target goes first, to show that its end clears nothing.
  WDestroy(document_);
  EXPECT_EQ(WGetIMEWindow(), other) << "another window's end leaves the target";
  WDestroy(other);
  EXPECT_EQ(WGetIMEWindow(), 0);
}

}  // namespace ime_placement_test
