// Event callback VIs: a registration that names a VI runs it for each
// event, synchronously, on the dispatching thread. The callback VIs here
// are proxy data spaces (kind 8) with their connectors' function type and
// a parameter table over their own values, standing for a kind-2 VI whose
// diagram is one clump; the clump runs the test's body on the thread that
// runs the VI, reading and writing the connectors as the VI's code would.
// Each run goes through the entry-point pool and RunVISynchronously.
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exec/events/event_callback_internal.h"
#include "tests/exec/events/event_struct_fixture.h"
#include "tests/exec/run/vi_run_fixture.h"
#include "tests/support/debug_capture.h"
#include "fixtures/descriptor_builder.h"
#include "tests/support/posted_calls.h"
#include "zr/app.h"
#include "zr/call_by_ref.h"
#include "zr/event_filter.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/path.h"
#include "zr/quit_continuation.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_run_procs.h"

namespace {

constexpr uint8_t kVoid = 0x00, kI16 = 0x02, kI32 = 0x03, kU32 = 0x07, kDBL = 0x0A, kBool = 0x21;
constexpr uInt16 kIn = 0x100, kOut = 0;
constexpr uInt32 kCallbackRef = 0x7FFF0042;  // the VI reference the registrations name

// One connector of a callback VI: its terminal flags and type.
struct Connector {
  uInt16 flags;
  tdb::Desc type;
};

// The usual connectors: 0 void, 1 the event data out, 2 and 3 void, 4 the
// user parameter (i32), 5 the event data, 6 the reference (u32), 7 the
// common data {source, type, time, reference}.
std::vector<Connector> Connectors(const tdb::Desc &eventOut, const tdb::Desc &eventIn) {
  return {{kOut, tdb::Scalar(kVoid)},
          {kOut, eventOut},
          {kOut, tdb::Scalar(kVoid)},
          {kOut, tdb::Scalar(kVoid)},
          {kIn, tdb::Scalar(kI32)},
          {kIn, eventIn},
          {kIn, tdb::Scalar(kU32)},
          {kIn, tdb::Cluster({tdb::Scalar(kI32), tdb::Scalar(kU32), tdb::Scalar(kU32), tdb::Scalar(kI32)})}};
}

// One instance of a callback VI.
struct CallbackVI {
  RunVIFixture proxy{kVIStateIdle, kVIKindProxyCaller};
  RunVIFixture callee{kVIStateIdle};
  SynchCallRec record = {0, 0};
  UHandle typeMap = nullptr;
  std::vector<uInt32> table;
  std::vector<std::array<double, 8>> values;  // 64 aligned bytes per connector
  void *recordWord = nullptr;                 // the proxy-caller record: its first word the data space's handle

  explicit CallbackVI(const std::vector<Connector> &connectors) {
    FillProxyVIProcs(proxy.ds);
    DSField<UPtr>(proxy.ds, ZR_DS_PROXIED) = callee.ds;
    DSField<SynchCallRec *>(proxy.ds, ZR_DS_SYNC_WAITER) = &record;
    callee.procs[kProcDiagram] = reinterpret_cast<void *>(resume_clump);
    std::vector<uint16_t> flags;
    std::vector<tdb::Desc> types, map = {tdb::Opaque(ZR_DS_HEADER_SIZE, 4)};
    for (const Connector &c : connectors) {
      flags.push_back(c.flags);
      types.push_back(c.type);
      map.push_back(c.type);
    }
    map.push_back(tdb::Function(0, flags, types));
    const tdb::Bytes bytes = tdb::Cluster(map).Native();
    typeMap = DSNewHandle(bytes.size());
    std::memcpy(*typeMap, bytes.data(), bytes.size());
    DSField<UHandle>(proxy.ds, ZR_DS_TYPE_MAP) = typeMap;
    values.assign(connectors.size(), {});
    table.assign(ZR_PTAB_ENTRIES / 4 + 2 * connectors.size(), 0);
    table[ZR_PTAB_VI / 4] = uInt32(uintptr_t(&proxy.vi));
    table[ZR_PTAB_TAG / 4] = kTagPTAB;
    for (size_t i = 0; i < connectors.size(); ++i) {
      table[ZR_PTAB_ENTRIES / 4 + 2 * i] = uInt32(uintptr_t(values[i].data()));
      table[ZR_PTAB_ENTRIES / 4 + 2 * i + 1] = (connectors[i].flags & kIn) ? 0 : 0x40000000;
    }
    DSField<uInt32 *>(proxy.ds, ZR_DS_PARAM_TABLE) = table.data();
    recordWord = &proxy.handleWord;
  }
  ~CallbackVI() {
    DSField<UHandle>(proxy.ds, ZR_DS_TYPE_MAP) = nullptr;
    DSDisposeHandle(typeMap);
  }
  CallbackVI(const CallbackVI &) = delete;

  // Values are packed: elements may sit at any byte offset.
  uInt8 *Bytes(int32 connector) { return reinterpret_cast<uInt8 *>(values[size_t(connector)].data()); }
  template <typename T>
  T Get(int32 connector, int32 offset = 0) {
    T v;
    std::memcpy(&v, Bytes(connector) + offset, sizeof v);
    return v;
  }
  template <typename T>
  void Set(int32 connector, int32 offset, T v) {
    std::memcpy(Bytes(connector) + offset, &v, sizeof v);
  }
  bool Wired(int32 connector) const {
    return !(table[ZR_PTAB_ENTRIES / 4 + 2 * size_t(connector) + 1] & kParamNotWired);
  }
};

// A pool of instances of one callback VI, laid out as the pool lays
// itself out, whose diagram runs body for the instance that runs.
struct CallbackScene {
  std::vector<std::unique_ptr<CallbackVI>> instances;
  EPPool *pool = nullptr;
  std::function<void(CallbackVI &)> body;
  int32 runs = 0;

  CallbackScene(int32 count, const std::vector<Connector> &connectors) {
    for (int32 i = 0; i < count; ++i) instances.push_back(std::make_unique<CallbackVI>(connectors));
    pool = reinterpret_cast<EPPool *>(DSNewPClr(sizeof(EPPool)));
    pool->instances = reinterpret_cast<EPInstance *>(DSNewPClr(sizeof(EPInstance) * kEPPoolMaxInstances));
    EXPECT_EQ(ThEventCreate(&pool->event, nullptr, 0), kErrNone);
    EXPECT_EQ(ThMutexCreate(&pool->mutex, "callbackPool"), kErrNone);
    for (int32 i = 0; i < count; ++i) {
      pool->instances[i].proxyCaller = &instances[size_t(i)]->recordWord;
      pool->instances[i].free = 1;
    }
    pool->count = count;
    pool->firstTable = pool->instances[0].proxyCaller;
    gClumpResume = [this](QE *element, ExecCtx *) {
      for (auto &vi : instances) {
        if (vi->proxy.ds != element->dataSpace && vi->callee.ds != element->dataSpace) continue;
        ++runs;
        if (body) body(*vi);
      }
      return element->code;  // back to the root clump: the run ends
    };
  }
  // A pool never handed to the oracle is freed here.
  ~CallbackScene() {
    gClumpResume = nullptr;
    if (prepared) return;
    ThEventDestroy(pool->event);
    (void)ThMutexDestroy(pool->mutex);
    (void)DSDisposePtr(reinterpret_cast<UPtr>(pool->instances));
    (void)DSDisposePtr(reinterpret_cast<UPtr>(pool));
  }
  // The pool becomes the prepared form of the VI reference; the oracle
  // closes it when it shuts down.
  void Prepare() {
    evo::AdoptCallbackPool(kCallbackRef, pool);
    prepared = true;
  }
  bool prepared = false;
};

class EventCallbackTest : public EventStructTest {
 protected:
  void SetUp() override {
    EventStructTest::SetUp();
    Start();
  }
  // Appends the event to the queue as the oracle does for a registration.
  static void Append(int32 queueId, const EventRef &event, int32 ref) {
    std::vector<Occurrence> fire;
    evo::QueueRefEvent(evo::LookUpQueue(queueId), event, ref, 0, &fire);
  }
  static int32 Queued(int32 queueId) { return EventOracle::QueueInfo(queueId).queued; }
  static MgErr Call(int32 queueId, const CallbackScene &scene, int32 userParam) {
    return evo::CallEventCallbackVI(evo::LookUpQueue(queueId), scene.pool, userParam);
  }
  static EventRef KeyDownFilter() {
    KeyEventRec rec{};
    InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeKeyDown_, kEvLevelApp);
    rec.character = 'a';
    rec.vkey = 3;
    return EventRef::Adopt(new KeyEvent(rec));
  }
  // A user event of a named cluster {"Discard?" Boolean, "Count" i32}.
  static tdb::Bytes CountEventType() {
    return tdb::Cluster({tdb::Scalar(kBool).Name("Discard?"), tdb::Scalar(kI32).Name("Count")}).Native();
  }
#pragma pack(push, 1)
  struct CountValue {
    uInt8 discard;
    int32 count;
  };
#pragma pack(pop)
};

TEST_F(EventCallbackTest, TheParametersCarryTheEventByPosition) {
  // Value Change of an i32 control into {old, new} doubles; the user
  // parameter, the reference and the common data alike for every event.
  CallbackScene scene(1, Connectors(tdb::Scalar(kVoid),
                                    tdb::Cluster({tdb::Scalar(kDBL).Name("OldVal"), tdb::Scalar(kDBL).Name("NewVal")})));
  struct Seen {
    double oldValue = 0, newValue = 0;
    int32 user = 0;
    uInt32 ref = 0;
    int32 source = -1;
    uInt32 type = 0;
    bool wired[8] = {};
  } seen;
  scene.body = [&](CallbackVI &vi) {
    seen.oldValue = vi.Get<double>(5, 0);
    seen.newValue = vi.Get<double>(5, 8);
    seen.user = vi.Get<int32>(4);
    seen.ref = vi.Get<uInt32>(6);
    seen.source = vi.Get<int32>(7, 0);
    seen.type = vi.Get<uInt32>(7, 4);
    for (int32 i = 0; i < 8; ++i) seen.wired[i] = vi.Wired(i);
  };
  ValueChangeEventRec rec{};
  InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeValueChange, kEvLevelControl);
  rec.td = reinterpret_cast<TypeDesc *>(DSNewPClr(4));
  std::memcpy(rec.td, kI32TD, 4);
  rec.oldValue = DSNewPClr(4);
  rec.newValue = DSNewPClr(4);
  *reinterpret_cast<int32 *>(rec.oldValue) = 3;
  *reinterpret_cast<int32 *>(rec.newValue) = -7;
  const int32 q = NewQueue();
  Append(q, EventRef::Adopt(new ValueChangeEvent(rec)), 0x1234);
  EXPECT_EQ(Call(q, scene, 77), kErrNone);
  EXPECT_EQ(scene.runs, 1);
  EXPECT_EQ(seen.oldValue, 3.0);
  EXPECT_EQ(seen.newValue, -7.0);
  EXPECT_EQ(seen.user, 77);
  EXPECT_EQ(seen.ref, 0x1234u);
  EXPECT_EQ(seen.source, kEvSrcUI);
  EXPECT_EQ(seen.type, kEvTypeValueChange);
  const bool expectWired[8] = {false, false, false, false, true, true, true, true};
  for (int32 i = 0; i < 8; ++i) EXPECT_EQ(seen.wired[i], expectWired[i]) << "connector " << i;
  EXPECT_EQ(Queued(q), 0) << "the callback took its event out of the queue";
}

TEST_F(EventCallbackTest, ACallbackOnTheUserInterfaceThreadRaisesTheCallNestingWhileItRuns) {
  // Events posted from this thread while the VI runs carry the raised depth
  // and wait for the call to end; a quit meanwhile aborts the call.
  ASSERT_NE(InUIExecSystem(), 0) << "the test thread runs the user-interface system";
  CallbackScene scene(1, Connectors(tdb::Scalar(kVoid), tdb::Scalar(kI32)));
  const int32 before = CallInstrNestingDepth();
  int32 during = -1;
  scene.body = [&](CallbackVI &) { during = CallInstrNestingDepth(); };
  const int32 q = NewQueue();
  UserEventRec rec{};
  InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone);
  Append(q, EventRef::Adopt(new UserEvent(rec)), 0);
  EXPECT_EQ(Call(q, scene, 0), kErrNone);
  EXPECT_EQ(scene.runs, 1);
  EXPECT_EQ(during, before + 1);
  EXPECT_EQ(CallInstrNestingDepth(), before) << "lowered again after the call";
}

TEST_F(EventCallbackTest, AUserEventRegisteredWithACallbackRunsItWithItsData) {
  // Through the oracle: the registration names the VI and its user
  // parameter; generating the event runs the VI before the generation
  // returns, in this thread.
  const tdb::Bytes type = CountEventType();
  const int32 offset = 0;
  const uInt32 event = CreateUserEvent(&offset, type.data());
  ASSERT_NE(event, 0u);
  CallbackScene typed(2, Connectors(tdb::Scalar(kVoid), tdb::Cluster({tdb::Scalar(kBool), tdb::Scalar(kDBL)})));
  typed.Prepare();
  std::thread::id ranOn;
  CountValue seenValue{};
  double seenCount = 0;
  uInt32 seenRef = 0;
  int32 seenUser = 0;
  typed.body = [&](CallbackVI &vi) {
    ranOn = std::this_thread::get_id();
    seenValue.discard = vi.Get<uInt8>(5, 0);
    seenCount = vi.Get<double>(5, 1);
    seenRef = vi.Get<uInt32>(6);
    seenUser = vi.Get<int32>(4);
  };
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, nullptr, 0,
                                       int32(event), int32(kCallbackRef), 555),
            0);
  const CountValue value{1, 12};
  ASSERT_EQ(PostZRUserEvent(event, &value), kErrNone);
  EXPECT_EQ(typed.runs, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(seenValue.discard, 1);
  EXPECT_EQ(seenCount, 12.0) << "the i32 element converted to the parameter's double";
  EXPECT_EQ(seenRef, event);
  EXPECT_EQ(seenUser, 555);
  EXPECT_EQ(Queued(q), 0);
  EXPECT_EQ(DestroyUserEvent(event), kErrNone);
}

TEST_F(EventCallbackTest, ARegistrationWhoseVICannotBePreparedIsRefused) {
  // No pool for the reference, and the reference names no VI.
  const int32 q = NewQueue();
  const std::string log = CaptureDebugOutput([&] {
    EXPECT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, nullptr, 0, 9,
                                         int32(kCallbackRef + 1), 0),
              1);
  });
  EXPECT_NE(log.find("the callback VI cannot be prepared"), std::string::npos);
  EXPECT_FALSE(EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 9));
}

TEST_F(EventCallbackTest, OutputsGoBackByElementNameAndTheFirstByteDiscards) {
  // The output {"Discard?", "Count" as a double, "Other"}: Count goes
  // back into the user event's data converted, Other names nothing there.
  const tdb::Bytes type = CountEventType();
  CallbackScene scene(1, Connectors(tdb::Cluster({tdb::Scalar(kBool).Name("Discard?"), tdb::Scalar(kDBL).Name("Count"),
                                                  tdb::Scalar(kI32).Name("Other")}),
                                    tdb::Cluster({tdb::Scalar(kBool).Name("Discard?"), tdb::Scalar(kI32).Name("Count")})));
  scene.body = [](CallbackVI &vi) {
    vi.Set<uInt8>(1, 0, 1);
    vi.Set<double>(1, 1, double(vi.Get<int32>(5, 1)) + 29.0);
    vi.Set<int32>(1, 9, 5);
  };
  UserEventRec rec{};
  InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone);
  rec.utype = NewUserEventType(type.data());
  ASSERT_NE(rec.utype, nullptr);
  rec.data = DSNewPClr(sizeof(CountValue));
  const CountValue before{0, 12};
  std::memcpy(rec.data, &before, sizeof before);
  const EventRef event = EventRef::Adopt(new UserEvent(rec));
  const int32 q = NewQueue();
  Append(q, event, 0);
  EXPECT_EQ(Call(q, scene, 0), kErrNone);
  CountValue after{};
  std::memcpy(&after, static_cast<UserEvent *>(event.get())->Rec().data, sizeof after);
  EXPECT_EQ(int32(after.count), 41);
  EXPECT_EQ(int32(after.discard), 1) << "Discard? is an element of both";

  // A key filter event: the character goes back into the key record by
  // name; the event key value, no output, stays.
  CallbackScene keys(1, Connectors(tdb::Cluster({tdb::Scalar(kBool).Name("Discard?"), tdb::Scalar(kI16).Name("Char")}),
                                   tdb::Cluster({tdb::Scalar(kI16).Name("Char"), tdb::Scalar(kI16).Name("VKey")})));
  keys.body = [](CallbackVI &vi) { vi.Set<int16>(1, 1, int16(vi.Get<int16>(5, 0) + 1)); };
  const EventRef key = KeyDownFilter();
  Append(q, key, 0);
  (void)CaptureDebugOutput([&] { EXPECT_EQ(Call(q, keys, 0), kErrNone); });
  EXPECT_EQ(static_cast<KeyEvent *>(key.get())->Rec().character, 'b');
  EXPECT_EQ(static_cast<KeyEvent *>(key.get())->Rec().vkey, 3);

  // Application Exit?: the first byte of the output decides whether the
  // quit goes on, as an event structure's discard would.
  CallbackScene exits(1, Connectors(tdb::Cluster({tdb::Scalar(kBool).Name("Discard?")}), tdb::Scalar(kVoid)));
  const struct {
    const char *what;
    uInt8 discard;
    int32 quitCalls;
  } cases[] = {{"kept: the quit goes on", 0, 1}, {"discarded: it does not", 1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QuitContinuationReset();
    exits.body = [&](CallbackVI &vi) { vi.Set<uInt8>(1, 0, c.discard); };
    AppExitEventRec rec{};
    InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeAppExit_, kEvLevelApp);
    ASSERT_EQ(PushAppExitData(nullptr), 0);
    Append(q, EventRef::Adopt(new AppExitEvent(rec)), 0);
    EXPECT_EQ(Call(q, exits, 0), kErrNone);
    EXPECT_EQ(QuitContinuationState().calls, c.quitCalls);
    EXPECT_EQ(FilterDataCount(), 0) << "the filter event was completed";
    WFlushEventKind(kEvtQuitRequest);
  }
}

TEST_F(EventCallbackTest, AnEventDataParameterThatDoesNotMatchTheRecordIsRefused) {
  // A built-in record is read as the parameter's type and written back
  // through it: a string or array over a number, or a number over the
  // record's path handle, would take one for the other. The VI does not
  // run, the call answers 1 and the event is completed as after a failed
  // run: out of the queue, held by nobody else, its record untouched.
  const tdb::Desc discardOut = tdb::Cluster({tdb::Scalar(kBool).Name("Discard?"), tdb::Scalar(kI32).Name("Char")});
  const struct {
    const char *what;
    bool keyEvent;  // else an Open Document event carrying a path
    tdb::Desc eventIn;
    tdb::Desc eventOut;
  } cases[] = {
      {"string over the character", true, tdb::Cluster({tdb::Str().Name("Char")}),
       tdb::Cluster({tdb::Scalar(kBool).Name("Discard?"), tdb::Str().Name("Char")})},
      {"array over the key value", true, tdb::Cluster({tdb::Scalar(kI16).Name("Char"), tdb::Array({-1}, tdb::Scalar(kI32)).Name("VKey")}),
       discardOut},
      {"number over the path", false, tdb::Cluster({tdb::Scalar(kI32).Name("Where")}),
       tdb::Cluster({tdb::Scalar(kBool).Name("Discard?"), tdb::Scalar(kI32).Name("Where")})},
      {"string over the path", false, tdb::Cluster({tdb::Str().Name("Where")}), discardOut},
  };
  const int32 q = NewQueue();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    CallbackScene scene(1, Connectors(c.eventOut, c.eventIn));
    scene.body = [](CallbackVI &vi) { vi.Set<int32>(1, 1, 0x5A5A5A5A); };
    EventRef event;
    Path path = nullptr;
    if (c.keyEvent) {
      event = KeyDownFilter();
    } else {
      PathEventRec rec{};
      InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeOpenDocument_, kEvLevelApp);
      rec.path = path = FEmptyPath(nullptr);
      ASSERT_NE(path, nullptr);
      event = EventRef::Adopt(new PathEvent(rec));
    }
    Append(q, event, 0);
    MgErr result = -1;
    const std::string log = CaptureDebugOutput([&] { result = Call(q, scene, 0); });
    EXPECT_EQ(result, kErrArg);
    EXPECT_EQ(scene.runs, 0) << "the VI did not run";
    EXPECT_NE(log.find("CallEventCallbackVI: the event data parameter does not match the event's fields"),
              std::string::npos);
    EXPECT_EQ(Queued(q), 0) << "the event left the queue";
    EXPECT_EQ(event.Count(), 1) << "no one else holds the event";
    if (c.keyEvent) {
      EXPECT_EQ(static_cast<KeyEvent *>(event.get())->Rec().character, 'a');
      EXPECT_EQ(static_cast<KeyEvent *>(event.get())->Rec().vkey, 3);
    } else {
      EXPECT_EQ(static_cast<PathEvent *>(event.get())->Rec().path, path);
    }
  }
}

TEST_F(EventCallbackTest, CommonDataHoldingAHandleIsNotReadFromTheHeader) {
  // The header's source, type, time and reference are plain words: a
  // common-data parameter with a string where the type lies would read
  // the event type as a handle. The VI runs without that parameter filled.
  std::vector<Connector> connectors = Connectors(tdb::Scalar(kVoid), tdb::Scalar(kVoid));
  connectors[7].type = tdb::Cluster({tdb::Scalar(kI32), tdb::Str()});
  CallbackScene scene(1, connectors);
  uInt32 typeWord = 1;
  scene.body = [&](CallbackVI &vi) { typeWord = vi.Get<uInt32>(7, 4); };
  const int32 q = NewQueue();
  Append(q, KeyDownFilter(), 0);
  MgErr result = -1;
  const std::string log = CaptureDebugOutput([&] { result = Call(q, scene, 0); });
  EXPECT_EQ(result, kErrNone);
  EXPECT_EQ(scene.runs, 1);
  EXPECT_EQ(typeWord, 0u) << "the string stays empty";
  EXPECT_NE(log.find("CallEventCallbackVI: common event data not copied"), std::string::npos);
}

TEST_F(EventCallbackTest, AFilterEventNoCallbackRunsForIsCompletedAsDiscarded) {
  // Refused at the depth limit, or no instance reserved: the Application
  // Exit? event leaves the queue completed as discarded, so the data its
  // producer stored is released and the quit does not go on.
  CallbackScene scene(1, Connectors(tdb::Cluster({tdb::Scalar(kBool).Name("Discard?")}), tdb::Scalar(kVoid)));
  scene.body = [](CallbackVI &vi) { vi.Set<uInt8>(1, 0, 0); };
  const int32 q = NewQueue();
  evo::EventQueueObject *queue = evo::LookUpQueue(q);
  ASSERT_NE(queue, nullptr);
  const struct {
    const char *what;
    std::function<void(bool)> refuse;  // true: set up the refusal; false: undo it
    MgErr expected;
  } cases[] = {
      {"depth limit", [&](bool on) { queue->callbackDepth = on ? evo::kCallbackMaxDepth : 0; }, evo::kErrCallbackTooDeep},
      {"closing pool", [&](bool on) { scene.pool->closing = on ? 1 : 0; }, kErrNotAClient},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QuitContinuationReset();
    AppExitEventRec rec{};
    InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeAppExit_, kEvLevelApp);
    ASSERT_EQ(PushAppExitData(nullptr), 0);
    ASSERT_EQ(FilterDataCount(), 1);
    Append(q, EventRef::Adopt(new AppExitEvent(rec)), 0);
    c.refuse(true);
    MgErr result = -1;
    (void)CaptureDebugOutput([&] { result = Call(q, scene, 0); });
    c.refuse(false);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(scene.runs, 0);
    EXPECT_EQ(Queued(q), 0);
    EXPECT_EQ(FilterDataCount(), 0) << "the producer's data was released";
    EXPECT_EQ(QuitContinuationState().calls, 0) << "completed as discarded";
    WFlushEventKind(kEvtQuitRequest);
  }
}

// The thread, direction and depth cases in a process of their own: a
// 32-bit sanitizer process runs out of room for a new thread after a
// handful of these tests.
class EventCallbackLimitsTest : public EventCallbackTest {};

TEST_F(EventCallbackLimitsTest, AFilterCallbackOffTheUserInterfaceThreadIsReportedAndCompletedThere) {
  CallbackScene scene(1, Connectors(tdb::Cluster({tdb::Scalar(kBool).Name("Discard?")}), tdb::Scalar(kVoid)));
  std::thread::id ranOn;
  scene.body = [&](CallbackVI &) { ranOn = std::this_thread::get_id(); };
  const int32 q = NewQueue();
  Append(q, KeyDownFilter(), 0);
  std::thread::id foreignId;
  MgErr result = -1;
  const std::string log = CaptureDebugOutput([&] {
    std::thread foreign([&] {
      foreignId = std::this_thread::get_id();
      result = Call(q, scene, 0);
      MaybeReleaseExtraEC(1);
    });
    foreign.join();
  });
  EXPECT_EQ(result, kErrNone);
  EXPECT_EQ(ranOn, foreignId) << "the VI ran on the dispatching thread";
  EXPECT_NE(log.find("Filter Event callback not in UI!"), std::string::npos);
  EXPECT_EQ(log.find("ProcessFilterEvent: No Matching event found"), std::string::npos) << "not completed there";
  const std::string posted = CaptureDebugOutput([] { EXPECT_EQ(RunPostedCalls(), 1); });
  EXPECT_NE(posted.find("ProcessFilterEvent: No Matching event found"), std::string::npos)
      << "the completion ran on the user-interface thread";
}

TEST_F(EventCallbackLimitsTest, DirectionsAndAnEmptyQueueAreReported) {
  // The event data as an output, the event data out as an input.
  std::vector<Connector> connectors = Connectors(tdb::Cluster({tdb::Scalar(kBool)}), tdb::Scalar(kI32));
  connectors[1].flags = kIn;
  connectors[5].flags = kOut;
  CallbackScene scene(1, connectors);
  bool ranWithUser = false;
  scene.body = [&](CallbackVI &vi) { ranWithUser = vi.Get<int32>(4) == 8; };
  const int32 q = NewQueue();
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Call(q, scene, 8), kErrNone); });
  EXPECT_NE(log.find("CallEventCallbackVI: Param 1 - tdIndOnlyMask wrong"), std::string::npos);
  EXPECT_NE(log.find("CallEventCallbackVI: Param 5 - tdIndOnlyMask wrong"), std::string::npos);
  EXPECT_EQ(log.find("Param 4"), std::string::npos);
  EXPECT_NE(log.find("CallEventCallbackVI: No Event Data"), std::string::npos);
  EXPECT_TRUE(ranWithUser) << "the callback runs without event";
}

TEST_F(EventCallbackLimitsTest, The21stNestedCallbackOfAQueueIsRefusedAndItsEventDropped) {
  // Each callback generates the user event again, handled by itself: the
  // calls nest. The 20th call appends an event and calls once more
  // directly: the 21st is refused with 2. Its event leaves the queue, so
  // the next event generated is the one the next callback sees.
  const int32 offset = 0;
  const uInt32 event = CreateUserEvent(&offset, kI32TD);
  ASSERT_NE(event, 0u);
  CallbackScene scene(evo::kCallbackMaxDepth, Connectors(tdb::Scalar(kVoid), tdb::Scalar(kI32)));
  scene.Prepare();
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, nullptr, 0,
                                       int32(event), int32(kCallbackRef), 0),
            0);
  std::vector<int32> seen;
  MgErr refused = -1;
  int32 queuedAfterRefusal = -1;
  scene.body = [&](CallbackVI &vi) {
    const int32 value = vi.Get<int32>(5);
    seen.push_back(value);
    if (value < evo::kCallbackMaxDepth) {
      const int32 next = value + 1;
      EXPECT_EQ(PostZRUserEvent(event, &next), kErrNone);
    } else if (value == evo::kCallbackMaxDepth) {
      UserEventRec rec{};
      InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone);
      Append(q, EventRef::Adopt(new UserEvent(rec)), int32(event));
      refused = Call(q, scene, 0);
      queuedAfterRefusal = Queued(q);
    }
  };
  const int32 first = 1;
  const std::string log = CaptureDebugOutput([&] { ASSERT_EQ(PostZRUserEvent(event, &first), kErrNone); });
  EXPECT_EQ(refused, evo::kErrCallbackTooDeep);
  EXPECT_EQ(queuedAfterRefusal, 0) << "the refused event was dropped";
  EXPECT_NE(log.find("the event is dropped"), std::string::npos);
  ASSERT_EQ(seen.size(), size_t(evo::kCallbackMaxDepth));
  for (int32 i = 0; i < evo::kCallbackMaxDepth; ++i) EXPECT_EQ(seen[size_t(i)], i + 1);
  // The depth is back to 0 and the next event is the callback's own.
  const int32 later = 100;
  ASSERT_EQ(PostZRUserEvent(event, &later), kErrNone);
  ASSERT_EQ(seen.size(), size_t(evo::kCallbackMaxDepth) + 1);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(Queued(q), 0);
  EXPECT_EQ(DestroyUserEvent(event), kErrNone);
}

}  // namespace
