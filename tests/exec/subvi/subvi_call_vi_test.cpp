// A caller VI calls a subVI end to end: both VIs are written by the VI
// fixture tool with hand-assembled 'VICD' clumps, the code is read back
// from the files, activated for hand-laid data spaces (routines 430 and
// 433 patched in) and run by the execution threads. The caller's run
// starts at the root-clump entry through the standard procedure table
// (stage 0 runs its diagram), enters the callee through VIEntrance, the
// callee counts the call, writes its count into the caller's data space
// and leaves through VIExit, the caller resumes and its run ends at stage
// 5, which posts code 6. A callee of the caller's system runs in the
// caller's thread; a callee of another system runs on that system's
// thread and sends the caller home.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "fixtures/code_block_builder.h"
#include "fixtures/vi_builder.h"
#include "tests/exec/exec_fixture.h"
#include "zr/app.h"
#include "zr/compiled_code.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
// Data-space words of the two VIs, after the header and layout record.
constexpr uInt32 kCallee = 600;      // caller: the callee's entry record; callee: its call count
constexpr uInt32 kResult = 604;      // caller: the count the callee wrote; callee: the context it ran on
constexpr uInt32 kRootClump = 608;   // caller: the root-clump entry, where its diagram ends
constexpr uInt32 kCallerCtx = 612;   // caller: the context it resumed on
constexpr int32 kVIEntranceSlot = 430, kVIExitSlot = 433;

uint8_t Low(uInt32 v) { return uint8_t(v); }
uint8_t High(uInt32 v) { return uint8_t(v >> 8); }

// The caller's diagram: records its resume address, enters the callee
// (its entry record at kCallee); when the callee runs here it returns the
// callee's entry code (record + 152 is the callee's entry-code word),
// else 0 (parked). Resumed at "after": notes its context and returns the
// root-clump entry, which ends the run. Clumps are entered with the stack
// 4 bytes below a 16-byte boundary and call routines on one.
vifix::CodeBuilder CallerCode() {
  vifix::CodeBuilder code;
  code.Label("init").Emit({0x31, 0xC0, 0xC3});
  code.Label("clump")
      .Emit({0xC7, 0x40, 0x0C})  // mov dword [eax + 12], after
      .Relocated("after")
      .Emit({0x83, 0xEC, 0x04})                                // sub esp, 4: the call on 16 bytes
      .Emit({0xFF, 0xB5, Low(kCallee), High(kCallee), 0, 0})  // push dword [ebp + kCallee]
      .Emit({0x50})                                            // push eax
      .Emit({0xE8})                                            // call VIEntrance
      .Routine(kVIEntranceSlot)
      .Emit({0x83, 0xC4, 0x0C})  // add esp, 12
      .Emit({0x83, 0xF8, 0x01})  // cmp eax, 1
      .Emit({0x0F, 0x85})        // jne parked
      .Rel32("parked")
      .Emit({0x8B, 0x85, Low(kCallee), High(kCallee), 0, 0})  // mov eax, [ebp + kCallee]
      .Emit({0x8B, 0x80, 0x98, 0x00, 0x00, 0x00})            // mov eax, [eax + 152]
      .Emit({0xC3});
  code.Label("parked").Emit({0x31, 0xC0, 0xC3});
  code.Label("after")
      .Emit({0x89, 0xB5, Low(kCallerCtx), High(kCallerCtx), 0, 0})  // mov [ebp + kCallerCtx], esi
      .Emit({0x8B, 0x85, Low(kRootClump), High(kRootClump), 0, 0})  // mov eax, [ebp + kRootClump]
      .Emit({0xC3});
  return code.Initialiser("init");
}

// The callee's entry code: counts the call, notes its context, writes the
// count into its caller's data space (record's caller at 100, its data
// space at + 8), then VIExit: 1 frees the thread (0), 0 runs again here
// (its entry code), else the caller continues at its resume address.
vifix::CodeBuilder CalleeCode() {
  vifix::CodeBuilder code;
  code.Label("init").Emit({0x31, 0xC0, 0xC3});
  code.Label("clump")
      .Emit({0xFF, 0x85, Low(kCallee), High(kCallee), 0, 0})  // inc dword [ebp + kCallee]
      .Emit({0x89, 0xB5, Low(kResult), High(kResult), 0, 0})  // mov [ebp + kResult], esi
      .Emit({0x8B, 0x4D, 0x64})                               // mov ecx, [ebp + 100]
      .Emit({0x8B, 0x49, 0x08})                               // mov ecx, [ecx + 8]
      .Emit({0x8B, 0x95, Low(kCallee), High(kCallee), 0, 0})  // mov edx, [ebp + kCallee]
      .Emit({0x89, 0x91, Low(kResult), High(kResult), 0, 0})  // mov [ecx + kResult], edx
      .Emit({0x8D, 0x4D, 0x58})                               // lea ecx, [ebp + 88]
      .Emit({0x83, 0xEC, 0x08})                               // sub esp, 8: the call on 16 bytes
      .Emit({0x51})                                           // push ecx
      .Emit({0xE8})                                           // call VIExit
      .Routine(kVIExitSlot)
      .Emit({0x83, 0xC4, 0x0C})  // add esp, 12
      .Emit({0x83, 0xF8, 0x01})  // cmp eax, 1
      .Emit({0x0F, 0x84})        // je free
      .Rel32("free")
      .Emit({0x85, 0xC0})  // test eax, eax
      .Emit({0x0F, 0x84})  // jz again
      .Rel32("again")
      .Emit({0x8B, 0x40, 0x0C})  // mov eax, [eax + 12]
      .Emit({0xC3});
  code.Label("again").Emit({0x8B, 0x85, 0xF0, 0x00, 0x00, 0x00, 0xC3});  // mov eax, [ebp + 240]; ret
  code.Label("free").Emit({0x31, 0xC0, 0xC3});
  return code.Initialiser("init");
}

// A data space of 1 KB laid out by hand: the header's tag, VI, priority,
// execution system and system index, its entry record and elements, and
// a procedure table.
struct VIDataSpace {
  VI vi;
  alignas(16) uInt8 bytes[1024] = {};
  void *procs[ZR_DS_PROC_TABLE_ENTRIES] = {};
  UPtr ds = bytes;
  VIDataSpace(uInt8 execSystem, int32 systemIndex) {
    std::memcpy(bytes + ZR_DS_TAG, "DATA", 4);
    DSField<VI *>(ds, ZR_DS_VI) = &vi;
    bytes[ZR_DS_PRIORITY] = 1;
    bytes[ZR_DS_START_PRIORITY] = 1;
    bytes[ZR_DS_EXEC_SYSTEM] = execSystem;
    DSField<int32>(ds, ZR_DS_SYSTEM_INDEX) = systemIndex;
    DSField<void **>(ds, ZR_DS_PROC_TABLE) = procs;
    EXPECT_EQ(InitVIEntryRec(DSEntryRecord(ds), false, false), kErrNone);
    SetUpDSElements(ds);
  }
  ~VIDataSpace() { DisposeVIEntryRec(DSEntryRecord(ds)); }
  uInt32 Word(uInt32 at) { return DSField<uInt32>(ds, at); }
};

class SubVICallVITest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    folder_ = MakeTempFolder();
  }
  void TearDown() override {
    FinishExec();  // the threads are gone before the code
    for (VICode *code : codes_) DisposeVICode(code);
    ExecTest::TearDown();
  }
  // Writes the VI file with the code block and reads the block back from
  // its 'VICD' resource into code memory.
  VICode *CodeFromVIFile(const std::string &name, const vifix::CodeBuilder &builder) {
    const Bytes file = vifix::VIBuilder().Settings(vifix::VISettings()).Code(builder.Build()).Build();
    const std::string path = folder_ + "/" + name;
    WriteFile(path, std::string(file.begin(), file.end()));
    Path p = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(path.data()), int32(path.size()), &p), kErrNone);
    ResRefnum r = -1;
    EXPECT_EQ(ROpenFile(p, 1, &r, nullptr, nullptr), kErrNone);
    FDestroyPath(&p);
    UHandle block = nullptr;
    EXPECT_EQ(RGet(r, FourCharTag("VICD"), 0, &block), kErrNone);
    VICode *code = nullptr;
    if (block) {
      EXPECT_EQ(NewVICode(*block, size_t(AZGetHandleSize(block)), &code), kErrNone);
    }
    EXPECT_EQ(RCloseFile(r), kErrNone);
    if (code) codes_.push_back(code);
    return code;
  }
  // Waits (bounded) for the event that ends the data space's run.
  static bool RunEnded(UPtr ds) {
    for (int32 i = 0; i < 20000; ++i) {
      WEventRec event;
      while (WGetNextEvent(&event))
        if (event.kind == kEvtVIEvent && event.GetI32(kVIEventCode) == kRunCodeFinished &&
            event.GetPtr(kVIEventObject) == ds)
          return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::string folder_;
  std::vector<VICode *> codes_;
};

TEST_F(SubVICallVITest, ACallerVIRunsItsSubVIThroughEntryAndExit) {
  const int32 normal = ESysLookup(1, 1), other = ESysLookup(1, 2);
  ASSERT_NE(normal, other);
  ASSERT_EQ(StartESysThreads(normal), kErrNone);
  ASSERT_EQ(StartESysThreads(other), kErrNone);
  const struct {
    const char *what;
    uInt8 calleeSystem;
    int32 calleeIndex;
    bool sameThread;
  } cases[] = {
      {"callee of the caller's system", kDSSameAsCaller, 0, true},
      {"callee of another system", uInt8(other), other, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    VIDataSpace caller(uInt8(normal), normal), callee(c.calleeSystem, c.calleeIndex);
    VICode *callerCode = CodeFromVIFile("caller.vi", CallerCode());
    VICode *calleeCode = CodeFromVIFile("callee.vi", CalleeCode());
    ASSERT_TRUE(callerCode && calleeCode);
    CodeActivate(callerCode, caller.ds);
    CodeActivate(calleeCode, callee.ds);
    ASSERT_EQ(caller.vi.viFlags & kVICompileBad, 0u);
    ASSERT_EQ(callee.vi.viFlags & kVICompileBad, 0u);

    FillStdVIProcs(caller.ds);
    caller.procs[kProcDiagram] = reinterpret_cast<void *>(callerCode->address + CallerCode().LabelOffset("clump"));
    DSField<VIEntryRec *>(caller.ds, kCallee) = DSEntryRecord(callee.ds);
    DSField<uintptr_t>(caller.ds, kRootClump) = uintptr_t(zr_root_clump);
    DSField<uintptr_t>(callee.ds, ZR_DS_ENTRY_CODE) = calleeCode->address + CalleeCode().LabelOffset("clump");

    typedef void (*GoProc)(UPtr);
    reinterpret_cast<GoProc>(caller.procs[kProcGo])(caller.ds);
    SchedQE(DSRootElement(caller.ds));
    ASSERT_TRUE(RunEnded(caller.ds)) << "no end of the caller's run was posted";

    EXPECT_EQ(callee.Word(kCallee), 1u) << "one call";
    EXPECT_EQ(caller.Word(kResult), 1u) << "the callee wrote into its caller's data space";
    EXPECT_EQ(DSField<int32>(callee.ds, ZR_DS_RUN_COUNT), 2) << "entry and exit";
    EXPECT_EQ(DSEntryRecord(callee.ds)->caller, nullptr);
    EXPECT_EQ(DSEntryRecord(callee.ds)->calleeQueue, nullptr);
    EXPECT_EQ(callee.bytes[ZR_DS_BUSY], 0);
    EXPECT_EQ(DSRootElement(caller.ds)->stage, 5) << "the run went through its top-level stages";
    const ExecCtx *callerCtx = reinterpret_cast<const ExecCtx *>(uintptr_t(caller.Word(kCallerCtx)));
    const ExecCtx *calleeCtx = reinterpret_cast<const ExecCtx *>(uintptr_t(callee.Word(kResult)));
    ASSERT_TRUE(callerCtx && calleeCtx);
    EXPECT_EQ(callerCtx->system, normal);
    EXPECT_EQ(calleeCtx->system, c.sameThread ? normal : other);
    EXPECT_EQ(callerCtx == calleeCtx, c.sameThread);
  }
}
}  // namespace
