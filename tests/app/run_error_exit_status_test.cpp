// A top-level run that ends with a reported error fails the exit status:
// the error report of a run (VI notification 8) when it is shown, and the
// error dialog (41) answered Stop. A VI called through a proxy caller (the
// engine's own calls) hands its error back to the caller instead, a
// cancelled run (43) or a stale report is no failure, and the first
// failure noted is kept.
#include <gtest/gtest.h>

#include <string>

#include "tests/objheap/vi_record_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/exec_abi.h"
#include "zr/exit_status.h"
#include "zr/main_event_services.h"

namespace {

enum class Chain { kAlone, kCalledByTopLevel, kCalledByProxy };

class RunErrorExitStatusTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ResetExitStatus();
  }
  void TearDown() override {
    if (failing_ && failing_->dataSpace) DSEntryRecord(*failing_->dataSpace)->caller = nullptr;
    ResetExitStatus();
    VIRecordTest::TearDown();
  }

  // The VI whose run reports the error, alone or called (its entry record
  // names the caller's element) by a top-level VI or a proxy caller.
  UPtr FailingRun(Chain chain) {
    failing_ = Make(kVIKindPanelOnly, "Failing.vi");
    EXPECT_NE(failing_, nullptr);
    if (!failing_ || !failing_->dataSpace) return nullptr;
    UPtr ds = *failing_->dataSpace;
    if (chain == Chain::kAlone) return ds;
    callerVI_.kind = int16(chain == Chain::kCalledByProxy ? kVIKindProxyCaller : kVIKindTopLevel);
    DSField<VI *>(callerDS_, ZR_DS_VI) = &callerVI_;
    callerElement_ = {};
    callerElement_.dataSpace = callerDS_;
    DSEntryRecord(ds)->caller = &callerElement_;
    return ds;
  }

  static void Deliver(WEventRec event) { (void)ZRMainEventProc(&event, 0); }

  // Sub-code 8: the execution record, the node, the code and the serial.
  static WEventRec RunError(UPtr ds, int32 code, int32 serial) {
    WEventRec event{};
    event.kind = kEvtVIEvent;
    event.SetI32(kVIEventCode, 8);
    event.SetPtr(kVIEventObject, ds);
    event.SetI32(kVIEventDataSpace, 1);
    event.SetI32(kVIEventSerial, code);
    event.SetI32(kVIEventFlag, serial);
    return event;
  }
  // Sub-code 41: the data space and the code.
  static WEventRec ErrorDialog(UPtr ds, int32 code) {
    WEventRec event{};
    event.kind = kEvtVIEvent;
    event.SetI32(kVIEventCode, 41);
    event.SetPtr(kVIEventDataSpace, ds);
    event.SetI32(kVIEventExtra, code);
    return event;
  }

  VI *failing_ = nullptr;
  VI callerVI_{};
  alignas(16) uInt8 callerDS_[1024] = {};  // a data space: its header is enough
  QE callerElement_{};
};

struct Case {
  const char *what;
  Chain chain;
  int32 code;
  int32 serialOffset;  // from the data space's run count
  bool fails;
};

TEST_F(RunErrorExitStatusTest, AShownRunErrorOfATopLevelRunFailsTheStatus) {
  const Case cases[] = {
      {"a top-level VI", Chain::kAlone, 7, 0, true},
      {"a subVI of a top-level VI", Chain::kCalledByTopLevel, 7, 0, true},
      {"the run before the current one", Chain::kAlone, 5000, -1, true},
      {"a cancelled run", Chain::kAlone, 43, 0, false},
      {"a VI called through a proxy caller", Chain::kCalledByProxy, 7, 0, false},
      {"a stale report", Chain::kAlone, 7, -2, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetExitStatus();
    UPtr ds = FailingRun(c.chain);
    ASSERT_NE(ds, nullptr);
    const int32 count = DSField<int32>(ds, ZR_DS_RUN_COUNT);
    (void)CaptureDebugOutput([&] { Deliver(RunError(ds, c.code, count + c.serialOffset)); });
    MgErr err = kErrNone;
    EXPECT_EQ(FirstExitFailure(&err), c.fails ? kExitRunError : kExitNoFailure);
    EXPECT_EQ(RunExitStatus(), c.fails ? 1 : 0);
    if (c.fails) {
      EXPECT_EQ(err, c.code);
    }
    DSEntryRecord(ds)->caller = nullptr;
  }
}

TEST_F(RunErrorExitStatusTest, AnErrorDialogAnsweredStopFailsTheStatusOfATopLevelRun) {
  const Case cases[] = {
      {"a top-level VI", Chain::kAlone, 1097, 0, true},
      {"a subVI of a top-level VI", Chain::kCalledByTopLevel, 7, 0, true},
      {"a VI called through a proxy caller", Chain::kCalledByProxy, 7, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetExitStatus();
    UPtr ds = FailingRun(c.chain);
    ASSERT_NE(ds, nullptr);
    testing::internal::CaptureStderr();
    Deliver(ErrorDialog(ds, c.code));
    const std::string text = testing::internal::GetCapturedStderr();
    // The code with its text from the engine's error-text file.
    const std::string described = c.code == 7 ? "Error 7 (File or VI not found.)"
                                              : "Error 1097 (External code failed while it ran.)";
    EXPECT_NE(text.find(described + " occurred at Failing.vi"), std::string::npos) << text;
    MgErr err = kErrNone;
    EXPECT_EQ(FirstExitFailure(&err), c.fails ? kExitRunError : kExitNoFailure);
    if (c.fails) {
      EXPECT_EQ(err, c.code);
    }
    DSEntryRecord(ds)->caller = nullptr;
  }
}

TEST_F(RunErrorExitStatusTest, TheFirstFailureNotedIsKept) {
  UPtr ds = FailingRun(Chain::kAlone);
  ASSERT_NE(ds, nullptr);
  const int32 count = DSField<int32>(ds, ZR_DS_RUN_COUNT);
  NoteExitFailure(kExitOpenFailed, 7);
  (void)CaptureDebugOutput([&] { Deliver(RunError(ds, 1, count)); });
  testing::internal::CaptureStderr();
  Deliver(ErrorDialog(ds, 2));
  (void)testing::internal::GetCapturedStderr();
  MgErr err = kErrNone;
  EXPECT_EQ(FirstExitFailure(&err), kExitOpenFailed);
  EXPECT_EQ(err, 7);

  ResetExitStatus();
  (void)CaptureDebugOutput([&] { Deliver(RunError(ds, 1, count)); });
  testing::internal::CaptureStderr();
  Deliver(ErrorDialog(ds, 2));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(FirstExitFailure(&err), kExitRunError);
  EXPECT_EQ(err, 1) << "the run error came first";
  EXPECT_EQ(RunExitStatus(), 1);
}

}  // namespace
