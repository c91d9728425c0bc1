// Proxy callers of VI references and the entry-point pool over a VI loaded
// from a file. entry.vi is written with the VI builder: its connector pane
// is a function type of an I32 input and an I32 output, and its diagram
// reads the input through the parameter table of the data space it runs
// for (the proxy's), keeps it in its own data space and writes three times
// it to the output. The VI is loaded by opening a reference on its path.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fixtures/code_block_builder.h"
#include "fixtures/descriptor_builder.h"
#include "fixtures/entry_vis.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/exec/exec_fixture.h"
#include "tests/exec/subvi/vi_ref_askers.h"
#include "tests/support/posted_calls.h"
#include "tests/support/settling_rounds.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/vi.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_refs.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr uInt32 kKeptInput = vifix::kEntryKeptInput;
constexpr uInt32 kOpenForCalling = 0xA00;
constexpr uInt32 kUnknownVIRef = 0x7FFF0001;

std::string NameOf(const VI *vi) {
  ConstPStr name = VIName(vi);
  return name ? std::string(reinterpret_cast<const char *>(name + 1), name[0]) : std::string();
}

uInt32 *Entries(void *record) { return ProxyCallerParamTable(record) + ZR_PTAB_ENTRIES / 4; }
int32 *Value(void *record, int32 connector) {
  return reinterpret_cast<int32 *>(uintptr_t(Entries(record)[2 * connector]));
}
UPtr ProxyDS(void *record) { return *static_cast<ProxyCallerRec *>(record)->dataSpace; }

// Runs the proxy caller with the input on the calling thread: the output.
int32 CallThrough(void *record, int32 input) {
  *Value(record, 0) = input;
  EXPECT_EQ(RunVISynchronously(ProxyDS(record), nullptr, 0), kErrNone);
  return *Value(record, 1);
}

class ProxyCallerTest : public ExecTest {
 protected:
  void AddEngineResources(RsrcBuilder &engine) override { engine.Add("ICN#", 5501, Bytes(256, 0x55)); }
  void SetUp() override {
    ExecTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartForVIs("token139=1\n"));
    ASSERT_EQ(InitVIRefs(), kErrNone);
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    (void)RunPostedCalls();
    FinishVIRefs();
    FinishExec();
    EndForVIs();
    ExecTest::TearDown();
  }

  // A reference opened for calling on entry.vi, loading it the first time.
  uInt32 OpenEntry() {
    const std::string file = folder_ + "/entry.vi";
    const Bytes bytes = vifix::EntryVI("entry.vi");
    WriteFile(file, std::string(bytes.begin(), bytes.end()));
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(file.data()), int32(file.size()), &path), kErrNone);
    uInt32 ref = 0;
    EXPECT_EQ(AppOpenVIRefByPath(ThisAppRefId(), path, kOpenForCalling, 0, 0, &ref, nullptr, 0), kErrNone);
    FDestroyPath(&path);
    return ref;
  }
  static VI *VIOf(uInt32 ref) {
    const ZRVIRef *record = ResolveVIRef(ref);
    return record ? record->vi : nullptr;
  }

  std::string folder_;
};

TEST_F(ProxyCallerTest, AReferenceGetsAProxyCallerLaidOutFromTheConnectorPane) {
  const uInt32 ref = OpenEntry();
  VI *entry = VIOf(ref);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->dataSpace, nullptr);
  void *record = nullptr;
  ASSERT_EQ(VIRefGetVIParamTable(ref, &record), kErrNone);
  ASSERT_NE(record, nullptr);
  const auto *proxy = static_cast<ProxyCallerRec *>(record);
  ASSERT_NE(proxy->proxy, nullptr);
  EXPECT_EQ(proxy->proxy->kind, kVIKindProxyCaller);
  EXPECT_EQ(NameOf(proxy->proxy), "entry.vi.ProxyCaller");
  EXPECT_EQ(proxy->proxy->dataSpace, proxy->dataSpace);
  ASSERT_EQ(proxy->proxy->subVIs.Count(), 1);
  EXPECT_EQ(*proxy->proxy->subVIs.At(0), entry);
  EXPECT_EQ(entry->proxyCallers.IndexOfKey(proxy->proxy), 0);
  const UPtr ds = ProxyDS(record);
  EXPECT_EQ(DSField<VI *>(ds, ZR_DS_VI), proxy->proxy);
  EXPECT_EQ(DSField<UPtr>(ds, ZR_DS_PROXIED), *entry->dataSpace) << "it stands for the VI's data space";
  EXPECT_EQ(DSField<const SynchCallRec *>(ds, ZR_DS_SYNC_WAITER), &proxy->synch);
  EXPECT_EQ(DSField<void **>(ds, ZR_DS_PROC_TABLE)[kProcInitLayout], reinterpret_cast<void *>(&InitProxyDS));

  // The table: the input's entry without a direction bit, the output's
  // marked out; both point into the proxy's data space, after the header.
  const uInt32 *table = ProxyCallerParamTable(record);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::memcmp(&table[ZR_PTAB_TAG / 4], "PTAB", 4), 0);
  EXPECT_EQ(Entries(record)[1], 0u);
  EXPECT_EQ(Entries(record)[3], 0x40000000u);
  EXPECT_EQ(Entries(record)[0], uInt32(uintptr_t(ds + ZR_DS_HEADER_SIZE)));
  EXPECT_EQ(Entries(record)[2], uInt32(uintptr_t(ds + ZR_DS_HEADER_SIZE + 4)));

  void *again = nullptr;
  ASSERT_EQ(VIRefGetVIParamTable(ref, &again), kErrNone);
  EXPECT_EQ(again, record) << "one proxy caller per reference";

  const uInt32 second = OpenEntry();
  ASSERT_EQ(VIOf(second), entry) << "the VI in memory";
  void *other = nullptr;
  ASSERT_EQ(VIRefGetVIParamTable(second, &other), kErrNone);
  EXPECT_NE(other, record);
  EXPECT_NE(ProxyDS(other), ds) << "each reference runs a data space of its own";
  EXPECT_EQ(entry->proxyCallers.Count(), 2);

  EXPECT_EQ(CallThrough(record, 14), 42);
  EXPECT_EQ(DSField<int32>(*entry->dataSpace, kKeptInput), 14) << "the VI's diagram ran on its data space";
  EXPECT_EQ(CallThrough(other, -5), -15);
  EXPECT_EQ(*Value(record, 1), 42) << "the other reference's values are its own";
}

TEST_F(ProxyCallerTest, ClosingTheReferenceDisposesItsProxyCaller) {
  const uInt32 keep = OpenEntry();
  VI *entry = VIOf(keep);
  ASSERT_NE(entry, nullptr);
  SettlingRounds rounds;
  while (rounds.Next()) {
    SCOPED_TRACE(rounds.Round());
    rounds.Measure();
    const uInt32 ref = OpenEntry();
    void *record = nullptr;
    ASSERT_EQ(VIRefGetVIParamTable(ref, &record), kErrNone);
    EXPECT_EQ(CallThrough(record, 3), 9);
    EXPECT_EQ(entry->proxyCallers.Count(), 1);
    ASSERT_EQ(CloseVIRef(ref), kErrNone);
    EXPECT_EQ(entry->proxyCallers.Count(), 0) << "the proxy VI went with the reference";
    rounds.Measured();
  }
  EXPECT_EQ(rounds.BytesLeft(), 0) << "the proxy VI, its data space, type map and record are freed";
}

TEST_F(ProxyCallerTest, ReferencesWithoutACallableVIGetNoProxyCaller) {
  // A VI in memory without a data space of its own.
  VI *bare = NewVICore(kVIKindTopLevel,
                       reinterpret_cast<ConstPStr>("\x07"
                                                   "bare.vi"),
                       -1, 0);
  ASSERT_NE(bare, nullptr);
  uInt32 bareRef = 0;
  ASSERT_EQ(AppOpenVIRefByName(ThisAppRefId(), VIName(bare), 0, 0, 0, &bareRef, nullptr, 0), kErrNone);
  const uInt32 closed = OpenEntry();
  ASSERT_EQ(CloseVIRef(closed), kErrNone);
  const struct {
    const char *what;
    uInt32 ref;
    MgErr error;
  } cases[] = {{"an unknown reference", kUnknownVIRef, kErrBadVIRef},
               {"a closed reference", closed, kErrBadVIRef},
               {"a VI without a data space", bareRef, kErrArg}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    void *record = reinterpret_cast<void *>(uintptr_t(1));
    EXPECT_EQ(VIRefGetVIParamTable(c.ref, &record), c.error);
    EXPECT_EQ(record, nullptr);
  }
  EXPECT_EQ(bare->proxyCallers.Count(), 0);
  EXPECT_EQ(VIRefGetVIParamTable(bareRef, nullptr), kErrArg);
  EXPECT_EQ(CloseVIRef(bareRef), kErrNone);
}

TEST_F(ProxyCallerTest, APoolOfTheLoadedVIRunsItForEveryCallerAndLeavesNothingBehind) {
  const uInt32 ref = OpenEntry();
  VI *entry = VIOf(ref);
  ASSERT_NE(entry, nullptr);
  SettlingRounds rounds;
  while (rounds.Next()) {
    SCOPED_TRACE(rounds.Round());
    rounds.Measure();
    EPPool *pool = nullptr;
    ASSERT_EQ(NewEPPool(&pool, ref), kErrNone);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 2);
    EXPECT_EQ(pool->firstTable, pool->instances[0].proxyCaller);

    // Three reservations on the main thread: the third grows the pool by
    // two instances opened by the VI's name.
    void *records[3];
    int32 indices[3];
    for (int32 i = 0; i < 3; ++i) ASSERT_EQ(EPPoolReserve(pool, &records[i], &indices[i]), kErrNone);
    EXPECT_EQ(pool->count, 4);
    EXPECT_EQ(entry->proxyCallers.Count(), 4);
    const struct { int32 input, output; } calls[] = {{7, 21}, {-4, -12}, {0, 0}};
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(CallThrough(records[i], calls[i].input), calls[i].output) << i;
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(*Value(records[i], 1), calls[i].output) << "kept apart " << i;
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(EPPoolRelease(pool, records[i], indices[i]), kErrNone);

    // A thread outside the engine reserves, runs and releases.
    std::atomic<bool> done{false};
    int32 output = 0;
    MgErr reserved = -1, released = -1;
    std::thread foreign([&] {
      void *record = nullptr;
      int32 index = -1;
      reserved = EPPoolReserve(pool, &record, &index);
      if (reserved == kErrNone) {
        output = CallThrough(record, 100);
        released = EPPoolRelease(pool, record, index);
      }
      MaybeReleaseExtraEC(1);
      done = true;
    });
    foreign.join();
    EXPECT_EQ(reserved, kErrNone);
    EXPECT_EQ(output, 300);
    EXPECT_EQ(released, kErrNone);

    ASSERT_EQ(EPPoolClose(&pool), kErrNone);
    EXPECT_EQ(pool, nullptr);
    (void)RunPostedCalls();
    EXPECT_EQ(entry->proxyCallers.Count(), 0) << "every instance's reference closed with its proxy";
    rounds.Measured();
  }
  EXPECT_EQ(rounds.BytesLeft(), 0) << "the pool, its references and their proxy callers are freed";
}

// Requests from threads other than the main thread, in a process of their
// own: late in a long sanitizer process under the emulator, new threads
// and loaded code may find no room left.
class ProxyCallerThreadsTest : public ProxyCallerTest {};

TEST_F(ProxyCallerThreadsTest, TwoThreadsAskingAtOnceForAFreshReferenceShareOneProxyCaller) {
  // Made off the main thread, two proxy callers of one reference damaged
  // the object heap. Both requests are now posted to the main thread and
  // wait there; the one served second finds the first one's proxy caller.
  const uInt32 keep = OpenEntry();
  VI *entry = VIOf(keep);
  ASSERT_NE(entry, nullptr);
  void *kept = nullptr;
  ASSERT_EQ(VIRefGetVIParamTable(keep, &kept), kErrNone);
  SettlingRounds rounds;
  while (rounds.Next()) {
    SCOPED_TRACE(rounds.Round());
    std::atomic<int32> ready{0};
    std::atomic<uInt32> ref{0};
    void *records[2] = {nullptr, nullptr};
    MgErr results[2] = {-1, -1};
    vireftest::Askers askers;
    for (int32 i = 0; i < 2; ++i) {
      ASSERT_TRUE(askers.Start([&, i] {
        // The engine meets the thread here, before the measure.
        void *warm = nullptr;
        (void)VIRefGetVIParamTable(keep, &warm);
        ready.fetch_add(1);
        for (int64_t n = 0; n < vireftest::kSpinBound && !ref.load(); ++n) std::this_thread::yield();
        results[i] = VIRefGetVIParamTable(ref.load(), &records[i]);
      }));
    }
    for (int64_t n = 0; n < vireftest::kSpinBound && ready.load() < 2; ++n) std::this_thread::yield();
    ASSERT_EQ(ready.load(), 2);
    (void)RunPostedCalls();
    rounds.Measure();
    ref.store(OpenEntry());
    ASSERT_TRUE(vireftest::Askers::AwaitPosted(2)) << "each request is posted to the main thread";
    EXPECT_EQ(askers.Done(), 0) << "no request is answered before the main thread served it";
    EXPECT_EQ(entry->proxyCallers.Count(), 1) << "nothing is made off the main thread";
    ASSERT_TRUE(askers.Serve());
    for (int32 i = 0; i < 2; ++i) EXPECT_EQ(results[i], kErrNone) << i;
    ASSERT_NE(records[0], nullptr);
    EXPECT_EQ(records[1], records[0]) << "one proxy caller for both";
    EXPECT_EQ(entry->proxyCallers.Count(), 2) << "the kept reference's and the new one's";
    void *again = nullptr;
    ASSERT_EQ(VIRefGetVIParamTable(ref.load(), &again), kErrNone);
    EXPECT_EQ(again, records[0]);
    EXPECT_EQ(CallThrough(records[0], 5), 15);

    ASSERT_EQ(CloseVIRef(ref.load()), kErrNone);
    EXPECT_EQ(entry->proxyCallers.Count(), 1);
    (void)RunPostedCalls();
    rounds.Measured();
  }
  EXPECT_EQ(rounds.BytesLeft(), 0) << "the one proxy caller went with the reference";
  EXPECT_EQ(CloseVIRef(keep), kErrNone);
}

TEST_F(ProxyCallerThreadsTest, AReferenceClosedOnAnotherThreadLosesItsProxyCallerOnTheMainThread) {
  // Proxy callers are made and disposed on the main thread: a close on
  // another thread marks the reference and posts its destruction there.
  const uInt32 keep = OpenEntry();
  VI *entry = VIOf(keep);
  ASSERT_NE(entry, nullptr);
  SettlingRounds rounds;
  while (rounds.Next()) {
    SCOPED_TRACE(rounds.Round());
    std::atomic<uInt32> ref{0};
    MgErr closed = -1;
    vireftest::Askers closer;
    ASSERT_TRUE(closer.Start([&] {
      // The engine meets the thread here, before the measure.
      (void)CloseVIRef(0);
      for (int64_t n = 0; n < vireftest::kSpinBound && !ref.load(); ++n) std::this_thread::yield();
      closed = CloseVIRef(ref.load());
    }));
    (void)vireftest::ServeMainLoop();
    rounds.Measure();
    const uInt32 id = OpenEntry();
    void *record = nullptr;
    ASSERT_EQ(VIRefGetVIParamTable(id, &record), kErrNone);
    ref.store(id);
    ASSERT_TRUE(closer.Await());
    EXPECT_EQ(closed, kErrNone);
    EXPECT_EQ(entry->proxyCallers.Count(), 1) << "nothing is disposed on the closing thread";
    ASSERT_NE(ResolveVIRef(id), nullptr);
    EXPECT_EQ(VIRefGetVIParamTable(id, &record), kErrBadVIRef) << "the closing reference takes no work";
    EXPECT_EQ(CloseVIRef(id), kErrBadVIRef) << "nor a second close";
    EXPECT_GE(vireftest::ServeMainLoop(), 1);
    EXPECT_EQ(ResolveVIRef(id), nullptr);
    EXPECT_EQ(entry->proxyCallers.Count(), 0) << "disposed by the main thread";
    rounds.Measured();
  }
  EXPECT_EQ(rounds.BytesLeft(), 0) << "the reference and its proxy caller are freed";

  // After a quit the main loop drops the posted close: the reference stays
  // marked closing until the reference layer goes, which closes it.
  const uInt32 ref = OpenEntry();
  void *record = nullptr;
  ASSERT_EQ(VIRefGetVIParamTable(ref, &record), kErrNone);
  {
    vireftest::QuitFlag quit;
    MgErr closed = -1;
    vireftest::Askers closer;
    ASSERT_TRUE(closer.Start([&] { closed = CloseVIRef(ref); }));
    ASSERT_TRUE(closer.Await());
    EXPECT_EQ(closed, kErrNone);
    EXPECT_GE(RunPostedCalls(), 1) << "the posted close is dropped";
  }
  ASSERT_NE(ResolveVIRef(ref), nullptr);
  EXPECT_EQ(VIRefGetVIParamTable(ref, &record), kErrBadVIRef);
  EXPECT_EQ(entry->proxyCallers.Count(), 1);
  FinishVIRefs();
  EXPECT_EQ(entry->proxyCallers.Count(), 0);
  ASSERT_EQ(InitVIRefs(), kErrNone);
}

TEST_F(ProxyCallerThreadsTest, ARequestFromAnotherThreadGivesUpWhenTheEngineQuits) {
  // After a quit the main loop no longer runs posted calls: a thread that
  // waited for one would wait for ever.
  const uInt32 ref = OpenEntry();
  VI *entry = VIOf(ref);
  ASSERT_NE(entry, nullptr);
  (void)RunPostedCalls();

  {
    SCOPED_TRACE("asked while quitting");
    MgErr result = -1;
    void *record = reinterpret_cast<void *>(uintptr_t(1));
    vireftest::Askers askers;
    {
      vireftest::QuitFlag quit;
      ASSERT_TRUE(askers.Start([&] { result = VIRefGetVIParamTable(ref, &record); }));
      EXPECT_TRUE(askers.Await());
    }
    askers.Join();
    EXPECT_EQ(result, kErrBadVIRef);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(WCountPendingEvents(), 0) << "nothing is posted";
  }
  {
    SCOPED_TRACE("waiting when the quit comes");
    MgErr result = -1;
    void *record = reinterpret_cast<void *>(uintptr_t(1));
    vireftest::Askers askers;
    ASSERT_TRUE(askers.Start([&] { result = VIRefGetVIParamTable(ref, &record); }));
    ASSERT_TRUE(vireftest::Askers::AwaitPosted(1));
    {
      vireftest::QuitFlag quit;
      EXPECT_TRUE(askers.Await()) << "the waiting thread gave up";
    }
    askers.Join();
    EXPECT_EQ(result, kErrBadVIRef);
    EXPECT_EQ(record, nullptr);
    EXPECT_GE(RunPostedCalls(), 1) << "the abandoned call still runs";
    EXPECT_EQ(entry->proxyCallers.Count(), 0) << "and makes nothing nobody waits for";
  }
  void *record = nullptr;
  EXPECT_EQ(VIRefGetVIParamTable(ref, &record), kErrNone) << "the reference is unharmed";
  EXPECT_EQ(entry->proxyCallers.Count(), 1);
  EXPECT_EQ(CloseVIRef(ref), kErrNone);
}

}  // namespace
