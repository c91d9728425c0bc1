// The application's menu commands with the engine's resources of the test:
// what each command does without menus and dialogs, the help text and the
// About text written out, the plug-in VIs' paths, and the exit status and
// headless open flags the shell runs with.
#include <gtest/gtest.h>

#include <string>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/exit_status.h"
#include "zr/headless.h"
#include "zr/main_event_services.h"
#include "zr/path.h"
#include "zr/quit.h"
#include "zr/special_folders.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {

// A 'STRG' resource: the 32-bit big-endian length, then the text.
Bytes LongText(const std::string &text) {
  // The length goes out highest byte first: the 14 characters of "Help text line" give 00 00 00
  // 0E. The casts keep the low eight bits of each shift and are required, as braces refuse
  // narrowing.
  Bytes bytes{uint8_t(text.size() >> 24), uint8_t(text.size() >> 16), uint8_t(text.size() >> 8),
              uint8_t(text.size())};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

std::string Text(Path path) {
  char text[1024] = "";
  // `EXPECT` is used because a fatal assertion cannot stand in a function that returns a value;
  // after a failure the caller compares whatever the buffer holds. The path stays the caller's to
  // destroy.
  EXPECT_GT(FPathToCText(path, text, sizeof text), 0);  // the text's length
  return text;
}

class AppMenuCommandsTest : public RsrcTest {
 protected:
  void TearDown() override {
    // The resources opened by `UseResources` are closed before the base fixture takes down what it
    // set up.
    CloseEngineResources();
    RsrcTest::TearDown();
  }
  // A fatal failure in here leaves only this helper, so callers wrap it in
  // `ASSERT_NO_FATAL_FAILURE` to end the test as well.
  void UseResources(const RsrcBuilder &builder) {
    WriteBytes("zrapp.rsc", builder.Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
  }
  // The smallest set of resources the tests share: the help text, seven plug-in file names and the
  // names of a plug-in's two values. Tests of a missing resource build their own set instead.
  static RsrcBuilder Delivered() {
    RsrcBuilder builder;
    builder.Add("STRG", 1202, LongText("Help text line"))
        .Add("STR#", 18400, StringList({"One.vi", "Two.vi", "About.vi", "Four.vi", "Open.vi", "Six.vi", "Quit.vi"}))
        .Add("STR#", 18401, StringList({"plug-in", "continue"}));
    return builder;
  }
};

TEST_F(AppMenuCommandsTest, CommandsWithoutMenusOrDialogsAnswerAsTheirLeastForms) {
  ASSERT_NO_FATAL_FAILURE(UseResources(Delivered()));
  struct Case {
    const char *what;
    int32 menu, item, tag;
    int32 beeps;
    const char *text;  // in the output; null: nothing is written
  };
  // The pairs of rows with the same menu show that the tag decides: in menu 33, tags 4 and 5 beep,
  // 17 writes the help text and 18 the About text. In menu 25, tag 4 is silent without a window
  // while tag 7 is reported.
  const Case cases[] = {
      {"edit menu", 26, 1, 4, 0, nullptr},
      {"operate menu", 54, 2, 9, 0, nullptr},
      {"help index", 33, 0, 4, 1, nullptr},
      {"help contents", 33, 0, 5, 1, nullptr},
      {"help text", 33, 0, 17, 0, "Help text line"},
      {"about", 33, 0, 18, 0, "About: "},
      {"preferences", 36, 0, 24, 0, "the preferences dialog is not built"},
      {"other file command", 25, 0, 7, 0, "the VI window's menu handler is not built"},
      {"other menu", 99, 1, 2, 0, "the VI window's menu handler is not built"},
      {"close without a window", 25, 0, 4, 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The beep count runs on through the whole process, so each case compares the difference from
    // its own start.
    const int32 beeps = WBeepCount();
    int32 answer = 0;
    const std::string output =
        CaptureDebugOutput([&] { answer = DoAppMenuCommand(c.menu, c.item, c.tag, 0); });
    EXPECT_EQ(answer, 1) << "no window, no run-time menu";
    EXPECT_EQ(WBeepCount() - beeps, c.beeps);
    // An expected text may stand anywhere in the output, but a null one demands that the output be
    // empty, so a stray message also fails the case.
    if (c.text) {
      EXPECT_NE(output.find(c.text), std::string::npos) << output;
    }
    else EXPECT_EQ(output, "");
  }
}

TEST_F(AppMenuCommandsTest, AMissingHelpTextIsReportedAndTheCommandReturns) {
  // The set opens without error but holds no 'STRG' resource, so the failure comes from the lookup
  // of the text and not from the opening of the file.
  ASSERT_NO_FATAL_FAILURE(UseResources(RsrcBuilder().Add("STR#", 18401, StringList({"a", "b"}))));
  const std::string output = CaptureDebugOutput([] { ShowTextDialog(); });
  EXPECT_NE(output.find("'STRG' 1202 is missing"), std::string::npos) << output;
}

TEST_F(AppMenuCommandsTest, PlugInVIsLieInThePluginsFolderBesideTheEngine) {
  ASSERT_NO_FATAL_FAILURE(UseResources(Delivered()));
  // The expected folder is asked of the engine rather than written down, so the test holds
  // wherever the build lies. Its text is copied out before the path is destroyed.
  Path engine = FEmptyPath(nullptr);
  ASSERT_EQ(FGetEngineDir(engine), kErrNone);
  const std::string folder = Text(engine);
  FDestroyPath(&engine);
  struct Case {
    int32 number;
    const char *file;  // null: no path
  };
  // List 18400 has seven names, counted from 1, so 8 lies just past its end and 0 before its
  // start; neither gives a path.
  const Case cases[] = {{kPluginAbout, "About.vi"}, {kPluginOpen, "Open.vi"}, {kPluginQuit, "Quit.vi"},
                        {8, nullptr}, {0, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.number);
    Path path = GetPluginVIPath(c.number);
    if (!c.file) {
      EXPECT_EQ(path, nullptr);
      EXPECT_EQ(RunPluginVI(c.number, nullptr, 1, 0, nullptr), kErrMemFull) << "no path can be built";
      continue;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(Text(path), folder + "/plugins/" + c.file);
    FDestroyPath(&path);
    // The file is not there (and this fixture starts no VI server to open
    // it through): the plug-in cannot run, and its decision is left as it
    // was. tests/app/plugin_vi_call_test.cpp calls plug-ins that run.
    Bool32 decision = 1;
    // Only some error is demanded here, not a certain one. `decision` starts as 1 so that a call
    // that cleared it before failing would show.
    EXPECT_NE(RunPluginVI(c.number, nullptr, 1, 0, &decision), kErrNone);
    EXPECT_EQ(decision, 1);
  }
}

TEST_F(AppMenuCommandsTest, APlugInOutputNameMissingIsTheCallsError) {
  // Three names are just enough for the About plug-in's path to be built, while list 18401, which
  // names the plug-in's values, is left out.
  ASSERT_NO_FATAL_FAILURE(UseResources(RsrcBuilder().Add("STR#", 18400, StringList({"a.vi", "b.vi", "c.vi"}))));
  Path path = GetPluginVIPath(kPluginAbout);
  ASSERT_NE(path, nullptr);
  Bool32 decision = 1;
  EXPECT_NE(CallPluginVI(path, &decision), kErrNone);
  EXPECT_EQ(decision, 1);
  FDestroyPath(&path);
}

TEST(ExitStatusTest, TheFirstFailureIsKeptAndAnyFailureMakesOne) {
  struct Case {
    const char *what;
    std::vector<std::pair<ExitFailure, MgErr>> notes;
    int32 status;
    ExitFailure first;
    MgErr firstError;
  };
  // In the fourth row the open error 7 comes first, so the later run error 1003 changes nothing,
  // and the status stays 1 instead of counting failures. In the second row `kExitNoFailure` is not
  // taken as a failure, and its error 5 is dropped too.
  const Case cases[] = {
      {"nothing failed", {}, 0, kExitNoFailure, kErrNone},
      {"no failure noted", {{kExitNoFailure, 5}}, 0, kExitNoFailure, kErrNone},
      {"one open", {{kExitOpenFailed, 7}}, 1, kExitOpenFailed, 7},
      {"run error after an open", {{kExitOpenFailed, 7}, {kExitRunError, 1003}}, 1, kExitOpenFailed, 7},
      {"none opened first", {{kExitNoneOpened, 43}, {kExitOpenFailed, 7}}, 1, kExitNoneOpened, 43},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The noted failure is shared by the whole process, so it is reset before each case and once
    // more after the loop, for the tests that follow.
    ResetExitStatus();
    for (const auto &[kind, err] : c.notes) NoteExitFailure(kind, err);
    // The start value -1 shows that the error is written even when nothing failed, where
    // `kErrNone` is expected.
    MgErr err = -1;
    EXPECT_EQ(FirstExitFailure(&err), c.first);
    EXPECT_EQ(err, c.firstError);
    EXPECT_EQ(RunExitStatus(), c.status);
  }
  ResetExitStatus();
}

TEST(HeadlessTest, DocumentsAndTopLevelVIsRunAndCloseTheirPanelAfterTheRun) {
  ASSERT_TRUE(RunsHeadless());
  // The expected flags are the given ones with two more set: 0 gains both, while `kOpenRun` gains
  // only the closing of the panel, as its own bit is already there.
  const int32 cases[] = {0, kOpenPanel, kOpenPanel | kOpenShowFront | kOpenRemote, kOpenRun};
  for (int32 flags : cases)
    EXPECT_EQ(HeadlessOpenFlags(flags), flags | kOpenRun | kOpenClosePanelAfterRun) << flags;
}
}  // namespace
