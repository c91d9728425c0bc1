// Loopback TCP through the engine's network layer against plain blocking
// sockets, in one run, with the ratio of their times: request/response
// round trips of 64 bytes, transfers of 64 KiB and 1 MiB messages each way,
// and the round trip again with 1000 idle connections open, each waiting
// in a read. A third way of the round trip, plain sockets whose replies a
// second thread receives and hands over through a thread event, measures
// what the hand-over alone costs, with and without the idle connections:
// completions that run on the network thread and wake the thread waiting
// for them take that shape. The engine runs each twice: with callbacks on
// the network thread that signal a thread event this thread waits on, and
// with the operations this thread waits for itself (NCReadConnWait and
// NCWriteConnWait). Every client talks to the same server thread, which
// uses plain blocking sockets. The goal is a ratio of at most 1.3 in a
// build without sanitizers, 1.4 for round trips through callbacks.
//
// The round trip is measured again beside clients built on the event
// libraries a program would otherwise use (bench/net_peers.h): with the
// completion handed to the thread that waits for it, against the engine's
// callbacks, and chained, each completion starting the next round trip on
// the loop thread, against the engine's callbacks starting the next
// operation on the network thread (goal: at most 1.0 of the best peer
// each).
//
// Then the lines of a 64 KiB reply read one at a time (CRLF mode, the
// caller waiting), each read asking for 65 536 bytes against each asking
// for 4 096: a read takes what the socket holds up to what it asks and
// keeps the bytes past the line for the next reads, so asking for more
// must not make a line cost more (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/net_bench_support.h"
#include "bench/net_peers.h"
#include "bench/ratio_main.h"
#include "zr/memory.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

namespace {
constexpr int kRoundTrip = 64;
constexpr int kIdleConnections = 1000;
// Round trips a chained run makes, each started by the last one's
// completion.
constexpr int kChained = 100;
constexpr int kLinesMessage = (65536 / kLineBytes) * kLineBytes;

Server *gServer;

// A connection with its callbacks on the network thread; 0 on failure.
NCConnID EngineConnect(uInt16 port, Waiter *w) {
  const NCAddr remote = Loopback(port);
  NCConnID conn = 0;
  const int before = w->done.load();
  MgErr err = NCConnectAddr(nullptr, &remote, Waiter::Done, w, -1, &conn, 1);
  if (err == kNCErrPending) err = w->WaitFor(before + 1);
  return err ? 0 : conn;
}

// Sends the request and reads the whole reply, waiting for what pends.
bool EngineExchange(NCConnID conn, Waiter *w, std::vector<char> &request, std::vector<char> &reply) {
  int pending = w->done.load();
  int32 count = int32(request.size());
  MgErr err = NCWriteConn(conn, request.data(), &count, -1, Waiter::Done, w);
  if (err == kNCErrPending) ++pending;
  else if (err) return false;
  count = int32(reply.size());
  err = NCReadConn(conn, reply.data(), &count, -1, Waiter::Done, w, kNCReadBuffered);
  if (err == kNCErrPending) ++pending;
  else if (err) return false;
  return w->WaitFor(pending) == 0;
}

// The same, with this thread waiting for what cannot finish at once.
bool EngineExchangeWaiting(NCConnID conn, Waiter *, std::vector<char> &request, std::vector<char> &reply) {
  int32 count = int32(request.size());
  if (NCWriteConnWait(conn, request.data(), &count, -1) != 0) return false;
  count = int32(reply.size());
  return NCReadConnWait(conn, reply.data(), &count, -1, kNCReadBuffered) == 0;
}

using Exchange = bool (*)(NCConnID, Waiter *, std::vector<char> &, std::vector<char> &);

// A connection to the server with its callbacks on the network thread
// and small writes sent at once; 0, with the benchmark told, on failure.
NCConnID ServerConnection(benchmark::State &state, Waiter *w) {
  const NCConnID conn = EngineConnect(gServer->port(), w);
  if (!conn) {
    state.SkipWithError("connect failed");
    return 0;
  }
  int32 one = 1;
  (void)NCSetNoDelay(conn, 0, &one);
  return conn;
}

void EngineTraffic(benchmark::State &state, Exchange exchange, size_t requestSize, size_t replySize) {
  Waiter w;
  const NCConnID conn = ServerConnection(state, &w);
  if (!conn) return;
  std::vector<char> request = Request(requestSize, replySize), reply(replySize);
  for (auto _ : state) {
    if (!exchange(conn, &w, request, reply)) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(request.size() + reply.size()));
  (void)NCClose(conn);
}

void PlainTraffic(benchmark::State &state, size_t requestSize, size_t replySize) {
  const int s = PlainConnect(gServer->port());
  if (s < 0) {
    state.SkipWithError("connect failed");
    return;
  }
  std::vector<char> request = Request(requestSize, replySize), reply(replySize);
  for (auto _ : state) {
    if (!SendAll(s, request.data(), request.size()) || !RecvAll(s, reply.data(), reply.size())) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(request.size() + reply.size()));
  close(s);
}

// Plain round trips whose replies a second thread receives, each then
// handed over to this thread through a thread event, as the network
// layer's callbacks hand theirs over.
void PlainRelayedRoundTrip(benchmark::State &state) {
  const int s = PlainConnect(gServer->port());
  if (s < 0) {
    state.SkipWithError("connect failed");
    return;
  }
  std::vector<char> request = Request(kRoundTrip, kRoundTrip), reply(kRoundTrip);
  Waiter w;
  std::thread receiver([&] {
    while (RecvAll(s, reply.data(), reply.size())) {
      ++w.done;
      ThEventSignal(w.event);
    }
    w.err = kNCErrClosed;
    ++w.done;
    ThEventSignal(w.event);
  });
  int trips = 0;
  for (auto _ : state) {
    if (!SendAll(s, request.data(), request.size()) || w.WaitFor(++trips) != 0) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(request.size() + reply.size()));
  shutdown(s, SHUT_RDWR);  // ends the receiver's wait
  receiver.join();
  close(s);
}

// Chained round trips through the engine: the read's callback, on the
// network thread, sends the next request and starts the next read.
class EngineChain {
 public:
  EngineChain(NCConnID conn, Waiter *w) : conn_(conn), w_(w), request_(Request(kRoundTrip, kRoundTrip)), reply_(kRoundTrip) {}
  // Makes `trips` round trips; false when one failed.
  bool Run(int trips) {
    const int want = w_->done.load() + 1;
    left_ = trips + 1;
    Continue();
    return w_->WaitFor(want) == 0;
  }

 private:
  static void ReadDone(NCEvt *e, NCConnID) {
    auto *chain = static_cast<EngineChain *>(e->context);
    if (e->err)
      chain->Finish(e->err);
    else
      chain->Continue();
  }
  // Starts round trips until one has to wait; after the last, wakes the
  // waiting thread.
  void Continue() {
    while (left_.fetch_sub(1) > 1) {
      int32 count = int32(request_.size());
      MgErr err = NCWriteConn(conn_, request_.data(), &count, -1, nullptr, nullptr);
      if (err && err != kNCErrPending) return Finish(err);
      count = int32(reply_.size());
      err = NCReadConn(conn_, reply_.data(), &count, -1, ReadDone, this, kNCReadBuffered);
      if (err == kNCErrPending) return;
      if (err) return Finish(err);
    }
    Finish(0);
  }
  void Finish(MgErr err) {
    if (err) w_->err = err;
    ++w_->done;
    ThEventSignal(w_->event);
  }

  const NCConnID conn_;
  Waiter *const w_;
  std::vector<char> request_, reply_;
  std::atomic<int> left_{0};
};

void EngineChained(benchmark::State &state) {
  Waiter w;
  const NCConnID conn = ServerConnection(state, &w);
  if (!conn) return;
  EngineChain chain(conn, &w);
  for (auto _ : state) {
    if (!chain.Run(kChained)) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kChained);
  (void)NCClose(conn);
}

using PeerFactory = std::unique_ptr<PeerClient> (*)(int, const std::vector<char> &, size_t);

// A peer client of the server; null, with the benchmark told, on failure.
std::unique_ptr<PeerClient> PeerConnection(benchmark::State &state, PeerFactory make) {
  const int s = PlainConnect(gServer->port());
  if (s < 0) {
    state.SkipWithError("connect failed");
    return nullptr;
  }
  return make(s, Request(kRoundTrip, kRoundTrip), kRoundTrip);
}

template <PeerFactory make>
void PeerRoundTrip(benchmark::State &state) {
  const std::unique_ptr<PeerClient> peer = PeerConnection(state, make);
  if (!peer) return;
  for (auto _ : state) {
    if (!peer->RoundTrip()) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
}

template <PeerFactory make>
void PeerChained(benchmark::State &state) {
  const std::unique_ptr<PeerClient> peer = PeerConnection(state, make);
  if (!peer) return;
  for (auto _ : state) {
    if (!peer->Chain(kChained)) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kChained);
}

template <Exchange exchange>
void EngineRoundTrip(benchmark::State &state) {
  EngineTraffic(state, exchange, kRoundTrip, kRoundTrip);
}
void PlainRoundTrip(benchmark::State &state) { PlainTraffic(state, kRoundTrip, kRoundTrip); }

// A message of range(0) bytes sent (range(1) 0) or received (1), with a
// round trip's worth the other way.
template <Exchange exchange>
void EngineTransfer(benchmark::State &state) {
  const size_t message = size_t(state.range(0));
  if (state.range(1))
    EngineTraffic(state, exchange, kRoundTrip, message);
  else
    EngineTraffic(state, exchange, message, kRoundTrip);
}
void PlainTransfer(benchmark::State &state) {
  const size_t message = size_t(state.range(0));
  if (state.range(1))
    PlainTraffic(state, kRoundTrip, message);
  else
    PlainTraffic(state, message, kRoundTrip);
}

// The lines of a reply read one at a time, each read asking for range(0)
// bytes, this thread waiting for them.
void EngineLines(benchmark::State &state) {
  Waiter w;
  const NCConnID conn = ServerConnection(state, &w);
  if (!conn) return;
  std::vector<char> request = Request(kRoundTrip, kLinesMessage), line(size_t(state.range(0)));
  for (auto _ : state) {
    int32 count = int32(request.size());
    bool ok = NCWriteConnWait(conn, request.data(), &count, -1) == 0;
    for (int32 got = 0; ok && got < kLinesMessage; got += count) {
      count = int32(line.size());
      ok = NCReadConnWait(conn, line.data(), &count, -1, kNCReadCRLF) == 0 && count == kLineBytes;
    }
    if (!ok) {
      state.SkipWithError("reading the lines failed");
      break;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (kLinesMessage / kLineBytes));
  (void)NCClose(conn);
}

// Idle engine connections, each with a read waiting, open from the first
// benchmark that asks for them to the end of the run. Their peers are
// plain sockets accepted here and never written to.
class IdleConnections {
 public:
  // False, with the reason, when they could not all be opened.
  bool Open(std::string *why) {
    if (opened_) return ok_;
    opened_ = true;
    if (!RaiseDescriptorLimit(2 * kIdleConnections + 64, why)) return false;
    uInt16 port = 0;
    listener_ = PlainListener(&port, 64);
    for (int i = 0; i < kIdleConnections; ++i) {
      const NCConnID conn = EngineConnect(port, &connects_);
      const int peer = conn ? accept(listener_, nullptr, nullptr) : -1;
      if (peer < 0) {
        *why = "idle connection " + std::to_string(i) + " failed";
        return false;
      }
      conns_.push_back(conn);
      peers_.push_back(peer);
      int32 count = 1;
      if (NCReadConn(conn, &sink_, &count, -1, Waiter::Done, &reads_, kNCReadStandard) != kNCErrPending) {
        *why = "idle read did not wait";
        return false;
      }
    }
    return ok_ = true;
  }
  ~IdleConnections() {
    for (NCConnID conn : conns_) (void)NCClose(conn);  // completes the reads with 66
    for (int peer : peers_) close(peer);
    if (listener_ >= 0) close(listener_);
  }

 private:
  // Each idle connection takes two descriptors (the engine's and the
  // peer's); the soft limit is raised as far as the hard one allows.
  static bool RaiseDescriptorLimit(rlim_t needed, std::string *why) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;
    if (limit.rlim_cur >= needed) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < needed) {
      *why = "descriptor limit " + std::to_string(limit.rlim_max) + " below " + std::to_string(needed);
      return false;
    }
    limit.rlim_cur = needed;
    if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return true;
    *why = "cannot raise the descriptor limit";
    return false;
  }

  bool opened_ = false, ok_ = false;
  int listener_ = -1;
  std::vector<NCConnID> conns_;
  std::vector<int> peers_;
  Waiter connects_, reads_;
  char sink_ = 0;
};
IdleConnections *gIdle;

template <void (*Traffic)(benchmark::State &)>
void WithIdleConnections(benchmark::State &state) {
  std::string why;
  if (!gIdle->Open(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  Traffic(state);
}

void MessageSizes(benchmark::internal::Benchmark *b) {
  for (int64_t size : {int64_t(64) << 10, int64_t(1) << 20})
    for (int64_t download : {0, 1}) b->Args({size, download});
  b->ArgNames({"bytes", "download"});
}
}  // namespace

BENCHMARK(EngineRoundTrip<EngineExchange>)->Name("EngineRoundTrip")->UseRealTime();
BENCHMARK(EngineRoundTrip<EngineExchangeWaiting>)->Name("EngineRoundTripWaiting")->UseRealTime();
BENCHMARK(PlainRoundTrip)->UseRealTime();
BENCHMARK(PlainRelayedRoundTrip)->UseRealTime();
BENCHMARK(EngineChained)->UseRealTime();
BENCHMARK(PeerRoundTrip<LibeventClient>)->Name("LibeventRoundTrip")->UseRealTime();
BENCHMARK(PeerRoundTrip<AsioClient>)->Name("AsioRoundTrip")->UseRealTime();
BENCHMARK(PeerRoundTrip<LibuvClient>)->Name("LibuvRoundTrip")->UseRealTime();
BENCHMARK(PeerChained<LibeventClient>)->Name("LibeventChained")->UseRealTime();
BENCHMARK(PeerChained<AsioClient>)->Name("AsioChained")->UseRealTime();
BENCHMARK(PeerChained<LibuvClient>)->Name("LibuvChained")->UseRealTime();
BENCHMARK(EngineTransfer<EngineExchange>)->Name("EngineTransfer")->Apply(MessageSizes)->UseRealTime();
BENCHMARK(EngineTransfer<EngineExchangeWaiting>)->Name("EngineTransferWaiting")->Apply(MessageSizes)->UseRealTime();
BENCHMARK(PlainTransfer)->Apply(MessageSizes)->UseRealTime();
BENCHMARK(EngineLines)->ArgName("asked")->Arg(4096)->Arg(65536)->UseRealTime();
// Last: the idle connections stay open to the end of the run.
BENCHMARK(WithIdleConnections<EngineRoundTrip<EngineExchange>>)->Name("EngineRoundTripIdle")->UseRealTime();
BENCHMARK(WithIdleConnections<EngineRoundTrip<EngineExchangeWaiting>>)
    ->Name("EngineRoundTripWaitingIdle")
    ->UseRealTime();
BENCHMARK(WithIdleConnections<PlainRoundTrip>)->Name("PlainRoundTripIdle")->UseRealTime();
BENCHMARK(WithIdleConnections<PlainRelayedRoundTrip>)->Name("PlainRelayedRoundTripIdle")->UseRealTime();

int main(int argc, char **argv) {
  // Made once the network layer is up; the idle connections close before
  // the server, and both before the layer ends.
  std::unique_ptr<Server> server;
  std::unique_ptr<IdleConnections> idle;
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [&] {
             if (MemInit() != kErrNone) return false;
             ThInit();
             if (OccurInit() != kErrNone || NCInit() != kErrNone) return false;
             server = std::make_unique<Server>();
             gServer = server.get();
             idle = std::make_unique<IdleConnections>();
             gIdle = idle.get();
             return true;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             // What handing each reply over to the waiting thread costs by
             // itself, and the callbacks against that.
             reporter.PrintRatio("plain sockets, replies handed over / blocking sockets, 64-byte round trip",
                                 "PlainRelayedRoundTrip/real_time", "PlainRoundTrip/real_time", 0);
             reporter.PrintRatio("network layer (callbacks) / plain sockets, replies handed over, 64-byte round trip",
                                 "EngineRoundTrip/real_time", "PlainRelayedRoundTrip/real_time", 0);
             // The same with the idle connections open: what they add to a
             // hand-over by itself, and to the callbacks beyond that.
             const std::string idle = " with " + std::to_string(kIdleConnections) + " idle connections";
             reporter.PrintRatio(("plain sockets, replies handed over / blocking sockets, round trip" + idle).c_str(),
                                 "PlainRelayedRoundTripIdle/real_time", "PlainRoundTripIdle/real_time", 0);
             reporter.PrintRatio(
                 ("network layer (callbacks) / plain sockets, replies handed over, round trip" + idle).c_str(),
                 "EngineRoundTripIdle/real_time", "PlainRelayedRoundTripIdle/real_time", 0);
             // The callbacks against the event libraries, with the
             // completion handed over and chained.
             reporter.PrintRatioToBest("network layer (callbacks) / best event library, completion handed over, "
                                       "64-byte round trip",
                                       "EngineRoundTrip/real_time",
                                       {"LibeventRoundTrip/real_time", "AsioRoundTrip/real_time",
                                        "LibuvRoundTrip/real_time"},
                                       1.0);
             reporter.PrintRatioToBest("network layer (callbacks) / best event library, chained 64-byte round trips",
                                       "EngineChained/real_time",
                                       {"LibeventChained/real_time", "AsioChained/real_time",
                                        "LibuvChained/real_time"},
                                       1.0);
             // Each way of the engine against the plain sockets.
             for (const std::string way : {"", "Waiting"}) {
               const std::string label = std::string("network layer (") +
                                         (way.empty() ? "callbacks" : "caller waits") + ") / blocking sockets, ";
               // Round trips: at most 1.4 for the callbacks, whose
               // completions another thread hands over, 1.3 for the caller
               // waiting; transfers 1.3 either way.
               const double goal = way.empty() ? 1.4 : 1.3;
               reporter.PrintRatio((label + "64-byte round trip").c_str(), "EngineRoundTrip" + way + "/real_time",
                                   "PlainRoundTrip/real_time", goal);
               for (const char *size : {"65536", "1048576"})
                 for (const char *direction : {"0", "1"}) {
                   const std::string args = std::string("/bytes:") + size + "/download:" + direction + "/real_time";
                   const std::string what =
                       std::string(size) + "-byte message " + (direction[0] == '1' ? "received" : "sent");
                   reporter.PrintRatio((label + what).c_str(), "EngineTransfer" + way + args, "PlainTransfer" + args,
                                       1.3);
                 }
               reporter.PrintRatio(
                   (label + "round trip with " + std::to_string(kIdleConnections) + " idle connections").c_str(),
                   "EngineRoundTrip" + way + "Idle/real_time", "PlainRoundTripIdle/real_time", goal);
             }
             reporter.PrintRatio("CRLF reads of a 64 KiB reply's lines, 65536 / 4096 bytes asked a read",
                                 "EngineLines/asked:65536/real_time", "EngineLines/asked:4096/real_time", 1.5);
           },
       .tearDown =
           [&] {
             idle.reset();
             server.reset();
             NCExit();
           }});
}
