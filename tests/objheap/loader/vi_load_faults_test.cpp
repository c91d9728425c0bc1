// LoadInstrument where something fails late: code whose procedures cannot
// be set up loads as a broken VI instead of as a runnable one; an
// exception thrown inside the load fails it like any other step (error 8,
// the teardown, the load state restored); the load-timing log gets the
// load's trace points; allocation failures never leave a loaded VI whose
// data space is unpublished or holds what its default data stored in a
// slot its links name.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "fixtures/descriptor_builder.h"
#include "fixtures/flat_builder.h"
#include "fixtures/link_info_builder.h"
#include "manager/output/string_output.h"
#include "platform/files/file_system.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/fault_sweep.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/type_mutation.h"
#include "zr/vi_run.h"
#include "zr/vi_search_path.h"

namespace {

using vifix::LinkInfoBytes;
using vifix::LinkSection;
using vifix::VIBuilder;
using vifix::VISettings;

constexpr uint8_t kViLoadFaultsI32 = 0x03;
constexpr uint32_t kSlot = 336;
constexpr uint32_t kStoredWord = 0xDEADBEEF;
const Bytes kViLoadFaultsEmptyPane = {0x00, 0x06, 0x00, 0x50, 0x00, 0x00};

// A VI with a data space of one I32 after the header (its default data
// kStoredWord), the code given and links naming nothing unless given.
VIBuilder ViLoadFaultsWithDataSpace(const std::string &name, const Bytes &code) {
  VIBuilder vi;
  vi.Settings(VISettings())
      .ConnectorPane(kViLoadFaultsEmptyPane)
      .DataSpaceMap(tdb::Cluster({tdb::Opaque(336, 4), tdb::Scalar(kViLoadFaultsI32)}).Stored())
      .DefaultData(flat::Builder().Raw(Bytes(336, 0)).I32(int32_t(kStoredWord)).Done())
      .Code(code)
      .VILinks(LinkInfoBytes({LinkSection{"ZRIN", name, {}, {}}}))
      .DataSpaceLinks(LinkInfoBytes({LinkSection{"VIDS", name, {}, {}}}));
  return vi;
}

uInt32 SlotOf(const VI *vi) {
  uInt32 word = 0;
  std::memcpy(&word, *vi->dataSpace + kSlot, 4);
  return word;
}

// A faulty initialiser offset (word 0 of the code block) points past the
// block: the code pointers cannot be set up. The VI still loads, but as a
// VI whose code cannot run: compileBadMask set, its procedure table
// cleared, its state broken, so a run answers 1003 instead of calling
// into code that was never initialised.
TEST_F(VILoadTest, CodeWhoseProceduresCannotBeSetUpLoadsBroken) {
  Bytes code = vifix::ReturnZeroCode().Build();
  const uint32_t pastTheEnd = uint32_t(code.size()) + 0x1000;
  std::memcpy(code.data() + vifix::kCodeInitialiserWord, &pastTheEnd, 4);  // the block's words are little-endian
  VI *vi = nullptr;
  MgErr err = 1;
  ASSERT_EQ(LoadBytes("init.vi", ViLoadFaultsWithDataSpace("init.vi", code).Build(), kLoadNoAlert, &vi, &err), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(err, kErrNone);
  EXPECT_NE(vi->viFlags & kVICompileBad, 0u) << "the code is marked as unable to run";
  EXPECT_EQ(vi->execState & 0xF, kExecStateBad);
  EXPECT_EQ(VINotRunningError(vi), kErrVIBroken);
  auto **procs = DSField<void **>(*vi->dataSpace, ZR_DS_PROC_TABLE);
  for (int32 i = 0; procs && i < ZR_DS_PROC_TABLE_ENTRIES; ++i) EXPECT_EQ(procs[i], nullptr) << "entry " << i;
  EXPECT_NE(VIPublic("init.vi", vi), nullptr) << "loaded and published";
}

// A VI saved with a reason not to run (each bit of viFlags that says so)
// loads broken; one saved without loads idle.
TEST_F(VILoadTest, AVISavedWithAReasonNotToRunLoadsBroken) {
  const std::pair<uint32_t, int32> cases[] = {{0x0, kExecStateIdle},         {0x1, kExecStateBad},
                                              {0x2, kExecStateBad},         {0x4, kExecStateBad},
                                              {0x400000, kExecStateBad},    {0x80000000u, kExecStateBad}};
  for (const auto &[flags, state] : cases) {
    VISettings s;
    s.viFlags = flags;
    s.instrState = vifix::kCompileNeeded;
    const Bytes file =
        VIBuilder().Settings(s).ConnectorPane(kViLoadFaultsEmptyPane).VILinks(LinkInfoBytes({LinkSection{"ZRIN", "r.vi", {}, {}}})).Build();
    VI *vi = nullptr;
    ASSERT_EQ(LoadBytes("r.vi", file, kLoadNoAlert, &vi, nullptr), kLoadStatusLoaded) << flags;
    EXPECT_EQ(vi->execState & 0xF, state) << std::hex << flags;
    DisposeInstrument(vi, 1);
  }
}

// A close procedure that throws, as any callee of the load may: the load
// is at stage 2 (data space and code in place) when the file is closed.
MgErr ThrowingClose(ResRefnum file) {
  (void)RCloseFile(file);
  throw std::bad_alloc();
}

TEST_F(VILoadTest, AnExceptionFailsTheLoadAndRestoresTheLoadState) {
  const Bytes file = ViLoadFaultsWithDataSpace("throw.vi", vifix::ReturnZeroCode().Build()).Build();
  const auto load = [&](const Opened &o, MgErr *err) {
    LoaderSetFileCloseProc(&ThrowingClose);
    VI *vi = reinterpret_cast<VI *>(1);
    int32 status = -1;
    EXPECT_NO_THROW(status = LoadOpened(o, "throw.vi", kLoadNoAlert, &vi, err));
    LoaderSetFileCloseProc(&CountingClose);
    EXPECT_EQ(status, kLoadStatusFailed);
    EXPECT_EQ(vi, nullptr);
  };
  MgErr err = 0;
  load(OpenForLoad("throw.vi", file), &err);  // fills what the engine caches once
  const Opened o = OpenForLoad("throw.vi", file);
  constexpr int32 kOuterLoadError = 77;
  gZRLoadErrorCode = kOuterLoadError;
  const int32 silent = LoadProgressSetSilent(1);
  const uInt32 mutation = SetMutationVersion(0x05000000);
  const LiveMemory before = ReadLiveMemory();
  load(o, &err);
  EXPECT_EQ(err, LoadErrorToMgErr(8));
  EXPECT_EQ(gZRLoadErrorCode, kOuterLoadError) << "the caller's load error is back";
  EXPECT_EQ(LoadProgressSilent(), 1);
  EXPECT_EQ(GetMutationVersion(), 0x05000000u);
  (void)SetMutationVersion(mutation);
  (void)LoadProgressSetSilent(silent);
  gZRLoadErrorCode = 0;
  EXPECT_EQ(TestSetHead(), nullptr);
  const std::vector<uInt8> name = PStrOf("throw.vi");
  EXPECT_EQ(FindLinkObj(name.data(), kLinkVI, nullptr), nullptr);
  EXPECT_EQ(FindLinkObj(name.data(), kLinkDataSpace, nullptr), nullptr);
  SweepLinkerNames();
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "") << "the half-built VI is gone";
}

// A VI without a data space whose subVI load the user stops fails after
// its subVIs were loaded: it is torn down whole, its public and links
// with it, and leaves nothing behind.
TEST_F(VILoadTest, AVIWithoutADataSpaceFailingAfterItsSubVIsIsDisposedWhole) {
  const auto stop = [](void *, int32 action, ConstPStr, Path, uInt32) -> int32 {
    return action == kLoadProgressLoading ? kLoadStatusStop : -1;
  };
  SetAppHasCoreLib(true);
  ASSERT_EQ(SetProgressProc(stop, nullptr), 1);
  const Bytes file = *vifix::Fixture("caller.vi");
  const auto load = [&](const Opened &o) {
    VI *vi = reinterpret_cast<VI *>(1);
    MgErr err = 0;
    EXPECT_EQ(LoadOpened(o, "caller.vi", kLoadNoAlert, &vi, &err), kLoadStatusStop);
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(err, LoadErrorToMgErr(23));
  };
  load(OpenForLoad("caller.vi", file));  // fills what the engine caches once
  const Opened o = OpenForLoad("caller.vi", file);
  const LiveMemory before = ReadLiveMemory();
  load(o);
  (void)ClearProgressProc();
  EXPECT_EQ(TestSetHead(), nullptr);
  EXPECT_EQ(VIPublic("caller.vi", nullptr), nullptr);
  SweepLinkerNames();
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
}

// With the load-timing log on, a load writes its four trace points in
// order, each line naming the VI, the phase and the millisecond clock.
TEST_F(VILoadTest, TheLoadTimingLogGetsTheLoadsTracePoints) {
  TheFileLoadTimingLog().Start("LoadTrace.txt");
  VI *vi = nullptr;
  const int32 status = LoadFixture("callee-ds.vi", 0, &vi, nullptr);
  TheFileLoadTimingLog().Stop();
  EXPECT_EQ(status, kLoadStatusLoaded);
  std::string temp;
  ASSERT_EQ(platform::PrivateTempFolder(&temp), 0);
  const std::string log = ReadFile(temp + "/LoadTrace.txt");
  (void)unlink((temp + "/LoadTrace.txt").c_str());
  size_t at = 0;
  for (const char *phase : {"StartLoad", "LoadSubVIs", "Done LoadSubVIs", "Done Load"}) {
    const std::string line = std::string("File:\tcallee-ds.vi\tPhase:\t") + phase + "\tTimestamp:\t";
    ASSERT_EQ(log.compare(at, line.size(), line), 0) << phase << " in:\n" << log;
    at = log.find('\n', at);
    ASSERT_NE(at, std::string::npos) << log;
    ++at;
  }
  EXPECT_EQ(at, log.size()) << "nothing more:\n" << log;
}

// The data space's links name a slot that holds a word of the default
// data and an item that is not there. Whatever allocation fails, a VI
// that loads is reachable by name with its data space, and the slot holds
// no stored word (nothing is patched there, so it is cleared).
TEST_F(VILoadTest, AllocationFailuresNeverLeaveAnUnlinkedDataSpace) {
  LinkSection links{"VIDS", "slot.vi", {}, {}};
  links.entries.push_back({"VIDS", "gone.vi", {kSlot}, {}});
  WriteBytes("slot.vi",
             ViLoadFaultsWithDataSpace("slot.vi", vifix::ReturnZeroCode().Build()).DataSpaceLinks(LinkInfoBytes({links})).Build());
  const Path where = P("slot.vi");
  const std::vector<uInt8> name = PStrOf("slot.vi");
  int loaded = 0;
  const int runs = SweepAllocationFaults("slot.vi", [&](FaultRun &run) {
    ResRefnum r = 0;
    ASSERT_EQ(ROpenFile(where, 1, &r, nullptr, nullptr), kErrNone);
    Path path = FEmptyPath(nullptr);
    ASSERT_EQ(FPathCpy(path, where), kErrNone);
    VI *vi = nullptr;
    const int32 status = run([&] { return LoadInstrument(path, kLoadNoAlert, name.data(), r, &vi, 0, nullptr); });
    if (status == kLoadStatusLoaded) {
      ++loaded;
      ASSERT_NE(vi, nullptr);
      EXPECT_NE(LinkDataSpacePublic(vi->dataSpace), nullptr) << "the data space is published";
      EXPECT_NE(FindLinkObj(name.data(), kLinkVI, vi), nullptr) << "the VI is published";
      EXPECT_EQ(SlotOf(vi), 0u) << "the slot holds no stored word";
      DisposeInstrument(vi, 1);
    } else {
      EXPECT_EQ(status, kLoadStatusFailed);
      EXPECT_EQ(vi, nullptr);
    }
    EXPECT_EQ(TestSetHead(), nullptr);
    SweepLinkerNames();
  });
  EXPECT_GE(runs, 10) << "the load's allocations were swept";
  EXPECT_GE(loaded, 1);
}

}  // namespace
