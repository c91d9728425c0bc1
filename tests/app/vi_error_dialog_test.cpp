// The error dialog of a VI that stopped with an error, without dialog VIs:
// its text (the code and its text, the VI, the chain of callers and the
// source) goes to standard error, the source text is disposed and the
// answer is Stop.
#include <gtest/gtest.h>

#include <string>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/app.h"
#include "zr/exec_abi.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {

class VIErrorDialogTest : public VIRecordTest {};

// Each row checks which optional parts appear. Code 7 has a text, so it is followed by "(File or
// VI not found.)", while -1 and 5000 print the bare number. With no callers linked, the chain is
// the failing VI alone.
TEST_F(VIErrorDialogTest, TheTextNamesTheCodeTheVIAndItsSource) {
  VI *vi = Make(kVIKindPanelOnly, "Failing.vi");
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->dataSpace, nullptr);
  const struct {
    const char *what;
    MgErr code;
    // Null passes a null handle and "" a real handle of length zero; both must leave out the
    // parentheses after the VI's name.
    const char *source;  // null: no source text
    const char *expected;
  } cases[] = {
      {"with a source", 7, "Open File in Failing.vi",
       "Error 7 (File or VI not found.) occurred at Failing.vi (Open File in Failing.vi)\nCall chain: Failing.vi\n"},
      {"without one", -1, nullptr, "Error -1 occurred at Failing.vi\nCall chain: Failing.vi\n"},
      {"with an empty one", 5000, "", "Error 5000 occurred at Failing.vi\nCall chain: Failing.vi\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LStrHandle source = nullptr;
    if (c.source) {
      // Four zeroed bytes are a string with a count of 0, which the append then grows. Every row
      // needs a fresh handle because the dialog disposes the one it is given.
      source = reinterpret_cast<LStrHandle>(DSNewHClr(4));
      ASSERT_NE(source, nullptr);
      ASSERT_EQ(LStrHandleCatCStr(&source, c.source, 0), kErrNone);
    }
    testing::internal::CaptureStderr();
    ShowVIErrorDialog(nullptr, c.code, source, *vi->dataSpace);
    const std::string text = testing::internal::GetCapturedStderr();
    // A substring search, so other output on standard error around the text does not fail the row.
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

TEST_F(VIErrorDialogTest, TheCallChainRunsFromTheFailingVIOutThroughItsCallers) {
  VI *failing = Make(kVIKindPanelOnly, "Failing.vi");
  VI *middle = Make(kVIKindPanelOnly, "Middle.vi");
  VI *top = Make(kVIKindPanelOnly, "Top.vi");
  for (VI *vi : {failing, middle, top}) {
    ASSERT_NE(vi, nullptr);
    ASSERT_NE(vi->dataSpace, nullptr);
  }
  // Each data space's entry record names its caller's element.
  QE middleCall{}, topCall{};
  middleCall.dataSpace = *middle->dataSpace;
  topCall.dataSpace = *top->dataSpace;
  // The links go failing to middle to top. Top's own record is left alone, so the chain ends
  // there.
  DSEntryRecord(*failing->dataSpace)->caller = &middleCall;
  DSEntryRecord(*middle->dataSpace)->caller = &topCall;
  testing::internal::CaptureStderr();
  ShowVIErrorDialog(nullptr, 7, nullptr, *failing->dataSpace);
  const std::string text = testing::internal::GetCapturedStderr();
  // The caller elements are locals of this test, so the records must let go of them before they go
  // out of scope.
  DSEntryRecord(*failing->dataSpace)->caller = nullptr;
  DSEntryRecord(*middle->dataSpace)->caller = nullptr;
  EXPECT_NE(text.find("Error 7 (File or VI not found.) occurred at Failing.vi\nCall chain: Failing.vi, Middle.vi, "
                      "Top.vi\n"),
            std::string::npos)
      << text;
}

TEST_F(VIErrorDialogTest, TheNotificationWordsReachTheDialog) {
  VI *vi = Make(kVIKindPanelOnly, "Posted.vi");
  ASSERT_NE(vi, nullptr);
  WEventRec event{};
  event.kind = kEvtVIEvent;
  event.SetI32(kVIEventCode, 41);
  event.SetPtr(kVIEventObject, vi);
  event.SetPtr(kVIEventDataSpace, *vi->dataSpace);
  // This word carries the error code: 1097 here comes out as "Error 1097". The event sets no
  // source text, so the expected line ends at the VI's name.
  event.SetI32(kVIEventExtra, 1097);
  testing::internal::CaptureStderr();
  ShowVIErrorDialogFor(&event);
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("Error 1097 (External code failed while it ran.) occurred at Posted.vi\nCall chain: Posted.vi\n"),
            std::string::npos)
      << text;
}

}  // namespace
