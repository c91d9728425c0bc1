// The fast subVI entry (routine 455) as compiled code calls it: a clump
// written with the code-block builder, activated as a VI's code is, enters
// the callee through slot 455 and, when the call returns to it, stores the
// answer and ends with a mark of its own. Every case is run twice, once
// through the slot and once with VIEntrance called directly on a twin set
// of records, and the two outcomes must agree; a call that has to wait must
// not come back to the clump at all (the clump's caller gets 0).
#include <cstring>
#include <string>

#include "fixtures/code_block_builder.h"
#include "tests/exec/exec_fixture.h"
#include "tests/exec/subvi/subvi_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/compiled_code.h"
#include "zr/run_time_routine_table.h"
#include "zr/subvi.h"

namespace {
// Words of the caller's data space after its header: the callee's entry
// record, and the answer the clump stores when the call comes back.
constexpr uInt32 kRecordAt = ZR_DS_HEADER_SIZE;
constexpr uInt32 kAnswerAt = ZR_DS_HEADER_SIZE + 4;
constexpr uInt32 kNotStored = 0xDEADBEEF;
// What the clump answers when the call came back to it.
constexpr uInt32 kCameBack = 0x600D;

Bytes Disp32(uInt32 v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// The caller's clump: enters the callee as the first use of its stack
// (padding word, record, element), stores the answer, returns kCameBack.
vifix::CodeBuilder FastEntryClump() {
  vifix::CodeBuilder code;
  code.Label("init").Emit({0x31, 0xC0, 0xC3});  // xor eax, eax; ret
  code.Label("clump")
      .Emit({0x83, 0xEC, 0x04})                  // sub esp, 4
      .Emit({0xFF, 0xB5}).Emit(Disp32(kRecordAt))  // push dword [ebp + kRecordAt]
      .Emit({0x50})                              // push eax: the caller element
      .Emit({0xE8}).Routine(kSlotSubVIFastEntry)  // call routine 455
      .Emit({0x83, 0xC4, 0x0C})                  // add esp, 12
      .Emit({0x89, 0x85}).Emit(Disp32(kAnswerAt))  // mov [ebp + kAnswerAt], eax
      .Emit({0xB8}).Emit(Disp32(kCameBack))      // mov eax, kCameBack
      .Emit({0xC3});
  return code.Initialiser("init");
}

enum class SubviFastEntryPath { kDirect, kCompiled };

// One case's records: the caller's context X of the normal system, a
// callee, the caller, and perhaps a first caller that holds the callee.
struct CallCase {
  const char *what;
  uInt8 calleeSystem = kDSSameAsCaller;
  bool calleeOfOtherSystem = false;  // with calleeSystem != 0xFF: its index is the other system's
  uInt8 calleePriority = 1;
  bool paramsNull = false;
  uInt32 flags = 0;
  uInt32 presetVI = 0;
  bool busy = false;
  bool resetting = false;
  bool badTag = false;
  bool runsHere = false;  // what both paths must answer: 1 (here) or 0 (the caller gives up)
};

// What a call left, in terms that do not depend on the records' addresses.
struct Outcome {
  bool cameBack = false;
  uInt32 answer = 0;
  bool currentIsEntry = false, entryOnX = false, calleeQueueIsX = false, callerHolds = false, homeIsX = false;
  uInt8 busy = 0, callerFlags = 0, attention = 0;
  int32 runCount = 0, waiting = 0;
  uInt32 viWord = 0;
  size_t queuedHere = 0, queuedOther = 0;
  bool operator==(const Outcome &) const = default;
};

std::string Describe(const Outcome &o) {
  return "came back " + std::to_string(o.cameBack) + ", answer " + std::to_string(o.answer) + ", current entry " +
         std::to_string(o.currentIsEntry) + ", entry on X " + std::to_string(o.entryOnX) + ", callee queue X " +
         std::to_string(o.calleeQueueIsX) + ", caller holds " + std::to_string(o.callerHolds) + ", home X " +
         std::to_string(o.homeIsX) + ", busy " + std::to_string(o.busy) + ", flags " + std::to_string(o.callerFlags) +
         ", attention " + std::to_string(o.attention) + ", runs " + std::to_string(o.runCount) + ", waiting " +
         std::to_string(o.waiting) + ", VI " + std::to_string(o.viWord) + ", queued " + std::to_string(o.queuedHere) +
         "/" + std::to_string(o.queuedOther);
}

class SubVIFastEntryTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    normal = ESysLookup(1, 1);
    other = ESysLookup(1, 2);
    ASSERT_NE(ESysPrEQ(normal), ESysPrEQ(other));
    const Bytes block = FastEntryClump().Build();
    ASSERT_EQ(NewVICode(block.data(), block.size(), &code), kErrNone);
    clumpOffset = FastEntryClump().LabelOffset("clump");
  }
  void TearDown() override {
    DisposeVICode(code);
    ExecTest::TearDown();
  }

  // Runs the case on fresh records by one path and reports what it left;
  // the callee is released and the queues emptied afterwards.
  Outcome Run(const CallCase &s, SubviFastEntryPath path) {
    const int32 calleeIndex = s.calleeOfOtherSystem ? other : normal;
    Callee callee(s.calleeSystem, s.calleeSystem == kDSSameAsCaller ? 0 : calleeIndex);
    DSField<uInt8>(callee.ds.bytes, ZR_DS_PRIORITY) = s.calleePriority;
    FakeCtx x(normal), holderCtx(normal);
    Caller holder(1, &holderCtx.ctx), a(1, &x.ctx);
    if (s.paramsNull) a.qe->params = nullptr;
    a.params[ZR_PTAB_FLAGS / 4] = s.flags;
    a.params[ZR_PTAB_VI / 4] = s.presetVI;
    if (s.busy) {
      EXPECT_EQ(VIEntrance(holder.qe, callee.record), 1);
    }
    if (s.resetting) a.qe->kind = kQEKindResetting;
    if (s.badTag) callee.record->tag = 0;

    Outcome o;
    if (path == SubviFastEntryPath::kDirect) {
      o.answer = uInt32(VIEntrance(a.qe, callee.record));
      o.cameBack = true;
    } else {
      VI vi;
      DSField<VI *>(a.ds.bytes, ZR_DS_VI) = &vi;
      DSField<VIEntryRec *>(a.ds.bytes, kRecordAt) = callee.record;
      DSField<uInt32>(a.ds.bytes, kAnswerAt) = kNotStored;
      CodeActivate(code, a.ds.bytes);
      EXPECT_EQ(vi.viFlags, 0u) << "the block is activated";
      const uintptr_t clumpAnswer = zr_call_clump(code->address + clumpOffset, a.qe, a.ds.bytes, &x.ctx, 0);
      o.cameBack = clumpAnswer == kCameBack;
      o.answer = DSField<uInt32>(a.ds.bytes, kAnswerAt);
      if (!o.cameBack) {
        EXPECT_EQ(clumpAnswer, 0u) << "a caller that gives up its thread answers 0 to the clump's caller";
        EXPECT_EQ(o.answer, kNotStored) << "nothing after the call site ran";
        o.answer = 0;
      }
    }
    if (s.badTag) callee.record->tag = kTagVENT;
    o.currentIsEntry = x.ctx.current == callee.Entry();
    o.entryOnX = callee.Entry()->runningCtx == &x.ctx;
    o.calleeQueueIsX = callee.record->calleeQueue == x.ctx.preq;
    o.callerHolds = callee.record->caller == a.qe;
    o.homeIsX = a.qe->homeCtx == &x.ctx;
    o.busy = callee.Byte(ZR_DS_BUSY);
    o.callerFlags = callee.Byte(ZR_DS_CALLER_FLAGS);
    o.attention = callee.Byte(ZR_DS_ATTENTION);
    o.runCount = callee.RunCount();
    o.waiting = static_cast<ExecQ *>(callee.record->waitList)->count;
    o.viWord = a.params[ZR_PTAB_VI / 4];
    o.queuedHere = TakeAll(ESysPrEQ(normal)).size();
    o.queuedOther = TakeAll(ESysPrEQ(other)).size() + TakeAll(ESysPrEQ(ESysLookup(3, 1))).size();

    // Release the callee for whoever holds it.
    if (callee.record->caller) {
      callee.Entry()->runningCtx = &x.ctx;
      (void)VIExit(callee.record);
      if (callee.record->caller) (void)VIExit(callee.record);
    }
    (void)TakeAll(ESysPrEQ(normal));
    (void)TakeAll(ESysPrEQ(other));
    return o;
  }

  int32 normal = 0, other = 0;
  VICode *code = nullptr;
  uInt32 clumpOffset = 0;
};

TEST_F(SubVIFastEntryTest, TheSlotHoldsTheFastEntry) {
  EXPECT_EQ(RunTimeRoutineTable()[kSlotSubVIFastEntry], reinterpret_cast<void *>(zr_subvi_fast_entry));
  EXPECT_TRUE(RunTimeRoutineBuilt(kSlotSubVIFastEntry));
}

// Each case through the slot leaves what VIEntrance leaves; the callee
// runs here (the call comes back with 1) or the caller gives up its thread
// (the clump's caller gets 0 and the call site is never returned to).
TEST_F(SubVIFastEntryTest, EveryCaseEndsAsVIEntranceEndsIt) {
  const CallCase cases[] = {
      {.what = "free, same as caller, flags with a high-half option, VI filled in",
       .flags = 0x00810000,
       .runsHere = true},
      {.what = "free, no parameter table", .paramsNull = true, .runsHere = true},
      {.what = "free, the caller VI already given", .flags = 0x5, .presetVI = 0x777, .runsHere = true},
      {.what = "free, callee of the caller's system by index", .calleeSystem = 2, .runsHere = true},
      {.what = "free, callee of another system", .calleeSystem = 2, .calleeOfOtherSystem = true},
      {.what = "free, callee of higher priority than the caller", .calleePriority = 3},
      {.what = "busy: the caller waits", .busy = true},
      {.what = "the caller is being reset", .resetting = true},
      {.what = "a record with a bad tag", .badTag = true},
  };
  for (const CallCase &s : cases) {
    SCOPED_TRACE(s.what);
    const Outcome direct = Run(s, SubviFastEntryPath::kDirect);
    Outcome compiled;
    const std::string output = CaptureDebugOutput([&] { compiled = Run(s, SubviFastEntryPath::kCompiled); });
    EXPECT_EQ(direct.answer, s.runsHere ? 1u : 0u);
    EXPECT_EQ(compiled.cameBack, s.runsHere);
    compiled.cameBack = direct.cameBack;
    EXPECT_TRUE(compiled == direct) << "compiled: " << Describe(compiled) << "\ndirect:   " << Describe(direct);
    if (s.badTag) {
      EXPECT_NE(output.find("NULL or bad VIEntry pointer in VIEntrance"), std::string::npos) << output;
    }
  }
}

}  // namespace
