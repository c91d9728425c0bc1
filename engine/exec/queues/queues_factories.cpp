// The two factories of the engine: made at start-up, deleted at shutdown.
#include "exec/queues/queues_internal.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/queues.h"

namespace {
class QueueMechFactory final : public MechFactory {
 public:
  // The null counter is what makes IsNotifier() false for this factory.
  QueueMechFactory() : MechFactory(nullptr) {}
  MechUnit *MakeUnit(LStrHandle name, int32 initialCapacity, int32 maximum, const TypeDesc *td,
                     bool lossy) override {
    return new QueueUnit(name, initialCapacity, maximum, td, lossy);
  }
};

class NotifierMechFactory final : public MechFactory {
 public:
  explicit NotifierMechFactory(uInt32 *counter) : MechFactory(counter) {}
  MechUnit *MakeUnit(LStrHandle name, int32 initialCapacity, int32 maximum, const TypeDesc *td,
                     bool lossy) override {
    return new NotifierUnit(name, initialCapacity, maximum, td, lossy);
  }
};

MechFactory *gQueueFactory = nullptr;
MechFactory *gNotifierFactory = nullptr;
uInt32 gNotificationCounter = 0;
}  // namespace

// The acquire load pairs with the release store in InitMechFactories, so a thread that sees the
// pointer also sees the finished factory.
MechFactory *QueueFactory(void) { return __atomic_load_n(&gQueueFactory, __ATOMIC_ACQUIRE); }
MechFactory *NotifierFactory(void) { return __atomic_load_n(&gNotifierFactory, __ATOMIC_ACQUIRE); }
uInt32 *NotifierSequenceCounter(void) { return &gNotificationCounter; }

MgErr InitMechFactories(void) {
  // A repeated call keeps the existing factories and reports success.
  if (gQueueFactory || gNotifierFactory) {
    DWarn("initializing twice???");
    return kErrNone;
  }
  MechFactory *notifiers = nullptr;
  MechFactory *queues = nullptr;
  // The constructors raise on failure. If the second one does, the notifier factory already exists
  // and is deleted below; if the first does, both pointers are still null and the delete does
  // nothing. Neither global is set until both factories are made.
  const MgErr err = ZRCallGuarded([&] {
    notifiers = new NotifierMechFactory(&gNotificationCounter);
    queues = new QueueMechFactory();
    return kErrNone;
  });
  if (err) {
    delete notifiers;
    return kErrMemFull;
  }
  __atomic_store_n(&gNotifierFactory, notifiers, __ATOMIC_RELEASE);
  __atomic_store_n(&gQueueFactory, queues, __ATOMIC_RELEASE);
  return kErrNone;
}

void UninitMechFactories(void) {
  DPrintf("QueueFactory Uninit");
  // The global becomes null before the factory is deleted, so later callers get null while the
  // destructor closes the remaining refnums. A second call deletes null, which does nothing.
  delete __atomic_exchange_n(&gQueueFactory, nullptr, __ATOMIC_ACQ_REL);
  DPrintf("NotifierFactory Uninit");
  delete __atomic_exchange_n(&gNotifierFactory, nullptr, __ATOMIC_ACQ_REL);
}
