// Shared set-up of the network tests: the manager core, occurrences and
// the network layer are started once per program. The test's own thread
// runs the layer's poll handler and the time-outs it queues, so waits on
// it service its pending occurrences while they wait.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

// What the callbacks saw, in order.
struct NetEvents {
  struct Seen {
    NCEvt event;
    NCConnID conn;
    std::thread::id thread;
  };
  std::mutex mutex;
  std::vector<Seen> seen;

  static void Callback(NCEvt *event, NCConnID conn) {
    auto *self = static_cast<NetEvents *>(event->context);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->seen.push_back(Seen{*event, conn, std::this_thread::get_id()});
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size();
  }
  Seen At(size_t i) {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.at(i);
  }
};

class NetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), 0);
    ASSERT_EQ(NCInit(), 0);
    ASSERT_EQ(OccurSetThreadWaker(ThThreadGetIndex(nullptr), Wake, nullptr), 0);
  }
  void TearDown() override {
    for (NCConnID id : conns_) (void)NCClose(id);
  }
  static void Wake(void *) {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    woken_ = true;
    wakeCv_.notify_all();
  }
  // Services this thread's occurrences until pred holds (false after 10 s).
  template <typename Pred>
  static bool PumpUntil(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
      if (pred()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::unique_lock<std::mutex> lock(wakeMutex_);
      wakeCv_.wait_for(lock, std::chrono::milliseconds(5), [] { return woken_; });
      woken_ = false;
    }
  }
  NCConnID Track(NCConnID id) {
    conns_.push_back(id);
    return id;
  }
  static NCAddr Loopback(uInt16 port) {
    NCAddr a{};
    a.family = kNCFamilyIP;
    a.ip.address = 0x7F000001;
    a.ip.port = port;
    return a;
  }
  // A listener on a free loopback port.
  NCConnID Listen(int32 callbackThread, uInt16 *port) {
    const NCAddr local = Loopback(0);
    NCConnID id = 0;
    EXPECT_EQ(NCCreateListenerAddr(&local, &id, callbackThread, port), 0);
    EXPECT_NE(*port, 0);
    return Track(id);
  }
  // A connected pair: *client made by connecting, *server taken from the
  // listener.
  void Pair(int32 callbackThread, NCConnID *client, NCConnID *server) {
    uInt16 port = 0;
    const NCConnID listener = Listen(callbackThread, &port);
    NetEvents events;
    const NCAddr remote = Loopback(port);
    const MgErr err = NCConnectAddr(nullptr, &remote, NetEvents::Callback, &events, -1, client, callbackThread);
    ASSERT_TRUE(err == 0 || err == kNCErrPending) << err;
    Track(*client);
    MgErr wait = NCWaitOnListen(listener, -1, NetEvents::Callback, &events, server, nullptr);
    ASSERT_TRUE(wait == 0 || wait == kNCErrPending) << wait;
    const size_t expected = (err == kNCErrPending) + (wait == kNCErrPending);
    ASSERT_TRUE(PumpUntil([&] { return events.Count() == expected; }));
    for (size_t i = 0; i < expected; ++i) {
      const NCEvt e = events.At(i).event;
      ASSERT_EQ(e.err, 0) << e.what;
      if (e.what == kNCEvtAccept) *server = e.newConnOrCount;
    }
    ASSERT_NE(*server, 0u);
    Track(*server);
  }
  // Waits until the connection's socket has bytes (or an end) to read.
  static void WaitReadable(NCConnID id) {
    int32 fd = -1;
    ASSERT_EQ(NCGetSocket(id, &fd), 0);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
  }
  static void Send(NCConnID id, const std::string &bytes) {
    int32 count = int32(bytes.size());
    ASSERT_EQ(NCWriteConn(id, bytes.data(), &count, -1, NetEvents::Callback, nullptr), 0);
    ASSERT_EQ(count, int32(bytes.size()));
  }

  std::vector<NCConnID> conns_;
  NetEvents events_;  // outlives the connections closed in TearDown
  static inline std::mutex wakeMutex_;
  static inline std::condition_variable wakeCv_;
  static inline bool woken_ = false;
};
