// The data-sharing client's socket and thread service, with the test
// playing the client on loopback: connecting at once and later, addresses
// that make no connection, reads from the socket's buffer, writes retried
// while the connection is busy, release, the demonstration timer, threads
// woken through their own wakers and references taken from many threads.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "manager/occurrences/occurrence_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "tests/files/net/net_fixture.h"
#include "tests/support/posted_calls.h"
#include "zr/errors.h"
#include "zr/time.h"
#include "zr/waveform_com.h"
#include "zr/zr_async_socket.h"

namespace {

// The client's callback object: records every notification with its slot
// and argument, and may act when data is announced.
struct TestClient : ZRSocketClient {
  struct Call {
    int32 slot;
    intptr_t argument;
    bool insideConnect;
  };
  std::mutex mutex;
  std::vector<Call> calls;
  std::atomic<int32> refs{1};
  int32 connectAnswer = 0x1234;
  bool insideConnect = false;  // set by the test around a connect call
  std::function<void(TestClient *)> onData;

  TestClient();
  void Record(int32 slot, intptr_t argument) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back({slot, argument, insideConnect});
  }
  std::vector<Call> Calls(int32 slot) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Call> out;
    for (const Call &c : calls)
      if (c.slot == slot) out.push_back(c);
    return out;
  }
  size_t Count(int32 slot) { return Calls(slot).size(); }

  static TestClient *Self(ZRSocketClient *c) { return static_cast<TestClient *>(c); }
  static int32 ZR_STDCALL QueryInterface(ZRSocketClient *, const void *, void **) { return kHrFail; }
  static int32 ZR_STDCALL AddRef(ZRSocketClient *c) { return ++Self(c)->refs; }
  static int32 ZR_STDCALL Release(ZRSocketClient *c) { return --Self(c)->refs; }
  static int32 ZR_STDCALL Connected(ZRSocketClient *c, int32 result) {
    Self(c)->Record(3, result);
    return Self(c)->connectAnswer;
  }
  static int32 ZR_STDCALL Unused(ZRSocketClient *) { return kHrNotImplemented; }
  static int32 ZR_STDCALL DataAvailable(ZRSocketClient *c, intptr_t argument) {
    Self(c)->Record(5, argument);
    if (Self(c)->onData) Self(c)->onData(Self(c));
    return 0;
  }
  static int32 ZR_STDCALL WriteDone(ZRSocketClient *c, int32 result) {
    Self(c)->Record(6, result);
    return 0;
  }
  static int32 ZR_STDCALL Closed(ZRSocketClient *c, int32 result) {
    Self(c)->Record(7, result);
    return 0;
  }
};
const ZRSocketClientOps kClientOps = {TestClient::QueryInterface, TestClient::AddRef,        TestClient::Release,
                                      TestClient::Connected,      TestClient::Unused,        TestClient::DataAvailable,
                                      TestClient::WriteDone,      TestClient::Closed};
TestClient::TestClient() { operations = &kClientOps; }

// A string object of the client, over a std::string.
struct TestText : FlexBuffer {
  std::string text;
  TestText();
  static TestText *Self(FlexBuffer *b) { return static_cast<TestText *>(b); }
  static int32 ZR_STDCALL QueryInterface(FlexBuffer *, const void *, void **) { return kHrFail; }
  static int32 ZR_STDCALL Count(FlexBuffer *) { return 1; }
  static uInt8 *ZR_STDCALL Pointer(FlexBuffer *b) { return reinterpret_cast<uInt8 *>(Self(b)->text.data()); }
  static int32 ZR_STDCALL Length(FlexBuffer *b) { return int32(Self(b)->text.size()); }
  static int32 ZR_STDCALL SetLength(FlexBuffer *b, int32 length, int32) {
    Self(b)->text.assign(size_t(length), '?');
    return 0;
  }
  static void ZR_STDCALL Destroy(FlexBuffer *, int32) {}
};
const FlexBufferOps kTextOps = {TestText::QueryInterface, TestText::Count,     TestText::Count,
                                TestText::Pointer,        TestText::Length,    TestText::Pointer,
                                TestText::SetLength,      TestText::Destroy};
TestText::TestText() { operations = &kTextOps; }

constexpr int32 kPendingHr = int32(0x800A4687u);  // network error 55

uInt32 AlmostTwoSecondsBehind() { return MilliSecs() - 1990; }

class ZRSocketTest : public NetTest {
 protected:
  static void SetUpTestSuite() {
    NetTest::SetUpTestSuite();
    ASSERT_EQ(InitZRSocketJar(), kErrNone);
  }
  void SetUp() override {
    socket_ = static_cast<ZRAsyncSocket *>(CreateZRClassInstance(1));
    ASSERT_NE(socket_, nullptr);
  }
  void TearDown() override {
    SetZRSocketClock(nullptr);
    if (socket_) {
      while (socket_->operations->Release(socket_) > 0) {
      }
    }
    NetTest::TearDown();
  }
  int32 Connect(const std::string &address, int32 timeout) {
    client_.insideConnect = true;
    const int32 result = socket_->operations->Connect(socket_, &client_, nullptr, address.c_str(), timeout);
    client_.insideConnect = false;
    return result;
  }
  // Connects the socket to a loopback listener and takes the server's end.
  void ConnectPair() {
    const NCConnID listener = Listen(0, &port_);
    const int32 result = Connect("127.0.0.1:" + std::to_string(port_), -1);
    EXPECT_TRUE(result == kPendingHr || result == client_.connectAnswer) << result;
    NetEvents accepted;
    MgErr wait = NCWaitOnListen(listener, -1, NetEvents::Callback, &accepted, &server_, nullptr);
    ASSERT_TRUE(wait == 0 || wait == kNCErrPending) << wait;
    ASSERT_TRUE(PumpUntil([&] { return client_.Count(3) == 1 && (wait == 0 || accepted.Count() == 1); }));
    if (wait == kNCErrPending) server_ = accepted.At(0).event.newConnOrCount;
    ASSERT_NE(server_, 0u);
    Track(server_);
    EXPECT_EQ(client_.Calls(3)[0].argument, 0);
    EXPECT_EQ(socket_->lastResult, 0);
    ASSERT_TRUE(PumpUntil([&] { return socket_->waiting == 1; }));  // the background read
  }
  // Reads from the server's end until n bytes came (pumping meanwhile).
  std::string ServerReceive(size_t n) {
    std::string got;
    std::vector<char> chunk(65536);
    EXPECT_TRUE(PumpUntil([&] {
      int32 count = int32(chunk.size());
      if (NCReadConn(server_, chunk.data(), &count, 0, nullptr, nullptr, kNCReadImmediate) == 0)
        got.append(chunk.data(), size_t(count));
      return got.size() >= n;
    }));
    return got;
  }

  ZRAsyncSocket *socket_ = nullptr;
  TestClient client_;
  NCConnID server_ = 0;
  uInt16 port_ = 0;
};

TEST_F(ZRSocketTest, TheFactoryMakesClassesOneThreeFourAndEightOnly) {
  EXPECT_EQ(socket_->refCount, 1);
  EXPECT_EQ(socket_->conn, 0u);
  EXPECT_NE(socket_->cookie, 0u);
  auto *service = static_cast<ThreadService *>(CreateZRClassInstance(8));
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->refCount, 1);
  int32 out = 0;
  EXPECT_EQ(service->operations->AddFour(service, 38, &out), 0);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(service->operations->QueryInterface(service, nullptr, nullptr), int32(0x80004005u));
  EXPECT_EQ(service->operations->Release(service), 0);
  for (int32 classId : {0, 2, 7, 9, 3002, 5001, -1}) EXPECT_EQ(CreateZRClassInstance(classId), nullptr) << classId;
  // Classes 3 and 4: a DBL waveform object and a waveform-array object.
  for (int32 classId : {3, 4}) {
    auto *made = static_cast<WaveformComObject *>(CreateZRClassInstance(classId));
    ASSERT_NE(made, nullptr) << classId;
    EXPECT_EQ(made->kind, kWaveformKindDBL);
    EXPECT_EQ(made->com.operations, WaveformComVTable(classId == 3 ? 1 : 2));
    EXPECT_EQ(static_cast<const WaveformOps *>(made->com.operations)->Release(&made->com), 1);
  }

  const ZRAsyncSocketOps *ops = socket_->operations;
  EXPECT_EQ(ops->QueryInterface(socket_, nullptr, nullptr), int32(0x80004005u));
  for (auto slot : {ops->Unused4, ops->Unused5, ops->Unused7}) EXPECT_EQ(slot(socket_), int32(0x80004001u));
  EXPECT_EQ(ops->SetLastResult(socket_, 77), 77);
  EXPECT_EQ(ops->GetLastResult(socket_), 77);
}

TEST_F(ZRSocketTest, NetworkResultsBecomeHResults) {
  const struct {
    MgErr err;
    uInt32 hresult;
  } cases[] = {{0, 0}, {55, 0x800A4687u}, {1, 0x800A4651u}, {57, 0x800A4689u}, {66, 0x800A4692u}};
  for (const auto &c : cases) EXPECT_EQ(uInt32(NetErrToHResult(c.err)), c.hresult) << c.err;
}

TEST_F(ZRSocketTest, AddressesThatMakeNoConnection) {
  const struct {
    const char *what;
    std::string address;
    int32 result;
  } cases[] = {
      {"port not a number", "127.0.0.1:http", 1},
      {"port with a sign", "127.0.0.1:-80", 1},
      {"no port", "127.0.0.1:", 1},
      {"port too large", "127.0.0.1:65536", 1},
      {"no colon", "127.0.0.1", 1},
      {"longer than 255", std::string(251, 'a') + ".b:80", 1},
  };
  for (const auto &c : cases) {
    socket_->lastResult = 99;
    EXPECT_EQ(Connect(c.address, -1), c.result) << c.what;
    EXPECT_EQ(socket_->conn, 0u) << c.what;
    EXPECT_EQ(socket_->lastResult, 99) << c.what;
    EXPECT_EQ(client_.Count(3), 0u) << c.what;
  }
}

TEST_F(ZRSocketTest, AConnectThatEndsAtOnceCallsTheClientBeforeReturning) {
  uInt16 port = 0;
  Listen(0, &port);
  // A time-out of 0 lets the connect either succeed or time out at once.
  const int32 result = Connect("127.0.0.1:" + std::to_string(port), 0);
  EXPECT_EQ(result, client_.connectAnswer);
  const auto calls = client_.Calls(3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].insideConnect);
  EXPECT_NE(calls[0].argument, kPendingHr);
  EXPECT_EQ(calls[0].argument, socket_->lastResult);
}

TEST_F(ZRSocketTest, APendingConnectNotifiesLaterAndTheAddressIsKept) {
  ASSERT_NO_FATAL_FAILURE(ConnectPair());
  EXPECT_FALSE(client_.Calls(3)[0].insideConnect);
  TestText text;
  EXPECT_EQ(socket_->operations->Address(socket_, &text), 0);
  EXPECT_EQ(text.text, "127.0.0.1:" + std::to_string(port_));
}

TEST_F(ZRSocketTest, ReadsTakeTheBufferThenWhatHasArrived) {
  ASSERT_NO_FATAL_FAILURE(ConnectPair());
  std::vector<std::string> got;
  client_.onData = [&](TestClient *) {
    if (!got.empty()) return;
    char buffer[16];
    int32 count = -1;
    // Two of the four buffered bytes, then a 10-byte read with two left.
    EXPECT_EQ(socket_->operations->Read(socket_, buffer, 2, &count), 0);
    got.emplace_back(buffer, size_t(count));
    Send(server_, "efgh");
    WaitReadable(socket_->conn);
    EXPECT_EQ(socket_->operations->Read(socket_, buffer, 10, &count), 0);
    got.emplace_back(buffer, size_t(count));
  };
  Send(server_, "abcd");
  ASSERT_TRUE(PumpUntil([&] { return client_.Count(5) == 1; }));
  EXPECT_EQ(client_.Calls(5)[0].argument, 0);
  EXPECT_EQ(got, (std::vector<std::string>{"ab", "cdefgh"}));
  // The next background read is pending again: nothing to read meanwhile.
  EXPECT_EQ(socket_->waiting, 1);
  char buffer[4];
  int32 count = -1;
  EXPECT_EQ(socket_->operations->Read(socket_, buffer, 4, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ZRSocketTest, DataAlreadyThereIsAnnouncedThroughAPostedCall) {
  ASSERT_NO_FATAL_FAILURE(ConnectPair());
  std::vector<std::string> got;
  client_.onData = [&](TestClient *) {
    char buffer[16];
    int32 count = -1;
    EXPECT_EQ(socket_->operations->Read(socket_, buffer, 16, &count), 0);
    got.emplace_back(buffer, size_t(count));
    if (got.size() > 1) return;
    // More arrives before the socket asks again: its next read finds
    // the bytes there at once.
    Send(server_, "more");
    WaitReadable(socket_->conn);
  };
  // The main loop's queue, emptied of what earlier tests left.
  ASSERT_EQ(WEventQueueInit(1), kErrNone);
  RunPostedCalls();
  Send(server_, "abcd");
  ASSERT_TRUE(PumpUntil([&] { return client_.Count(5) == 1; }));
  // No read is pending: the bytes sit in the socket's buffer and the
  // client hears of them only from the main loop.
  EXPECT_EQ(socket_->waiting, 0);
  EXPECT_EQ(socket_->available, 4);
  EXPECT_EQ(client_.Count(5), 1u);
  EXPECT_GE(RunPostedCalls(), 1);
  const auto notices = client_.Calls(5);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].argument, 0);
  EXPECT_EQ(got, (std::vector<std::string>{"abcd", "more"}));
  // The posted call started the next background read.
  EXPECT_EQ(socket_->waiting, 1);
  EXPECT_EQ(RunPostedCalls(), 0);
  EXPECT_EQ(client_.Count(5), 2u);
}

TEST_F(ZRSocketTest, AWriteWhileTheConnectionIsBusyIsRetried) {
  ASSERT_NO_FATAL_FAILURE(ConnectPair());
  // An earlier write that cannot finish until the server reads.
  const std::string big(8 << 20, 'b');
  int32 count = int32(big.size());
  NetEvents bigDone;
  ASSERT_EQ(NCWriteConn(socket_->conn, big.data(), &count, -1, NetEvents::Callback, &bigDone), kNCErrPending);
  std::atomic<int32> result{-1};
  std::thread writer([&] { result = socket_->operations->Write(socket_, "xyz", 3, -1); });
  const std::string got = ServerReceive(big.size() + 3);
  // Write completions reach the writer through this thread's servicing.
  EXPECT_TRUE(PumpUntil([&] { return result.load() != -1 && bigDone.Count() == 1; }));
  writer.join();
  EXPECT_EQ(result.load(), 0);
  ASSERT_EQ(got.size(), big.size() + 3);
  EXPECT_EQ(got.substr(big.size()), "xyz");
  EXPECT_EQ(client_.Count(6), 1u);
  EXPECT_EQ(client_.Calls(6)[0].argument, 0);
  EXPECT_EQ(socket_->lastResult, 0);
}

TEST_F(ZRSocketTest, ReleaseToZeroClosesAndNotifiesOnce) {
  ASSERT_NO_FATAL_FAILURE(ConnectPair());
  EXPECT_EQ(client_.refs.load(), 2);  // held by the socket
  EXPECT_EQ(socket_->operations->AddRef(socket_), 2);
  EXPECT_EQ(socket_->operations->Release(socket_), 1);
  EXPECT_EQ(client_.Count(7), 0u);
  EXPECT_EQ(socket_->operations->Release(socket_), 0);
  socket_ = nullptr;
  // The server sees the end; nothing reaches the client after the one
  // notification, however the cancelled background read ends.
  char byte;
  ASSERT_TRUE(PumpUntil([&] {
    int32 n = 1;
    return NCReadConn(server_, &byte, &n, 0, nullptr, nullptr, kNCReadImmediate) == kNCErrClosed;
  }));
  ASSERT_EQ(client_.Count(7), 1u);
  EXPECT_EQ(client_.Calls(7)[0].argument, 0);
  EXPECT_EQ(client_.refs.load(), 1);
  EXPECT_EQ(client_.calls.size(), 2u);  // connect and close
}

TEST_F(ZRSocketTest, ThePeerClosingNotifiesTheClient) {
  ASSERT_NO_FATAL_FAILURE(ConnectPair());
  ASSERT_EQ(NCClose(server_), 0);
  ASSERT_TRUE(PumpUntil([&] { return client_.Count(7) == 1; }));
  EXPECT_EQ(uInt32(client_.Calls(7)[0].argument), 0x800A4692u);
}

TEST_F(ZRSocketTest, TheDemonstrationAddressNotifiesOnItsTimerWithoutAConnection) {
  // The timer's clock runs 1990 ms behind, so each notification's
  // successor is due 10 ms after it is set.
  SetZRSocketClock(AlmostTwoSecondsBehind);
  EXPECT_EQ(Connect(kZRDemoServerAddress, -1), 0);
  EXPECT_EQ(socket_->conn, 0u);
  EXPECT_EQ(socket_->addressText, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return client_.Count(5) >= 3; }));
  for (const auto &call : client_.Calls(5)) EXPECT_EQ(call.argument, 0);
  EXPECT_EQ(client_.Count(3), 0u);
  EXPECT_EQ(socket_->conn, 0u);
  EXPECT_EQ(socket_->operations->Close(socket_), 0);
  EXPECT_EQ(socket_->demoOccurrence, 0u);
  EXPECT_EQ(socket_->demoHandler, 0u);
  EXPECT_EQ(client_.Count(7), 1u);
}

// The engine's millisecond clock, held by the test: the timer thread and
// the socket both read it, so a firing happens exactly when the clock
// reaches the time set.
class ZRSocketClockTest : public ZRSocketTest {
 protected:
  static inline std::atomic<uInt32> now_{0};
  static uInt32 TestClock() { return now_.load(); }
  void SetUp() override {
    now_ = MilliSecs();
    MilliSecsSetSource(TestClock);
    ZRSocketTest::SetUp();
  }
  void TearDown() override {
    ZRSocketTest::TearDown();
    MilliSecsSetSource(nullptr);
  }
  // Moves the clock and runs what fell due on this thread.
  static void AdvanceTo(uInt32 now) {
    now_ = now;
    OccurTimerRearm();
    EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
  }
};

TEST_F(ZRSocketClockTest, TheDemonstrationTimerNotifiesEveryTwoThousandMilliseconds) {
  const uInt32 start = now_.load();
  EXPECT_EQ(Connect(kZRDemoServerAddress, -1), 0);
  const struct {
    uInt32 at;
    size_t notices;
  } steps[] = {{1, 0}, {1999, 0}, {2000, 1}, {2001, 1}, {3999, 1}, {4000, 2}, {5999, 2}, {6000, 3}};
  for (const auto &step : steps) {
    AdvanceTo(start + step.at);
    // A notice that is due may come through the timer thread: wait for
    // it; one that is not due is never there.
    if (step.notices) {
      EXPECT_TRUE(PumpUntil([&] { return client_.Count(5) >= step.notices; })) << step.at;
    }
    EXPECT_EQ(client_.Count(5), step.notices) << step.at;
  }
  EXPECT_EQ(socket_->operations->Close(socket_), 0);
  AdvanceTo(start + 8000);
  EXPECT_EQ(client_.Count(5), 3u);
  EXPECT_EQ(client_.Count(3), 0u);
  EXPECT_EQ(socket_->conn, 0u);
}

TEST_F(ZRSocketTest, ReferencesFromSeveralThreadsAreExact) {
  auto *service = static_cast<ThreadService *>(CreateZRClassInstance(8));
  ASSERT_NE(service, nullptr);
  constexpr int kThreads = 4, kRounds = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        socket_->operations->AddRef(socket_);
        service->operations->AddRef(service);
      }
      for (int i = 0; i < kRounds; ++i) {
        socket_->operations->Release(socket_);
        service->operations->Release(service);
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(socket_->refCount, 1);
  EXPECT_EQ(service->refCount, 1);
  EXPECT_EQ(client_.Count(7), 0u);
  EXPECT_EQ(service->operations->Release(service), 0);
}

// A thread of the service: arms a handler on its occurrence, then waits
// to be woken and services its handlers until the handler has run.
struct ServiceThread {
  ThreadService *service = nullptr;
  Occurrence occurrence = 0;
  ThThread *thread = nullptr;
  std::atomic<int32> wakerCalls{0};
  std::atomic<bool> handled{false};
  std::counting_semaphore<> wake{0};
  std::binary_semaphore armed{0}, done{0};

  static void ZR_STDCALL Waker(void *argument) {
    auto *self = static_cast<ServiceThread *>(argument);
    ++self->wakerCalls;
    self->wake.release();
  }
  static void Handler(void *argument) { static_cast<ServiceThread *>(argument)->handled = true; }
  static int32 ZR_STDCALL Run(void *argument) {
    auto *self = static_cast<ServiceThread *>(argument);
    self->thread = ThThreadGetCurrent();
    const OccurHdlr handler = AllocOccurHdlr(self->occurrence, Handler, self);
    EXPECT_EQ(OnOccurrence(handler, 1), kErrNone);
    self->armed.release();
    // Only a waker call lets the thread look at its handlers.
    while (!self->handled && self->wake.try_acquire_for(std::chrono::seconds(10)))
      self->service->operations->ServiceOccurrences(self->service);
    DeallocOccurHdlr(handler);
    self->done.release();
    return 0;
  }
};

TEST_F(ZRSocketTest, EachServiceThreadIsWokenThroughItsOwnWaker) {
  auto *service = static_cast<ThreadService *>(CreateZRClassInstance(8));
  ASSERT_NE(service, nullptr);
  ServiceThread first, second;
  for (ServiceThread *t : {&first, &second}) {
    t->service = service;
    t->occurrence = AllocOccur();
    ASSERT_NE(t->occurrence, 0u);
    ASSERT_EQ(service->operations->CreateThread(service, ServiceThread::Run, t, ServiceThread::Waker, t), 0);
    ASSERT_TRUE(t->armed.try_acquire_for(std::chrono::seconds(10)));
  }
  EXPECT_EQ(service->thread, second.thread);
  // The thread made first is woken through its own waker, not the latest.
  ASSERT_EQ(Occur(first.occurrence), kErrNone);
  ASSERT_TRUE(first.done.try_acquire_for(std::chrono::seconds(10)));
  EXPECT_TRUE(first.handled);
  EXPECT_GE(first.wakerCalls.load(), 1);
  EXPECT_EQ(second.wakerCalls.load(), 0);
  ASSERT_EQ(Occur(second.occurrence), kErrNone);
  ASSERT_TRUE(second.done.try_acquire_for(std::chrono::seconds(10)));
  EXPECT_TRUE(second.handled);
  for (ServiceThread *t : {&first, &second}) {
    EXPECT_EQ(service->operations->DestroyThread(service, t->thread), 0);
    DeallocOccur(t->occurrence);
  }
  EXPECT_EQ(service->thread, nullptr);
  EXPECT_EQ(service->operations->Release(service), 0);
}

}  // namespace
