// The guard around calls into outside libraries (routine slot 703), with
// wrappers of a library built for these tests: faults of the outside code
// caught as "extFuncCatching" says, the floating-point state the outside
// code gets and the engine's afterwards, the element's stage byte and the
// context's outside-code word during and after the call, a clean-up
// procedure registered during the call, and an element switched out
// while outside.
#include <cstring>
#include <string>
#include <vector>

#include "platform/process/debugger.h"
#include "platform/threads/fault_guard.h"
#include "tests/exec/exec_fixture.h"
#include "ui/ui_internal.h"
#include "zr/clump_cleanup.h"
#include "zr/ext_func.h"
#include "zr/extcode.h"
#include "zr/fpu.h"
#include "zr/run_time_routine_table.h"
#include "zr/subvi.h"
#include "zr/ui_loop.h"

namespace {
constexpr int32 kData = 336;  // the test's data, after the data space header

ExtFuncWrapper Wrapper(const char *name) {
  static ExtLibModule module = nullptr;
  if (!module) {
    const std::string path = std::string(ZR_TEST_LIB_DIR) + "/libext_func_test_lib.so";
    EXPECT_EQ(LoadExternalLib(path.c_str(), &module, nullptr), kErrNone) << path;
  }
  void *address = nullptr;
  EXPECT_EQ(LoadExternalFunc(name, &module, &address), kErrNone) << name;
  return reinterpret_cast<ExtFuncWrapper>(address);
}

// The routine as compiled code reaches it.
MgErr GuardedCall(ExtFuncWrapper wrapper, UPtr ds, QE *element) {
  auto *routine = reinterpret_cast<MgErr (*)(ExtFuncWrapper, UPtr, int32)>(
      RunTimeRoutineTable()[kSlotExtFuncGuardedCall]);
  return routine(wrapper, ds, int32(reinterpret_cast<UPtr>(element) - ds));
}

uInt16 ControlWord() {
  uInt16 word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

// What a procedure called back from outside code saw, and what it does.
struct CallBackScene {
  ExecCtx *ctx = nullptr;
  QE *element = nullptr;
  QE *other = nullptr;
  uInt8 stageSeen = 0;
  QE *outsideWordSeen = nullptr;
  int32 wakeModeSeen = -1;
  MgErr innerResult = -1;
};
CallBackScene gScene;

void RecordState(UPtr) {
  gScene.stageSeen = gScene.element->stage;
  gScene.outsideWordSeen = gScene.ctx->inOutsideCode;
  gScene.wakeModeSeen = WCurrentWakeMode();
  (void)WSetWakeMode(gScene.wakeModeSeen);
}
void SwitchToOther(UPtr ds) {
  RecordState(ds);
  gScene.ctx->current = gScene.other;
}
int32 NoCleanup(UPtr) { return 0; }
void RegisterCleanups(UPtr) {
  EXPECT_EQ(SetCleanupProcForQE(gScene.element, NoCleanup, nullptr), kErrNone);
  EXPECT_EQ(SetCleanupProcForQE(gScene.other, NoCleanup, nullptr), kErrNone);
}
// A nested guarded call for the other element, whose outside code faults.
void NestedFault(UPtr ds) {
  gScene.ctx->current = gScene.other;
  gScene.innerResult = GuardedCall(Wrapper("WrapNullWrite"), ds, gScene.other);
  RecordState(ds);
  gScene.ctx->current = gScene.element;
}

class ExtFuncGuardTest : public ExecTest {
 protected:
  void Begin(const std::string &catching) {
    Start("extFuncCatching=" + catching + "\ntoken139=1\n");
    ctx.tag = kTagECTX;
    ctx.system = ESysLookup(1, 1);
    ctx.preq = ESysPrEQ(ctx.system);
    ASSERT_EQ(InitVIEntryRec(DSEntryRecord(ds.bytes), false, false), kErrNone);
    element = ds.Element(0);
    other = ds.Element(1);
    element->runningCtx = other->runningCtx = &ctx;
    element->stage = 7;
    ctx.current = element;
    ctx.inOutsideCode = &marker;
    gScene = {&ctx, element, other};
  }
  void TearDown() override {
    ReleaseDSClumpRecords(ds.bytes);
    DisposeVIEntryRec(DSEntryRecord(ds.bytes));
    ExecTest::TearDown();
  }
  void StoreCallBack(void (*procedure)(UPtr)) { std::memcpy(ds.bytes + kData, &procedure, sizeof procedure); }
  // The element's state is back as it was before the call.
  void ExpectRestored() {
    EXPECT_EQ(element->stage, 7) << "stage byte restored";
    EXPECT_EQ(ctx.inOutsideCode, &marker) << "outside-code word restored";
    EXPECT_EQ(ControlWord(), kFPUControlWord);
  }

  TestDataSpace ds{1, 2};
  ExecCtx ctx = {};
  QE marker = {};  // an outer call's element in the outside-code word
  QE *element = nullptr;
  QE *other = nullptr;
};

TEST_F(ExtFuncGuardTest, FaultsOfOutsideCodeAnswer1097WhenCaught) {
  const struct {
    const char *wrapper;
    const char *catching;
  } cases[] = {
      {"WrapNullWrite", "1"},           {"WrapNullWrite", "2"},          {"WrapIllegalInstruction", "1"},
      {"WrapIntegerDivideByZero", "1"}, {"WrapIntegerDivideByZero", "-5"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.wrapper) + " with extFuncCatching " + c.catching);
    if (&c != cases) {  // a fresh start for each case
      TearDown();
      SetUp();
    }
    Begin(c.catching);
    EXPECT_EQ(GuardedCall(Wrapper(c.wrapper), ds.bytes, element), kErrExternalException);
    ExpectRestored();
    EXPECT_EQ(ctx.current, element);
    EXPECT_TRUE(TakeAll(ctx.preq).empty()) << "the element was not switched out";
  }
}

TEST_F(ExtFuncGuardTest, AFaultWithCatchingOffEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Begin("0");
  ExtFuncWrapper nullWrite = Wrapper("WrapNullWrite");
  EXPECT_DEATH(
      {
        platform::PassFaultsToDefaultAction();
        (void)GuardedCall(nullWrite, ds.bytes, element);
      },
      "");
}

// The setting is read at start-up: a configuration changed afterwards
// does not reach the guard (catching stays off, so the fault still ends
// the process).
// Under a debugger, setting 1 leaves a fault to the debugger (here: the
// default action, which ends the process); any setting other than 0 and 1
// catches it all the same.
class ExtFuncGuardDebuggedTest : public ExtFuncGuardTest {
 protected:
  void SetUp() override {
    ExtFuncGuardTest::SetUp();
    platform::SetDebuggerAttachedOverride(1);
  }
  void TearDown() override {
    platform::SetDebuggerAttachedOverride(-1);
    ExtFuncGuardTest::TearDown();
  }
};

TEST_F(ExtFuncGuardDebuggedTest, Setting1LeavesTheFaultToTheDebugger) {
  GTEST_FLAG_SET(death_test_style, "fast");
  ASSERT_TRUE(platform::DebuggerAttached());
  Begin("1");
  ExtFuncWrapper nullWrite = Wrapper("WrapNullWrite");
  EXPECT_DEATH(
      {
        platform::PassFaultsToDefaultAction();
        (void)GuardedCall(nullWrite, ds.bytes, element);
      },
      "");
}

TEST_F(ExtFuncGuardDebuggedTest, OtherSettingsCatchEvenUnderADebugger) {
  for (const char *catching : {"2", "-5"}) {
    SCOPED_TRACE(std::string("extFuncCatching ") + catching);
    if (std::string(catching) != "2") {
      TearDown();
      SetUp();
    }
    Begin(catching);
    EXPECT_EQ(GuardedCall(Wrapper("WrapNullWrite"), ds.bytes, element), kErrExternalException);
    ExpectRestored();
  }
}

// The stand-in is cleared: with no debugger, setting 1 catches again.
TEST_F(ExtFuncGuardDebuggedTest, WithTheDebuggerGoneSetting1CatchesAgain) {
  platform::SetDebuggerAttachedOverride(0);
  EXPECT_FALSE(platform::DebuggerAttached());
  Begin("1");
  EXPECT_EQ(GuardedCall(Wrapper("WrapNullWrite"), ds.bytes, element), kErrExternalException);
  ExpectRestored();
}

TEST_F(ExtFuncGuardTest, TheSettingIsTheOneReadAtStartUp) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Begin("0");
  UseConfig("extFuncCatching=2\n");
  ExtFuncWrapper nullWrite = Wrapper("WrapNullWrite");
  EXPECT_DEATH(
      {
        platform::PassFaultsToDefaultAction();
        (void)GuardedCall(nullWrite, ds.bytes, element);
      },
      "");
}

TEST_F(ExtFuncGuardTest, OutsideCodeRunsMaskedAndTheEngineGetsItsControlWordBack) {
  Begin("1");
  ExtFuncWrapper divide = Wrapper("WrapX87DivideByZero");
  // Zero divide unmasked, rounding up, 64-bit precision, denormal unmasked:
  // the guard masks the five exceptions and rounds to nearest, leaving
  // precision and the denormal mask.
  const uInt16 unmasked = 0x0B60;
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(unmasked));
  const MgErr result = GuardedCall(divide, ds.bytes, element);
  EXPECT_EQ(result, kErrNone) << "the division raised no exception";
  uInt16 during, status;
  std::memcpy(&during, ds.bytes + kData + 12, 2);
  std::memcpy(&status, ds.bytes + kData + 14, 2);
  EXPECT_EQ(during, 0x037D);
  EXPECT_TRUE(status & kFPStatZeroDivide) << "the zero divide was flagged, not raised";
  const ExtReal infinity = *reinterpret_cast<const ExtReal *>(ds.bytes + kData);
  EXPECT_EQ(ExtSignExponent(infinity), 0x7FFF);
  EXPECT_EQ(ExtSignificand(infinity), kExtIntegerBit);
  ExpectRestored();
}

TEST_F(ExtFuncGuardTest, TheElementIsMarkedAsOutsideDuringTheCall) {
  Begin("1");
  StoreCallBack(RecordState);
  EXPECT_EQ(GuardedCall(Wrapper("WrapCallBack"), ds.bytes, element), kErrNone);
  EXPECT_EQ(gScene.stageSeen, 255);
  EXPECT_EQ(gScene.outsideWordSeen, element);
  ExpectRestored();
  EXPECT_TRUE(TakeAll(ctx.preq).empty());
}

TEST_F(ExtFuncGuardTest, AnElementSwitchedOutWhileOutsideIsRequeued) {
  Begin("1");
  StoreCallBack(SwitchToOther);
  EXPECT_EQ(GuardedCall(Wrapper("WrapCallBack"), ds.bytes, element), kErrElementRequeued);
  EXPECT_EQ(ctx.current, other) << "the element that took the thread stays current";
  EXPECT_EQ(TakeAll(ctx.preq), std::vector<QE *>{element});
  ExpectRestored();
}

TEST_F(ExtFuncGuardTest, ACleanupProcedureRegisteredForTheCallingElementEndsWithTheCall) {
  Begin("1");
  StoreCallBack(RegisterCleanups);
  EXPECT_EQ(GuardedCall(Wrapper("WrapCallBack"), ds.bytes, element), kErrNone);
  CleanupProcPtr procedure = nullptr;
  UPtr argument = nullptr;
  EXPECT_FALSE(CleanupProcOfQE(element, &procedure, &argument));
  EXPECT_TRUE(CleanupProcOfQE(other, &procedure, &argument)) << "another element's procedure stays";
  ExpectRestored();
}

TEST_F(ExtFuncGuardTest, AFaultInANestedCallEndsOnlyThatCall) {
  Begin("2");
  StoreCallBack(NestedFault);
  other->stage = 3;
  EXPECT_EQ(GuardedCall(Wrapper("WrapCallBack"), ds.bytes, element), kErrNone);
  EXPECT_EQ(gScene.innerResult, kErrExternalException);
  EXPECT_EQ(gScene.outsideWordSeen, element) << "the inner call gave the outer element back";
  EXPECT_EQ(gScene.stageSeen, 255);
  EXPECT_EQ(other->stage, 3);
  EXPECT_TRUE(TakeAll(ctx.preq).empty());
  ExpectRestored();
}
// Outside code called from the user-interface system runs with the main
// loop waking by posted messages; the loop's own mode comes back after.
TEST_F(ExtFuncGuardTest, TheUserInterfaceSystemWakesByPostedMessagesDuringTheCall) {
  const struct {
    bool uiSystem;
    int32 modeDuringCall;
  } cases[] = {{true, kWakeModePostedMessage}, {false, kWakeModeQuick}};
  Begin("1");
  const int32 standardSystem = ctx.system;
  for (const auto &c : cases) {
    ctx.system = c.uiSystem ? 0 : standardSystem;
    WSetWakeMode(kWakeModeQuick);
    StoreCallBack(RecordState);
    EXPECT_EQ(GuardedCall(Wrapper("WrapCallBack"), ds.bytes, element), kErrNone);
    EXPECT_EQ(gScene.wakeModeSeen, c.modeDuringCall) << "ui system " << c.uiSystem;
    EXPECT_EQ(WCurrentWakeMode(), kWakeModeQuick) << "ui system " << c.uiSystem;
  }
  ctx.system = standardSystem;
  ExpectRestored();
}
}  // namespace
