// A close of the reference that a call runs through, made while the VI
// runs: by the VI's own code, or by another thread while the run waits in
// a hook of the test's. The call holds the reference, so the close only
// marks it; the reference and its proxy caller go once, when the call
// ends, and on the main thread.
#include <atomic>
#include <functional>
#include <thread>

#include "tests/exec/subvi/vi_ref_askers.h"
#include "tests/server/call_instrument_fixture.h"
#include "zr/call_instrument.h"
#include "zr/exec.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_refs.h"

namespace {
using namespace calltest;

const uInt8 kX[] = "\1x";
const uInt8 kN[] = "\1n";
const uInt8 kY[] = "\1y";

Bytes Le32(uInt32 word) {
  return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

// Scale.vi's work, then CloseVIRef (through the routine table, as
// compiled code calls it) of the id kept in the VI's data space; the
// answer is kept in its place.
Bytes CloserVI(const std::string &name) {
  return VIWithCode(name, ScaleConnectors(), DiagramCodeWith([](vifix::CodeBuilder &code) {
                      code.Emit(kScaleBody)
                          .Emit({0x50, 0x51})  // push eax; push ecx
                          .Emit({0xFF, 0xB5})  // push dword [ebp + kKept]: the id
                          .Emit(Le32(kKept))
                          .Emit({0xE8})  // call CloseVIRef
                          .Routine(kSlotCloseVIRef)
                          .Emit({0x83, 0xC4, 0x04})  // add esp, 4
                          .Emit({0x89, 0x85})        // mov [ebp + kKept], eax: its answer
                          .Emit(Le32(kKept))
                          .Emit({0x59, 0x58});  // pop ecx; pop eax
                    }));
}

// The test's hook, called by HookedVI's diagram on the thread that runs it.
std::function<void()> gHook;
__attribute__((force_align_arg_pointer)) void RunHook() {
  if (gHook) gHook();
}

// Scale.vi's work, then a call of RunHook.
Bytes HookedVI(const std::string &name) {
  return VIWithCode(name, ScaleConnectors(), DiagramCodeWith([](vifix::CodeBuilder &code) {
                      code.Emit(kScaleBody)
                          .Emit({0x50, 0x51})  // push eax; push ecx
                          .Emit({0xB8})        // mov eax, RunHook
                          .Emit(Le32(uInt32(reinterpret_cast<uintptr_t>(&RunHook))))
                          .Emit({0xFF, 0xD0})   // call eax
                          .Emit({0x59, 0x58});  // pop ecx; pop eax
                    }));
}

// Bounded: false only on a deadlock.
bool AwaitFlag(const std::atomic<bool> &flag) {
  for (int64_t i = 0; i < vireftest::kSpinBound && !flag.load(); ++i) std::this_thread::yield();
  return flag.load();
}

class CallCloseTest : public CallTest {
 protected:
  void TearDown() override {
    gHook = nullptr;
    CallTest::TearDown();
  }
  // Loads the VI and keeps it in memory through a reference of the test's.
  VI *Load(const std::string &file, const Bytes &bytes) {
    Path path = WriteVI(file, bytes);
    keep_ = OpenRef(path);
    FDestroyPath(&path);
    return VIOf(keep_);
  }
  // A fresh reference on the kept VI, with its proxy caller made.
  uInt32 CallRef(VI *vi) {
    uInt32 ref = 0;
    EXPECT_EQ(AppOpenVIRefByName(ThisAppRefId(), VIName(vi), 0, 0, 0, &ref, nullptr, 0), kErrNone);
    void *record = nullptr;
    EXPECT_EQ(VIRefGetVIParamTable(ref, &record), kErrNone);
    return ref;
  }

  uInt32 keep_ = 0;
};

TEST_F(CallCloseTest, AVIThatClosesItsOwnCallsReferenceClosesItWhenTheCallEnds) {
  VI *vi = Load("Closer.vi", CloserVI("Closer.vi"));
  ASSERT_NE(vi, nullptr);
  SettlingRounds rounds;
  while (rounds.Next()) {
    SCOPED_TRACE(rounds.Round());
    (void)vireftest::ServeMainLoop();
    rounds.Measure();
    const uInt32 ref = CallRef(vi);
    ASSERT_NE(ref, 0u);
    DSField<uInt32>(*vi->dataSpace, kKept) = ref;
    double x = 1.5, y = 0;
    int32 n = 4;
    const CallInstrParam params[] = {{kX, kDBLTD, &x}, {kN, kI32TD, &n}, {kY, kDBLTD, &y}};
    // Closed at once, the proxy caller would go while it runs.
    EXPECT_EQ(CallInstrumentRef(ref, 2, 1, params, 1), kErrNone);
    EXPECT_EQ(DSField<int32>(*vi->dataSpace, kKept), kErrNone) << "the VI's close was taken";
    EXPECT_EQ(y, 6) << "the output is read from the proxy caller after the run";
    EXPECT_EQ(ResolveVIRef(ref), nullptr) << "closed when the call let go of it";
    EXPECT_EQ(CloseVIRef(ref), kErrBadVIRef) << "closed once";
    EXPECT_EQ(vi->proxyCallers.Count(), 0) << "its proxy caller went with it";
    EXPECT_EQ(vi->reservations, 0) << "the call's reservation went with it";
    EXPECT_EQ(Runs(vi), rounds.Round() + 1);
    (void)vireftest::ServeMainLoop();
    rounds.Measured();
  }
  EXPECT_EQ(rounds.BytesLeft(), 0) << "the reference and its proxy caller are freed";
}

TEST_F(CallCloseTest, AnotherThreadsCloseDuringTheRunWaitsForTheCallToEnd) {
  VI *vi = Load("Hooked.vi", HookedVI("Hooked.vi"));
  ASSERT_NE(vi, nullptr);
  const struct {
    const char *what;
    bool callOnMainThread;  // else the close comes from the main thread
  } cases[] = {{"the call on the main thread, the close from another thread while the hook waits", true},
               {"the call on another thread, the close from the main thread while the hook waits", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SettlingRounds rounds;
    while (rounds.Next()) {
      SCOPED_TRACE(rounds.Round());
      double x = 2.5, y = 0;
      int32 n = 2;
      const CallInstrParam params[] = {{kX, kDBLTD, &x}, {kN, kI32TD, &n}, {kY, kDBLTD, &y}};
      std::atomic<uInt32> ref{0};
      std::atomic<bool> ready{false}, go{false}, running{false}, released{false};
      MgErr called = -1, closed = -1;
      bool markedOnly = false;
      // The hook holds the run until the close is made.
      gHook = [&] {
        running.store(true);
        (void)AwaitFlag(released);
      };
      // The close, and what it leaves while the call runs.
      auto closeDuringRun = [&] {
        if (!AwaitFlag(running)) return;
        closed = CloseVIRef(ref.load());
        const ZRVIRef *record = ResolveVIRef(ref.load());
        markedOnly = record && (record->flags & kVIRefClosing) && vi->proxyCallers.Count() == 1;
        released.store(true);
      };
      // The other thread meets the engine before the measure, then waits.
      vireftest::Askers other;
      ASSERT_TRUE(other.Start([&] {
        if (c.callOnMainThread)
          (void)CloseVIRef(0);
        else
          (void)GetOrMakeECtx();
        ready.store(true);
        if (!AwaitFlag(go)) return;
        if (c.callOnMainThread) {
          closeDuringRun();
        } else {
          called = CallInstrumentRef(ref.load(), 2, 1, params, 1);
        }
      }));
      ASSERT_TRUE(AwaitFlag(ready));
      (void)vireftest::ServeMainLoop();
      rounds.Measure();
      ref.store(CallRef(vi));
      ASSERT_NE(ref.load(), 0u);
      go.store(true);
      if (c.callOnMainThread) {
        called = CallInstrumentRef(ref.load(), 2, 1, params, 1);
        EXPECT_EQ(ResolveVIRef(ref.load()), nullptr) << "closed on the main thread when the call let go of it";
        ASSERT_TRUE(other.Await());
        (void)vireftest::ServeMainLoop();  // the VI's purge the close posts
      } else {
        closeDuringRun();
        ASSERT_TRUE(other.Await());
        EXPECT_EQ(vi->proxyCallers.Count(), 1) << "nothing is disposed on the calling thread";
        ASSERT_NE(ResolveVIRef(ref.load()), nullptr) << "the close is the main thread's";
        EXPECT_GE(vireftest::ServeMainLoop(), 1);
        EXPECT_EQ(ResolveVIRef(ref.load()), nullptr);
      }
      gHook = nullptr;
      EXPECT_EQ(closed, kErrNone);
      EXPECT_TRUE(markedOnly) << "the close only marked the reference while the call ran";
      EXPECT_EQ(called, kErrNone);
      EXPECT_EQ(y, 5);
      EXPECT_EQ(CloseVIRef(ref.load()), kErrBadVIRef) << "closed once";
      EXPECT_EQ(vi->proxyCallers.Count(), 0);
      EXPECT_EQ(vi->reservations, 0);
      rounds.Measured();
    }
    EXPECT_EQ(rounds.BytesLeft(), 0) << "the reference and its proxy caller are freed";
  }
}

}  // namespace
