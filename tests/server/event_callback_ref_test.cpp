// An event callback VI registered through a VI reference opened on a VI
// file: the registration prepares the reference's entry-point pool, whose
// instances are references of their own with proxy callers, and each
// event runs the VI's own compiled diagram with the event's parameters.
#include <thread>

#include "exec/events/event_callback_internal.h"
#include "tests/exec/events/event_struct_fixture.h"
#include "tests/exec/subvi/vi_ref_askers.h"
#include "tests/server/call_instrument_fixture.h"
#include "zr/event_filter.h"
#include "zr/events.h"
#include "zr/user_events.h"

namespace {
using namespace calltest;

constexpr uint8_t kVoid = 0x00, kU32 = 0x07;
constexpr uInt16 kIn = 0x100, kOut = 0;

// The connectors of a callback VI for an I32 user event: 0 void, 1 the
// event data out (void here), 2 and 3 void, 4 the user parameter, 5 the
// event's value, 6 the reference, 7 the common data. The diagram keeps
// the user parameter plus the event's value (connector 4 at table offset
// 60, connector 5 at 68).
Bytes CallbackVIFile(const std::string &name) {
  const tdb::Desc common = tdb::Cluster({tdb::Scalar(kI32), tdb::Scalar(kU32), tdb::Scalar(kU32), tdb::Scalar(kI32)});
  const tdb::Desc connectors = tdb::Function(
      0, {kOut, kOut, kOut, kOut, kIn, kIn, kIn, kIn},
      {tdb::Scalar(kVoid), tdb::Scalar(kVoid), tdb::Scalar(kVoid), tdb::Scalar(kVoid), tdb::Scalar(kI32),
       tdb::Scalar(kI32), tdb::Scalar(kU32), common});
  return VIWith(name, connectors,
                {
                    0x8B, 0x51, 0x3C,                    // mov edx, [ecx + 60]: the user parameter
                    0x8B, 0x12,                          // mov edx, [edx]
                    0x8B, 0x49, 0x44,                    // mov ecx, [ecx + 68]: the event's value
                    0x03, 0x11,                          // add edx, [ecx]
                    0x89, 0x95, 0x14, 0x02, 0x00, 0x00,  // mov [ebp + 532], edx: kept
                });
}

class CallbackRefTest : public CallTestOn<EventStructTest> {
 protected:
  static int32 Queued(int32 queueId) { return EventOracle::QueueInfo(queueId).queued; }
};

TEST_F(CallbackRefTest, AUserEventRunsTheVIOfTheRegisteredReference) {
  Path path = WriteVI("Callback.vi", CallbackVIFile("Callback.vi"));
  ASSERT_NE(path, nullptr);
  const uInt32 ref = OpenRef(path);
  FDestroyPath(&path);
  VI *vi = VIOf(ref);
  ASSERT_NE(vi, nullptr);

  const uInt32 event = NewI32UserEvent();
  ASSERT_NE(event, 0u);
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, nullptr, 0,
                                       int32(event), int32(ref), 1000),
            0);
  EXPECT_EQ(vi->proxyCallers.Count(), 2) << "the pool's first two instances, each with its proxy caller";

  for (const int32 value : {5, -30}) {
    SCOPED_TRACE(value);
    const int32 runs = Runs(vi);
    ASSERT_EQ(PostZRUserEvent(event, &value), kErrNone);
    EXPECT_EQ(Runs(vi), runs + 1) << "the VI ran before the generation returned";
    EXPECT_EQ(DSField<int32>(*vi->dataSpace, kKept), 1000 + value);
    EXPECT_EQ(Queued(q), 0) << "the callback took its event";
  }
  EXPECT_EQ(DestroyUserEvent(event), kErrNone);
  evo::ClosePreparedCallbackVIs();
  (void)RunPostedCalls();
  EXPECT_EQ(vi->proxyCallers.Count(), 0) << "the pool's references closed with their proxy callers";
  EXPECT_EQ(CloseVIRef(ref), kErrNone);
}

// Registrations from threads other than the main thread, in a process of
// their own (new threads late in a long sanitizer process under the
// emulator may find no room).
class CallbackRefThreadsTest : public CallbackRefTest {};

TEST_F(CallbackRefThreadsTest, TwoRegistrationsFromOtherThreadsAtOncePrepareOnePool) {
  // The preparation opens references and makes proxy callers: work of the
  // main thread, which both registrations post and wait for. The second
  // preparation finds the first one's pool.
  Path path = WriteVI("Callback.vi", CallbackVIFile("Callback.vi"));
  ASSERT_NE(path, nullptr);
  const uInt32 ref = OpenRef(path);
  FDestroyPath(&path);
  VI *vi = VIOf(ref);
  ASSERT_NE(vi, nullptr);
  const uInt32 event = NewI32UserEvent();
  ASSERT_NE(event, 0u);
  const int32 queues[2] = {NewQueue(), NewQueue()};
  (void)RunPostedCalls();
  int32 results[2] = {-1, -1};
  vireftest::Askers askers;
  for (int32 i = 0; i < 2; ++i) {
    ASSERT_TRUE(askers.Start([&, i] {
      results[i] = EventOracle::RegisterEvent(queues[i], kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0,
                                              nullptr, 0, int32(event), int32(ref), 100 * (i + 1));
    }));
  }
  ASSERT_TRUE(vireftest::Askers::AwaitPosted(2)) << "each preparation is posted to the main thread";
  EXPECT_EQ(vi->proxyCallers.Count(), 0) << "nothing is made off the main thread";
  ASSERT_TRUE(askers.Serve());
  askers.Join();
  for (int32 i = 0; i < 2; ++i) EXPECT_EQ(results[i], 0) << i;
  EXPECT_EQ(vi->proxyCallers.Count(), 2) << "one pool: its first two instances";

  const int32 value = 7;
  const int32 runs = Runs(vi);
  ASSERT_EQ(PostZRUserEvent(event, &value), kErrNone);
  EXPECT_EQ(Runs(vi), runs + 2) << "both registrations run the VI";
  for (const int32 q : queues) EXPECT_EQ(Queued(q), 0) << q;

  EXPECT_EQ(DestroyUserEvent(event), kErrNone);
  evo::ClosePreparedCallbackVIs();
  (void)RunPostedCalls();
  EXPECT_EQ(vi->proxyCallers.Count(), 0) << "the pool's references closed with their proxy callers";
  EXPECT_EQ(CloseVIRef(ref), kErrNone);
}

}  // namespace
