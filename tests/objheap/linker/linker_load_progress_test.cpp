// The load-progress dialog, which is never drawn: it opens at the first
// search after the first report, its texts follow the reports at most
// every 500 ms for the same action (on an injected clock, so that no test
// waits), and a scripted button answers for the user.
#include <string>

#include "tests/objheap/code/subr_load_fixture.h"
#include "zr/editor.h"

namespace {

uInt32 gNow = 0;
uInt32 TestClock() { return gNow; }

class LoadProgressDialogTest : public SubrLoadTest {
 protected:
  void SetUp() override {
    SubrLoadTest::SetUp();
    gNow = 0;
    LoadProgressSetClock(&TestClock);
    savedSilent_ = LoadProgressSetSilent(0);
    DlgScriptReset();
    DlgScriptLoads(1);
    started_ = LoadProgressBegin();
    ASSERT_EQ(started_, 1);
  }
  void TearDown() override {
    LoadProgressEnd(started_);
    LoadProgressScriptButton(-1);
    DlgScriptLoads(0);
    DlgScriptReset();
    (void)LoadProgressSetSilent(savedSilent_);
    LoadProgressSetClock(nullptr);
    SubrLoadTest::TearDown();
  }
  static std::string Control(int32 control) {
    uInt8 text[256];
    LoadProgressControlText(control, text);
    return std::string(reinterpret_cast<const char *>(text + 1), text[0]);
  }
  static int32 Loading(const std::string &name, uInt32 linkClass = kLinkVI) {
    return LoadProgressCall(kLoadProgressLoading, PName(name).p(), nullptr, linkClass);
  }
  int32 Searching(const std::string &folder) {
    return LoadProgressCall(kLoadProgressSearching, nullptr, P(folder), kLinkVI);
  }
  // The first report titles the progress; the first search then opens
  // the dialog.
  void OpenDialog() {
    EXPECT_EQ(Loading("top.vi"), -1);
    EXPECT_FALSE(LoadProgressDialogOpen());
    EXPECT_EQ(Searching("lib"), -1);
    ASSERT_TRUE(LoadProgressDialogOpen());
  }
  int32 started_ = 0;
  int32 savedSilent_ = 0;
};

TEST_F(LoadProgressDialogTest, TextsFollowTheReportsAtMostEvery500ms) {
  OpenDialog();
  EXPECT_EQ(Control(2), Native("lib"));
  EXPECT_TRUE(LoadProgressControlEnabled(2));
  EXPECT_EQ(LoadProgressUpdates(), 1);
  const struct {
    uInt32 at;
    int32 action;  // 1 loading, 2 searching
    std::string what;
    std::string item;    // control 1 afterwards
    std::string folder;  // control 2 afterwards
    bool searchEnabled;  // controls 2 to 4
    int32 updates;
  } steps[] = {
      {100, 1, "b.vi", "b.vi", Native("lib"), false, 2},  // another action: shown at once
      {200, 1, "c.vi", "b.vi", Native("lib"), false, 2},  // the same action 100 ms later: not shown
      {599, 1, "d.vi", "b.vi", Native("lib"), false, 2},
      {600, 1, "e.vi", "e.vi", Native("lib"), false, 3},  // 500 ms after the last update
      {601, 2, "sub", "e.vi", Native("sub"), true, 4},    // a search: always shown
      {602, 2, "sub2", "e.vi", Native("sub2"), true, 5},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.what);
    gNow = s.at;
    if (s.action == 1)
      EXPECT_EQ(Loading(s.what), -1);
    else
      EXPECT_EQ(Searching(s.what), -1);
    EXPECT_EQ(Control(1), s.item);
    EXPECT_EQ(Control(2), s.folder);
    EXPECT_EQ(LoadProgressControlEnabled(2), s.searchEnabled);
    EXPECT_EQ(LoadProgressControlEnabled(4), s.searchEnabled);
    EXPECT_EQ(LoadProgressUpdates(), s.updates);
  }
  EXPECT_EQ(LoadProgressItemCount(), 5);
}

// The buttons: skip (3) and browse (4) answer once; stop (5) is confirmed
// by the alert, whose first button goes on without the missing items (6)
// and whose second stops (5), each then pending for every later report;
// its third button takes the stop back.
TEST_F(LoadProgressDialogTest, ButtonsAnswerForTheUser) {
  OpenDialog();
  const struct {
    const char *what;
    int32 button;
    int32 alertAnswer;  // 0: no alert
    int32 answer;
    int32 thenPending;
  } cases[] = {
      {"skip", 3, 0, 3, -1},
      {"browse", 4, 0, 4, -1},
      {"stop taken back", 5, 3, -1, -1},
      {"stop confirmed as go on", 5, 1, 6, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LoadProgressScriptButton(c.button);
    if (c.alertAnswer) DlgScriptAlertAnswer(c.alertAnswer);
    EXPECT_EQ(Loading("x.vi"), c.answer);
    EXPECT_EQ(Loading("y.vi"), c.thenPending) << "nothing pressed";
  }
}

TEST_F(LoadProgressDialogTest, AStopConfirmedStopsEveryLaterReport) {
  OpenDialog();
  LoadProgressScriptButton(5);
  DlgScriptAlertAnswer(2);
  EXPECT_EQ(Searching("lib"), 5);
  EXPECT_EQ(Loading("later.vi"), 5);
}

// In silent mode (the user cancelled a search, or no dialogs) the dialog
// never opens and nothing is answered.
TEST_F(LoadProgressDialogTest, NoDialogInSilentMode) {
  (void)LoadProgressSetSilent(1);
  LoadProgressScriptButton(3);
  EXPECT_EQ(Loading("top.vi"), -1);
  EXPECT_EQ(Searching("lib"), -1);
  EXPECT_FALSE(LoadProgressDialogOpen());
  EXPECT_EQ(LoadProgressItemCount(), 1);
}

}  // namespace
