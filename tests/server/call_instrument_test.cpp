// Calling a VI by path with named parameters: values converted in and out
// by terminal name, the errors that stop a call before the VI runs, the
// reservation and the panel's window kind put back, the reference closed
// on every path, the call from a thread outside the user-interface system,
// and the status log's line for each run.
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/panel/panel_fixture.h"
#include "tests/server/call_instrument_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/fault_sweep.h"
#include "zr/app_services.h"
#include "zr/call_instrument.h"
#include "zr/exec.h"
#include "zr/strings.h"
#include "zr/vi_ref_reservation.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_run.h"
#include "zr/vi_server_ops.h"

namespace {
using namespace calltest;

// Terminal names are Pascal strings, a length byte and then the characters. The octal escape \1
// ends at the x, which is no octal digit.
const uInt8 kCallInstrumentX[] = "\1x";
const uInt8 kCallInstrumentN[] = "\1n";
const uInt8 kCallInstrumentY[] = "\1y";

// Writes a fresh Scale.vi for each test, a VI whose output y is x times n. Tests that watch the
// VI's run count, reservations or window kind across a call first take a reference with Keep,
// since the call closes the one it opens itself.
class CallInstrumentTest : public CallTest {
 protected:
  void SetUp() override {
    CallTest::SetUp();
    path_ = WriteVI("Scale.vi", ScaleVI("Scale.vi"));
    ASSERT_NE(path_, nullptr);
  }
  void TearDown() override {
    // The path goes before the base class is torn down, the reverse of the order in SetUp.
    FDestroyPath(&path_);
    CallTest::TearDown();
  }
  // Keeps the VI in memory through a reference of the test's own.
  VI *Keep() {
    // The id stays in keep_ so that tests can also read and set the reservation of this very
    // reference, apart from those the calls open by path.
    keep_ = OpenRef(path_);
    return VIOf(keep_);
  }

  Path path_ = nullptr;
  uInt32 keep_ = 0;
};

TEST_F(CallInstrumentTest, InputsAndOutputsGoByNameAndConvertBetweenTypes) {
  struct Case {
    const char *what;
    const TypeDesc *xType;
    double xDouble;
    int32 xI32;
    const TypeDesc *nType;
    double nDouble;
    int32 nI32;
    const TypeDesc *yType;
    // Held as a double even when the caller reads an I32, so that one comparison serves both
    // types.
    double y;  // as the caller reads it
  };
  // The expected values are x times n after conversion: 7 * 3 = 21 for the I32 input, 1.5 * 3 =
  // 4.5 once 2.6 has been rounded to 3, and 2.25 * 5 = 11.25, which an I32 reads as 11.
  const Case cases[] = {
      {"doubles and an I32 as the terminals are", kDBLTD, 2.5, 0, kI32TD, 0, 4, kDBLTD, 10.0},
      {"an I32 into the double terminal", kI32TD, 0, 7, kI32TD, 0, 3, kDBLTD, 21.0},
      {"a double into the I32 terminal, rounded", kDBLTD, 1.5, 0, kDBLTD, 2.6, 0, kDBLTD, 4.5},
      {"the double output read as an I32", kDBLTD, 2.25, 0, kI32TD, 0, 5, kI32TD, 11.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The case is const and the call takes plain pointers, so the values are copied to locals.
    // Both types are kept ready, and the type descriptor decides which one's address is passed.
    double xd = c.xDouble, nd = c.nDouble;
    int32 xi = c.xI32, ni = c.nI32;
    void *x = c.xType == kDBLTD ? static_cast<void *>(&xd) : &xi;
    void *n = c.nType == kDBLTD ? static_cast<void *>(&nd) : &ni;
    // No case expects -1, so an output that the call never wrote shows up as a mismatch.
    double yd = -1;
    int32 yi = -1;
    void *y = c.yType == kDBLTD ? static_cast<void *>(&yd) : &yi;
    // n is named before x: the order of the parameters is not the
    // connectors'.
    EXPECT_EQ(CallInstrument(path_, 0, 2, 1, kCallInstrumentN, c.nType, n, kCallInstrumentX, c.xType, x, kCallInstrumentY, c.yType, y), kErrNone);
    EXPECT_EQ(c.yType == kDBLTD ? yd : double(yi), c.y);
  }
  // No reference is held here, so the VI is looked up by name after the calls. The length byte 8
  // counts the extension too, and the hex escape ends at the S.
  VI *vi = FindVIByName(reinterpret_cast<ConstPStr>("\x08Scale.vi"));
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(Runs(vi), 4) << "the VI's own diagram ran each time";
  EXPECT_EQ(vi->reservations, 0) << "each call's reservation was released";
  EXPECT_EQ(vi->proxyCallers.Count(), 0) << "each call's reference went with its proxy caller";
}

TEST_F(CallInstrumentTest, ABadParameterFailsBeforeTheVIRunsAndLeavesNothingOpen) {
  VI *vi = Keep();
  ASSERT_NE(vi, nullptr);
  // A run would give 2 * 3 = 6, so a y still at -1 proves that nothing was written to the output.
  double x = 2, y = -1;
  int32 n = 3;
  const char text[] = "\x04text";
  LStrHandle string = nullptr;
  // A string handle for the case whose value cannot become a double. It is made once, before any
  // measuring, and freed only after both rounds.
  ASSERT_EQ(CopyPStrToDSLStr(reinterpret_cast<ConstPStr>(text), &string), kErrNone);
  const uInt8 upperX[] = "\1X";
  const uInt8 none[] = "\4none";
  struct Case {
    const char *what;
    // Inputs come first, then outputs: with counts 2 and 1 the third entry is the output. The
    // entries hold addresses of the test's own locals, which therefore must live through both
    // rounds.
    CallInstrParam params[3];
    int32 inputs, outputs;
    MgErr error;
    // Null where the case checks the error code alone.
    const char *message;  // in the debug output
  };
  const Case cases[] = {
      {"an input that names no terminal", {{none, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}}, 2, 1, kErrArg,
       "Call Instrument: Param none not found"},
      {"a name in another case", {{upperX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}}, 2, 1, kErrArg,
       "Call Instrument: Param X not found"},
      {"an output that names no terminal", {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {none, kDBLTD, &y}}, 2, 1, kErrArg,
       "Call Instrument: Param none not found"},
      {"an indicator named as an input", {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentY, kDBLTD, &y}, {kCallInstrumentN, kI32TD, &n}}, 2, 1, kErrArg,
       "Call Instrument: Param y is an indicator"},
      {"a value that does not convert", {{kCallInstrumentX, kStringTD, &string}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}}, 2, 1,
       kErrArg, nullptr},
      {"a negative count", {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}}, -1, 1, kErrArg, nullptr},
  };
  // The first round reads the debug messages; the second is measured,
  // without the debug output (its lines are kept in memory) and after the
  // first has left whatever one-time records the calls make.
  for (int32 round = 0; round < 2; ++round) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      // Taken anew for each case, so that a leak in the second round is charged to the call that
      // made it.
      const int64_t before = ZoneBytes();
      if (round == 0) {
        MgErr err = kErrNone;
        // The error is carried out through err, because the capture returns only the text.
        const std::string output =
            CaptureDebugOutput([&] { err = CallInstrumentParams(path_, 0, c.inputs, c.outputs, c.params); });
        EXPECT_EQ(err, c.error);
        if (c.message) {
          EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
      } else {
        // The same call without the capture, whose stored text would otherwise count as growth in
        // the comparison below.
        EXPECT_EQ(CallInstrumentParams(path_, 0, c.inputs, c.outputs, c.params), c.error);
      }
      EXPECT_EQ(Runs(vi), 0) << "the VI did not run";
      EXPECT_EQ(y, -1) << "the output is untouched";
      EXPECT_EQ(vi->reservations, 0) << "the call's reservation was released";
      EXPECT_EQ(vi->proxyCallers.Count(), 0) << "the call's reference was closed";
      if (round == 1) {
        EXPECT_EQ(ZoneBytes(), before) << "the reference, its proxy and the records are freed";
      }
    }
  }
  DSDisposeHandle(reinterpret_cast<UHandle>(string));
}

TEST_F(CallInstrumentTest, EachAllocationFailingStopsTheCallBeforeTheRunAndLeavesNothingOpen) {
  VI *vi = Keep();
  ASSERT_NE(vi, nullptr);
  int32 n = 3;
  // The sweep calls this body repeatedly, and a pass may succeed or meet a failed allocation, so
  // the body accepts both outcomes and checks what must hold for each.
  const int faults = SweepAllocationFaults("CallInstrument", [&](FaultRun &run) {
    // Set afresh on every pass: a y left at 6 by an earlier success would hide whether this pass
    // wrote it.
    double x = 2, y = -1;
    const CallInstrParam params[] = {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}};
    // The VI stays in memory between passes and its run count keeps growing, so each pass compares
    // with the count at its own start.
    const int32 runs = Runs(vi);
    const MgErr err = run([&] { return CallInstrumentParams(path_, 0, 2, 1, params); });
    if (err == kErrNone) {
      EXPECT_EQ(y, 6);
      EXPECT_EQ(Runs(vi), runs + 1);
    } else {
      // Nothing after the run allocates: a failure is met before it.
      EXPECT_EQ(Runs(vi), runs);
      EXPECT_EQ(y, -1) << "the output is untouched";
    }
    EXPECT_EQ(vi->reservations, 0);
    EXPECT_EQ(vi->proxyCallers.Count(), 0) << "the call's reference was closed";
  });
  // Guards against an empty sweep: if no allocation had failed, the checks above would have proved
  // nothing about failures.
  EXPECT_GT(faults, 0);
}

TEST_F(CallInstrumentTest, AVIThatCannotBeOpenedOrANullPathIsTheOpensError) {
  // The folder exists but no such file was written to it, so the path itself is well formed and
  // only the opening can fail.
  const std::string missing = folder_ + "/Missing.vi";
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(missing.data()), int32(missing.size()), &path), kErrNone);
  double y = 0;
  EXPECT_EQ(CallInstrument(path, 0, 0, 1, kCallInstrumentY, kDBLTD, &y), kErrViNotLoaded);
  EXPECT_EQ(CallInstrument(nullptr, 0, 0, 1, kCallInstrumentY, kDBLTD, &y), kErrArg);
  EXPECT_EQ(CallInstrumentParams(path_, 0, 0, 1, nullptr), kErrArg) << "a count without parameters";
  FDestroyPath(&path);
}

TEST_F(CallInstrumentTest, AReservationHeldBeforeTheCallIsKept) {
  VI *vi = Keep();
  ASSERT_NE(vi, nullptr);
  // The property is set through a pointer to the value, hence a named constant instead of the bare
  // enumerator.
  const int32 running = kVIRefReservedForRunning;
  ASSERT_EQ(VIRefSetAttrChecked(keep_, kVIPropReservation, &running), kErrNone);
  // One reservation held by keep_ is the starting point; the calls below must bring the count back
  // to exactly this.
  ASSERT_EQ(vi->reservations, 1);
  double x = 3, y = 0;
  int32 n = 2;
  const CallInstrParam params[] = {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}};

  // By path, through a reference of the call's own.
  ASSERT_EQ(CallInstrumentParams(path_, 0, 2, 1, params), kErrNone);
  // 3 * 2 = 6.
  EXPECT_EQ(y, 6);
  int32 state = -1;
  EXPECT_EQ(VIRefGetAttrChecked(keep_, kVIPropReservation, &state), kErrNone);
  EXPECT_EQ(state, kVIRefReservedForRunning);
  EXPECT_EQ(vi->reservations, 1) << "the call's own reservation went, the other stays";
  EXPECT_EQ(VIExecStateOf(vi->execState) & kVIStateReserved, kVIStateReserved);

  // On the reserved reference itself.
  x = 5;
  // The parameters hold the address of x, so the new value 5 is seen without building them again,
  // and y becomes 5 * 2 = 10.
  ASSERT_EQ(CallInstrumentRef(keep_, 2, 1, params, 1), kErrNone);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(VIRefGetAttrChecked(keep_, kVIPropReservation, &state), kErrNone);
  EXPECT_EQ(state, kVIRefReservedForRunning);
  EXPECT_EQ(vi->reservations, 1);

  // An idle reference is reserved for the call only.
  const int32 idle = kVIRefIdle;
  // Setting the property to idle gives up the reservation, which takes the count from 1 to 0
  // before the next call.
  ASSERT_EQ(VIRefSetAttrChecked(keep_, kVIPropReservation, &idle), kErrNone);
  EXPECT_EQ(vi->reservations, 0);
  ASSERT_EQ(CallInstrumentRef(keep_, 2, 1, params, 1), kErrNone);
  EXPECT_EQ(VIRefGetAttrChecked(keep_, kVIPropReservation, &state), kErrNone);
  EXPECT_EQ(state, kVIRefIdle);
  EXPECT_EQ(vi->reservations, 0);
  // With no reservation left the VI's execution state must lose its reserved bit too, not just the
  // count.
  EXPECT_EQ(VIExecStateOf(vi->execState) & kVIStateReserved, 0);
}

TEST_F(CallInstrumentTest, ReservationStatesThroughTheProperty) {
  VI *vi = Keep();
  ASSERT_NE(vi, nullptr);
  struct Case {
    const char *what;
    int32 state;
    MgErr error;
    int32 after;
  };
  // The order matters, since each case starts from the state the one before it left. Asking for
  // editing while reserved for running fails and also drops the reservation, so the state
  // afterwards is 0; asking twice for running keeps the count at 1.
  const Case cases[] = {{"for running", 2, kErrNone, 2},
                        {"again: nothing changes", 2, kErrNone, 2},
                        {"for editing: not in this engine", 1, kErrVIRefReservation, 0},
                        {"an unknown state", 7, kErrArg, 0},
                        {"idle", 0, kErrNone, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VIRefSetAttrChecked(keep_, kVIPropReservation, &c.state), c.error);
    int32 state = -1;
    EXPECT_EQ(VIRefGetAttrChecked(keep_, kVIPropReservation, &state), kErrNone);
    EXPECT_EQ(state, c.after);
    EXPECT_EQ(vi->reservations, c.after == 2 ? 1 : 0);
  }
  // A reservation does not outlive its reference.
  const int32 running = kVIRefReservedForRunning;
  ASSERT_EQ(VIRefSetAttrChecked(keep_, kVIPropReservation, &running), kErrNone);
  ASSERT_EQ(CloseVIRef(keep_), kErrNone);
  EXPECT_EQ(vi->reservations, 0);
  // The closed reference's id is refused, and so is the application's own reference, which names
  // no VI.
  EXPECT_EQ(VIRefSetAttrChecked(keep_, kVIPropReservation, &running), kErrBadVIRef);
  EXPECT_EQ(VIRefSetAttrChecked(ThisAppRefId(), kVIPropName, &running), kErrBadVIRef);
}

TEST_F(CallInstrumentTest, ABrokenVIIsNotReservedAndTheCallSaysSo) {
  VI *vi = Keep();
  ASSERT_NE(vi, nullptr);
  const uInt32 flags = vi->viFlags;
  // The VI in the file is sound; only the copy in memory is marked as broken. The flags are saved
  // first and restored at the end.
  vi->viFlags |= kVICompileBad;
  double y = 0;
  const CallInstrParam out[] = {{kCallInstrumentY, kDBLTD, &y}};
  EXPECT_EQ(CallInstrumentRef(keep_, 0, 1, out, 1), kErrVIBroken);
  int32 state = -1;
  EXPECT_EQ(VIRefGetAttrChecked(keep_, kVIPropReservation, &state), kErrNone);
  // The failed call must not leave the reference half reserved.
  EXPECT_EQ(state, kVIRefIdle);
  EXPECT_EQ(Runs(vi), 0);
  vi->viFlags = flags;
}

TEST_F(CallInstrumentTest, ThePanelFlagMarksTheWindowKindForTheCallOnly) {
  VI *vi = Keep();
  ASSERT_NE(vi, nullptr);
  // The VI file has no panel: the flag cannot be honoured.
  const int16 kind = vi->windowKind;
  // Bit 0 has to be clear at the start, or a flag left set after a call could not be told from the
  // original value.
  ASSERT_EQ(kind & 1, 0);
  double x = 1, y = 0;
  int32 n = 4;
  const CallInstrParam params[] = {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}};
  EXPECT_NE(CallInstrumentParams(path_, 1, 2, 1, params), kErrNone);
  EXPECT_EQ(vi->windowKind, kind);
  EXPECT_EQ(Runs(vi), 0);

  // With a panel in memory the call runs, and the word is put back after
  // a run and after a failed call alike.
  vi->fpHeap = paneltest::NewPanelHeap();
  ASSERT_NE(vi->fpHeap, nullptr);
  EXPECT_EQ(CallInstrumentParams(path_, 1, 2, 1, params), kErrNone);
  // 1 * 4 = 4, which shows that the call really ran and did not just return without an error.
  EXPECT_EQ(y, 4);
  EXPECT_EQ(vi->windowKind, kind);
  const uInt8 none[] = "\4none";
  const CallInstrParam bad[] = {{none, kDBLTD, &x}};
  // Fails on the parameter's name with the panel flag given, the path on which a missed restore
  // would be easiest to overlook.
  EXPECT_EQ(CallInstrumentParams(path_, 1, 1, 0, bad), kErrArg);
  EXPECT_EQ(vi->windowKind, kind);
}

TEST_F(CallInstrumentTest, ACallOutsideTheUserInterfaceSystemRunsWithoutItsBracket) {
  VI *vi = Keep();
  ASSERT_NE(vi, nullptr);
  const int32 running = kVIRefReservedForRunning;
  // The reservation is held over all the calls below, so each of them finds the reference already
  // reserved.
  ASSERT_EQ(VIRefSetAttrChecked(keep_, kVIPropReservation, &running), kErrNone);
  double x = 1.5, y = 0;
  int32 n = 2;
  const CallInstrParam params[] = {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}};
  // The proxy caller is made on the main thread, as references' are.
  ASSERT_EQ(CallInstrumentRef(keep_, 2, 1, params, 1), kErrNone);
  ASSERT_EQ(y, 3);
  // An ASSERT inside a lambda leaves only the lambda, so the test itself would go on after a
  // failure here.
  const std::string quiet = CaptureDebugOutput([&] { ASSERT_EQ(CallInstrumentRef(keep_, 2, 1, params, 1), kErrNone); });
  EXPECT_EQ(quiet.find("UI thread"), std::string::npos) << "the main thread runs the user-interface system";

  x = 4;
  // Starts as a value other than kErrNone, so a call that never stored its result fails the check.
  MgErr err = -1;
  const std::string output = CaptureDebugOutput([&] {
    std::thread other([&] {
      // The result is only stored here and is checked on the main thread, after the join has made
      // it visible there.
      err = CallInstrumentRef(keep_, 2, 1, params, 1);
      MaybeReleaseExtraEC(1);
    });
    // Joined inside the capture, so that all the thread prints falls within the captured text.
    other.join();
  });
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(y, 8);
  EXPECT_NE(output.find("I'd really expect us to be in the UI thread right now."), std::string::npos) << output;
  // The calls from both threads must leave the nesting depth where it began.
  EXPECT_EQ(CallInstrNestingDepth(), 0);
}

// Runs the same Scale.vi with the status log switched on. The log goes to the test's own folder,
// so its lines come from this test alone.
class CallInstrumentLogTest : public CallInstrumentTest {
 protected:
  std::string Configuration() override {
    // The path is kept in log_ because the configuration names it here and the test opens the same
    // file later. folder_ must be set by the time this is called.
    log_ = folder_ + "/status.txt";
    return "token139=1\nnumStatusItemsToLog=1\nstatusLogPath=\"" + log_ + "\"\n";
  }
  std::string log_;
};

TEST_F(CallInstrumentLogTest, EachRunThroughTheServerIsLogged) {
  StatusLogNewRun();
  double x = 1, y = 0;
  int32 n = 1;
  const CallInstrParam params[] = {{kCallInstrumentX, kDBLTD, &x}, {kCallInstrumentN, kI32TD, &n}, {kCallInstrumentY, kDBLTD, &y}};
  ASSERT_EQ(CallInstrumentParams(path_, 0, 2, 1, params), kErrNone);
  ASSERT_EQ(CallInstrumentParams(path_, 0, 2, 1, params), kErrNone);
  const uInt8 none[] = "\4none";
  const CallInstrParam bad[] = {{none, kDBLTD, &x}};
  // The third call fails on its parameter name, so the log should still hold two lines, not three.
  ASSERT_EQ(CallInstrumentParams(path_, 0, 1, 0, bad), kErrArg);
  // Opened as binary so that the carriage returns the search looks for are kept as written.
  std::ifstream in(log_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const std::string running = "Running: Scale.vi\r\n";
  const size_t first = all.find(running);
  ASSERT_NE(first, std::string::npos) << all;
  EXPECT_NE(all.find(running, first + 1), std::string::npos) << "one line per run: " << all;
  // Each search starts one past the previous match. Were there only one line, the inner search
  // would give npos, npos + 1 wraps to 0, and the first line would be found again, failing this
  // check too.
  EXPECT_EQ(all.find(running, all.find(running, first + 1) + 1), std::string::npos)
      << "a call that stops before the run logs none: " << all;
}

}  // namespace
