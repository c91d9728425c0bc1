// Request/response round trips over a loopback TCP connection: through the
// engine's network layer against plain blocking sockets, in one run, with
// the ratio of their times. Both talk to the same echo thread, which uses
// plain blocking sockets. The goal is a ratio of at most 1.3 in a build
// without sanitizers.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "bench/ratio_reporter.h"
#include "zr/memory.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

namespace {
constexpr int kMessage = 64;

// An echo server on a loopback port, one connection at a time.
class Echo {
 public:
  Echo() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &size);
    port_ = ntohs(a.sin_port);
    listen(listener_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Echo() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  uInt16 port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      const int s = accept(listener_, nullptr, nullptr);
      if (s < 0) return;
      const int one = 1;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      char buffer[kMessage];
      for (;;) {
        int got = 0;
        while (got < kMessage) {
          const ssize_t n = recv(s, buffer + got, size_t(kMessage - got), 0);
          if (n <= 0) break;
          got += int(n);
        }
        if (got < kMessage || send(s, buffer, kMessage, MSG_NOSIGNAL) != kMessage) break;
      }
      close(s);
    }
  }
  int listener_ = -1;
  uInt16 port_ = 0;
  std::thread thread_;
};
Echo *gEcho;

struct Waiter {
  ThEvent *event = nullptr;
  std::atomic<int> err{0};
  static void Done(NCEvt *e, NCConnID) {
    auto *w = static_cast<Waiter *>(e->context);
    w->err = e->err;
    ThEventSignal(w->event);
  }
};

void EngineRoundTrip(benchmark::State &state) {
  Waiter w;
  (void)ThEventCreate(&w.event, nullptr, 0);
  NCAddr remote{};
  remote.family = kNCFamilyIP;
  remote.ip.address = 0x7F000001;
  remote.ip.port = gEcho->port();
  NCConnID conn = 0;
  MgErr err = NCConnectAddr(nullptr, &remote, Waiter::Done, &w, -1, &conn, 1);
  if (err == kNCErrPending) {
    ThEventWait(w.event);
    err = w.err;
  }
  if (err) {
    state.SkipWithError("connect failed");
    return;
  }
  int32 one = 1;
  (void)NCSetNoDelay(conn, 0, &one);
  char request[kMessage] = {}, reply[kMessage];
  for (auto _ : state) {
    int32 count = kMessage;
    if (NCWriteConn(conn, request, &count, -1, Waiter::Done, &w) != 0) {
      state.SkipWithError("write failed");
      break;
    }
    count = kMessage;
    err = NCReadConn(conn, reply, &count, -1, Waiter::Done, &w, kNCReadBuffered);
    if (err == kNCErrPending) {
      ThEventWait(w.event);
      err = w.err;
    }
    if (err) {
      state.SkipWithError("read failed");
      break;
    }
  }
  (void)NCClose(conn);
  ThEventDestroy(w.event);
}

void PlainRoundTrip(benchmark::State &state) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(gEcho->port());
  connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
  const int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  char request[kMessage] = {}, reply[kMessage];
  for (auto _ : state) {
    send(s, request, kMessage, MSG_NOSIGNAL);
    int got = 0;
    while (got < kMessage) {
      const ssize_t n = recv(s, reply + got, size_t(kMessage - got), 0);
      if (n <= 0) break;
      got += int(n);
    }
    if (got < kMessage) {
      state.SkipWithError("read failed");
      break;
    }
  }
  close(s);
}
}  // namespace

BENCHMARK(EngineRoundTrip)->UseRealTime();
BENCHMARK(PlainRoundTrip)->UseRealTime();

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  ThInit();
  if (OccurInit() != kErrNone) return 1;
  if (NCInit() != kErrNone) return 1;
  Echo echo;
  gEcho = &echo;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("network layer / blocking sockets round-trip ratio", "EngineRoundTrip/real_time",
                      "PlainRoundTrip/real_time", 1.3);
  NCExit();
  return 0;
}
