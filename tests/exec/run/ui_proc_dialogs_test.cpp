// The dialog procedures of routine 438, run at once from a clump of the
// user-interface system: the file dialog's flags and checks, the replace
// prompt, the two-button alert's answer and the datalog conversion prompt,
// with the engine strings they format written into a resource file here.
#include <cstring>
#include <memory>
#include <string>

#include "tests/exec/run/vi_run_fixture.h"
#include "zr/editor.h"
#include "zr/run_time_routine_table.h"
#include "zr/ui_proc_post.h"

namespace {
// A Pascal-string list resource: the count (big-endian), then the items.
Bytes StringList(const std::vector<std::string> &items) {
  std::string list;
  // The count goes in as two bytes, high byte first: 12 items give 0x00 0x0C. Each item then
  // carries one length byte, so an item may be at most 255 bytes long, and an empty one is a lone
  // zero byte.
  list += char(items.size() >> 8);
  list += char(items.size() & 0xFF);
  for (const std::string &item : items) list += char(item.size()) + item;
  return BytesOf(list);
}

// The caller owns the path and gives it back with FDestroyPath. A failed conversion is recorded by
// EXPECT_EQ without ending the test.
Path MakePath(const std::string &text) {
  Path path = nullptr;
  EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
  return path;
}

std::string PathText(Path path) {
  char text[512] = "";
  (void)FPathToCText(path, text, int32(sizeof text));
  return text;
}

LStrHandle LStr(const std::string &text) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(text.size()), text.data()), kErrNone);
  return h;
}

// Puts a listed VI's element on the user-interface context as its current element, so that Post
// runs a dialog procedure at once and its results can be read from the node on return.
class UIProcDialogsTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    // Items are found by position, so the vectors reach just to the last index used, 11 and 6. The
    // items left unset stay as empty strings that keep the others in place.
    std::vector<std::string> datalog(12), replace(7);
    datalog[7] = "Convert the datalog file %p?";
    datalog[11] = "Convert";
    replace[6] = "Replace %p?";
    const Bytes file = RsrcBuilder()
                           .Add("STR#", kDatalogPromptList, StringList(datalog))
                           .Add("STR#", kReplacePromptList, StringList(replace))
                           .Build();
    WriteFile(folder_ + "/zrapp.rsc", std::string(file.begin(), file.end()));
    // Closed before the folder's file is opened, so that the prompts take their strings from the
    // file written above.
    CloseEngineResources();
    Path folder = MakePath(folder_);
    ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);
    FDestroyPath(&folder);
    f_ = std::make_unique<RunVIFixture>(kVIStateRunTopLevel);
    DSField<UHandle>(f_->ds, ZR_DS_SELF_HANDLE) = &f_->handleWord;
    AddToTestSet(&f_->vi);
    element_.dataSpace = f_->ds;
    element_.runningCtx = ExecUIContext();
    // The caller has to be the context's current element both before and after the procedure: if
    // another is current afterwards, routine 438 answers 1 instead of 0.
    ExecUIContext()->current = &element_;
    DlgScriptReset();
  }
  void TearDown() override {
    (void)RemoveFromTestSet(&f_->vi);
    // The element is a member of the fixture, so the context must not keep pointing to it once the
    // test object is gone.
    ExecUIContext()->current = nullptr;
    DlgScriptReset();
    ExecTest::TearDown();
  }
  // Level 0 sets neither the root-level request nor the force-post bit, so on the user-interface
  // context nothing is queued. An answer of 0 means the procedure has finished.
  int32 Post(UIProcNode *node, int32 type) {
    node->element = &element_;
    auto *routine = reinterpret_cast<int32 (*)(UPtr, UIProcNode *, int32, int32)>(
        RunTimeRoutineTable()[kSlotRTPostUIProc]);
    return routine(f_->ds, node, type, 0);
  }

  std::string folder_;
  std::unique_ptr<RunVIFixture> f_;
  QE element_ = {};
};

// Owns both the chosen path and the start path and destroys them at the end of its scope. The
// error starts at -1, which no case expects, so a procedure that leaves it unwritten is noticed.
struct FileNode {
  FileDialogNode node = {};
  Path chosen = nullptr;
  FileNode() {
    node.chosenPath = &chosen;
    node.error = -1;
  }
  ~FileNode() {
    FDestroyPath(&chosen);
    FDestroyPath(&node.startPath);
  }
};

TEST_F(UIProcDialogsTest, TheFileDialogTakesItsFlagsFromTheModeTableOrTheOldSelectionMode) {
  // With useModeTable set the mode picks the flags; otherwise oldSelection does and the mode is
  // ignored. The last row shows it: mode 9 with old selection 1 gives 0x448, the same as mode 0
  // with old selection 1.
  const struct {
    uInt8 useModeTable;
    int16 mode;
    int32 oldSelection;
    int32 flags;
  } cases[] = {
      {1, 0, 0, 0x568}, {1, 1, 0, 0x4EA}, {1, 2, 0, 0x46A}, {1, 3, 0, 0x550}, {1, 4, 0, 0x4D2},
      {1, 5, 0, 0x452}, {1, 6, 0, 0x549}, {1, 7, 0, 0x4CF}, {1, 8, 0, 0x44F}, {1, 9, 0, 0x47B},
      {0, 0, 0, 0x548}, {0, 0, 1, 0x448}, {0, 0, 2, 0x4C8}, {0, 9, 1, 0x448},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "table " << int(c.useModeTable) << " mode " << c.mode << " old "
                                    << c.oldSelection);
    FileNode n;
    n.node.useModeTable = c.useModeTable;
    n.node.mode = c.mode;
    n.node.oldSelectionMode = c.oldSelection;
    EXPECT_EQ(Post(&n.node.common, kUIProcFileDialog), 0);
    EXPECT_EQ(DlgScriptLastFilter(), c.flags);
    EXPECT_EQ(n.node.error, kErrCancelled) << "nothing scripted: the dialog was cancelled";
    EXPECT_TRUE(FIsAPathOrNotAPath(n.chosen) && !FIsAPath(n.chosen)) << "the chosen path is not-a-path";
  }
}

// The procedure answers error 1 and is done: answering 1 to routine 438
// would mean "pending" and leave the clump waiting for good.
TEST_F(UIProcDialogsTest, BadModesAndStartPathsAnswerError1WithoutADialog) {
  // Mode 9 is the highest that the flags test accepts, so 10 is the first one past the end. The
  // bad start path comes with the valid mode 0, so that only the path can cause the error.
  const struct {
    const char *what;
    int16 mode;
    bool badStart;
  } cases[] = {{"mode 10", 10, false}, {"a negative mode", -1, false}, {"a start that is no path", 0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FileNode n;
    n.node.useModeTable = 1;
    n.node.mode = c.mode;
    UHandle notAPath = nullptr;
    if (c.badStart) {
      notAPath = DSNewHClr(8);
      std::memset(*notAPath, 0xFF, 8);  // no path kind
      ASSERT_FALSE(FIsAPathOrNotAPath(notAPath));
      n.node.startPath = notAPath;
    }
    EXPECT_EQ(Post(&n.node.common, kUIProcFileDialog), 0) << "done: the clump goes on";
    EXPECT_EQ(DlgScriptFileDialogsShown(), 0);
    EXPECT_EQ(n.node.error, kErrArg);
    // Taken out of the node before its destructor runs, since that would pass this raw handle to
    // FDestroyPath. The handle came from DSNewHClr and is disposed as a plain handle.
    n.node.startPath = nullptr;
    if (notAPath) (void)DSDisposeHandle(notAPath);
  }
}

TEST_F(UIProcDialogsTest, TheChosenFileExistsOnDiskOrNot) {
  WriteFile(folder_ + "/there.txt", "x");
  for (const std::string name : {"there.txt", "missing.txt"}) {
    SCOPED_TRACE(name);
    FileNode n;
    n.node.useModeTable = 1;
    Path answer = MakePath(folder_ + "/" + name);
    DlgScriptFileAnswer(kErrNone, answer);
    EXPECT_EQ(Post(&n.node.common, kUIProcFileDialog), 0);
    EXPECT_EQ(n.node.error, kErrNone);
    EXPECT_EQ(PathText(n.chosen), PathText(answer));
    // Both names are answered with kErrNone, so the flag can only come from looking at the disk.
    EXPECT_EQ(n.node.exists, name == "there.txt" ? 1 : 0);
    FDestroyPath(&answer);
  }
}

TEST_F(UIProcDialogsTest, TheReplacePromptAsksOnlyForAnExistingFileInSelectionModeTwo) {
  WriteFile(folder_ + "/old.txt", "x");
  const struct {
    const char *what;
    const char *start;  // null: none
    int32 oldSelection;
    int32 alertAnswer;  // -1: none scripted, no alert expected
    MgErr error;
    bool dialogShown;
  } cases[] = {
      {"replace accepted", "old.txt", 2, 1, kErrNone, false},
      {"replace declined", "old.txt", 2, 0, kErrCancelled, false},
      {"a new file: no prompt", "new.txt", 2, -1, kErrNone, false},
      {"another selection mode: no prompt", "old.txt", 1, -1, kErrNone, false},
      {"no start path: the plain file dialog", nullptr, 2, -1, kErrCancelled, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DlgScriptReset();
    FileNode n;
    n.node.useModeTable = 1;
    // useModeTable is set in every case, yet the old selection mode still decides about the
    // prompt: old.txt with 2 asks, with 1 it does not.
    n.node.oldSelectionMode = c.oldSelection;
    if (c.start) n.node.startPath = MakePath(folder_ + "/" + c.start);
    if (c.alertAnswer >= 0) DlgScriptAlertAnswer(c.alertAnswer);
    EXPECT_EQ(Post(&n.node.common, kUIProcFileDialogReplace), 0);
    EXPECT_EQ(n.node.error, c.error);
    EXPECT_EQ(DlgScriptFileDialogsShown(), c.dialogShown ? 1 : 0);
    // The argument comes back when no scripted answer is left. A -7 therefore means that the alert
    // took the answer, or that the case scripted none.
    EXPECT_EQ(DlgScriptTakeAlertAnswer(-7), -7) << "the scripted alert answer was used";
    if (c.start && c.error == kErrNone) {
      EXPECT_EQ(PathText(n.chosen), PathText(n.node.startPath));
    }
  }
}

TEST_F(UIProcDialogsTest, TheTwoButtonAlertAnswersOneForTheFirstButton) {
  for (const int32 scripted : {1, 0}) {
    SCOPED_TRACE(scripted);
    AlertNode node = {};
    // Neither possible answer is 7, so an unwritten byte fails the comparison.
    uInt8 answer = 7;
    node.message = LStr("Go on?");
    node.button1 = LStr("Yes");
    node.button2 = LStr("No");
    node.answer = &answer;
    DlgScriptAlertAnswer(scripted);
    EXPECT_EQ(Post(&node.common, kUIProcTwoButtonAlert), 0);
    EXPECT_EQ(answer, scripted);
    for (LStrHandle h : {node.message, node.button1, node.button2}) (void)DSDisposeHandle(reinterpret_cast<UHandle>(h));
  }
}

TEST_F(UIProcDialogsTest, TheDatalogPromptIsSilentWhenConfiguredSo) {
  const struct {
    const char *what;
    const char *config;
    int32 kind;
    int32 alertAnswer;  // -1: none scripted
    int32 answer;
    bool alertUsed;
  } cases[] = {
      {"silent: yes without asking", "silentDatalogConvert=True\n", 0, 0, 1, false},
      {"asked, first button", "silentDatalogConvert=False\n", 0, 1, 1, true},
      {"asked, second button", "", 0, 0, 0, true},
      {"an unknown kind", "silentDatalogConvert=True\n", 1, -1, -5, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DlgScriptReset();
    UseConfig(c.config);
    DatalogPromptNode node = {};
    node.kind = c.kind;
    node.path = MakePath(folder_ + "/log.dat");
    node.answer = -5;
    if (c.alertAnswer >= 0) DlgScriptAlertAnswer(c.alertAnswer);
    EXPECT_EQ(Post(&node.common, kUIProcDatalogPrompt), 0);
    EXPECT_EQ(node.answer, c.answer);
    // Both sides are true when no scripted answer remains. In the silent case the scripted 0 is
    // still there, so the call returns 0 rather than -7, and the right side is false as well: the
    // answer 1 did not come from an alert.
    EXPECT_EQ(DlgScriptTakeAlertAnswer(-7) == -7, c.alertUsed || c.alertAnswer < 0);
    FDestroyPath(&node.path);
  }
}

TEST_F(UIProcDialogsTest, ADatalogPromptWithoutItsStringsAnswersNo) {
  CloseEngineResources();
  const std::string empty = MakeTempFolder();
  WriteFile(empty + "/zrapp.rsc", [] {
    const Bytes file = RsrcBuilder().Add("STR#", 1, StringList({"x"})).Build();
    return std::string(file.begin(), file.end());
  }());
  Path folder = MakePath(empty);
  ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);
  FDestroyPath(&folder);
  // Silent conversion would answer 1 if the strings were there. The expected 0 shows that missing
  // strings win over the setting.
  UseConfig("silentDatalogConvert=True\n");
  DatalogPromptNode node = {};
  node.answer = -5;
  EXPECT_EQ(Post(&node.common, kUIProcDatalogPrompt), 0);
  EXPECT_EQ(node.answer, 0);
}
}  // namespace
