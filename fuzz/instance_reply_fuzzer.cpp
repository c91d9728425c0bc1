// Fuzzes the hand-over channel's client side: the replies a later start
// reads back from the running instance while it hands its documents over.
// The first byte chooses how many documents are forwarded (0 to 7, low
// three bits) and the size of the pieces the replies arrive in (1 to 32
// bytes); bit d of the second byte forwards document d as new ("/n"
// before it); bit d of the third puts an engine option with its value
// right before document d (after its "/n"), and its high bit ends the
// arguments with "--" and one argument for the VIs. The rest is what the
// instance sends back, piece by
// piece from a thread of its own, over a connected socket pair whose
// instance end then closes for writing.
//
// Every input must be read without a crash, a sanitizer report, a leak or
// a wait for the time-out. An independent reading of the reply words must
// agree with what the forwarding reports: a document is handed over only
// when its word is 1; a missing word ends the connection and keeps that
// document and all after it. The arguments left are the engine options
// and exactly the documents not handed over, each right after its "/n";
// the count returned is their number, and the requests
// the instance received are the frames of the documents sent, then the
// activation when the connection still stands.
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "manager/startup/startup_internal.h"
#include "platform/process/instance_channel.h"
#include "zr/memory.h"

namespace {
using platform::InstanceRequest;

constexpr size_t kWordSize = 4;

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

uint32_t BigEndian(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void AppendFrame(std::string *frames, InstanceRequest kind, const std::string &text) {
  for (int shift = 24; shift >= 0; shift -= 8) *frames += char(text.size() >> shift);
  *frames += char(kind);
  *frames += text;
}

// The instance: a thread started once (starting one per input would cost
// more than the reading), which sends the replies of each input in pieces,
// letting the client read between them, then closes its end for writing.
class Instance {
 public:
  static Instance &Get() {
    static Instance *instance = new Instance;  // its thread runs until the process ends
    return *instance;
  }
  void Start(int fd, const uint8_t *replies, size_t size, size_t piece) {
    std::lock_guard<std::mutex> hold(lock_);
    job_ = {fd, replies, size, piece};
    pending_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !pending_; });
  }

 private:
  struct Job {
    int fd;
    const uint8_t *replies;
    size_t size, piece;
  };
  Instance() { std::thread([this] { Run(); }).detach(); }
  void Run() {
    for (;;) {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return pending_; });
      const Job job = job_;
      hold.unlock();
      Send(job);
      hold.lock();
      pending_ = false;
      changed_.notify_all();
    }
  }
  static void Send(const Job &job) {
    for (size_t at = 0; at < job.size; at += job.piece) {
      const size_t n = job.size - at < job.piece ? job.size - at : job.piece;
      if (send(job.fd, job.replies + at, n, MSG_NOSIGNAL) != ssize_t(n)) break;  // the client has gone
      std::this_thread::yield();
    }
    shutdown(job.fd, SHUT_WR);
  }

  std::mutex lock_;
  std::condition_variable changed_;
  Job job_{};
  bool pending_ = false;
};

std::string ReadRequests(int fd) {
  std::string requests;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) requests.append(buffer, size_t(n));
  return requests;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 3 || size > 0x1000) return;
  const int32 documents = bytes[0] & 7;
  const size_t piece = size_t(bytes[0] >> 3) + 1;
  const uint8_t asNew = bytes[1];
  const uint8_t option = bytes[2];
  const bool viArguments = (bytes[2] & 0x80) != 0;
  const uint8_t *replies = bytes + 3;
  const size_t repliesSize = size - 3;

  // The arguments: the program, each document (after "/n" and an engine
  // option when marked), then "--" and an argument for the VIs when asked.
  std::vector<std::string> names;
  std::vector<std::string> arguments{"app"};
  for (int32 d = 0; d < documents; ++d) {
    names.push_back("/docs/d" + std::to_string(d) + ".vi");
    if (asNew >> d & 1) arguments.push_back("/n");
    if (option >> d & 1) arguments.insert(arguments.end(), {"-pref", "/docs/settings.ini"});
    arguments.push_back(names.back());
  }
  if (viArguments) arguments.insert(arguments.end(), {"--", "for-the-vis"});
  std::vector<char *> argv;
  for (std::string &a : arguments) argv.push_back(a.data());
  int32 argc = int32(argv.size());

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  Instance::Get().Start(ends[1], replies, repliesSize, piece);
  int32 left;
  {
    platform::InstanceClient client(ends[0]);
    left = MgForwardDocuments(&client, &argc, argv.data());
  }  // closes ends[0]
  Instance::Get().Wait();
  const std::string requests = ReadRequests(ends[1]);
  close(ends[1]);

  // The independent reading: the reply words in order, one per request.
  const size_t words = repliesSize / kWordSize;
  std::vector<std::string> expectedLeft{"app"};
  std::string expectedRequests;
  int32 expectedCount = 0;
  for (int32 d = 0; d < documents; ++d) {
    if (size_t(d) <= words) {
      AppendFrame(&expectedRequests, asNew >> d & 1 ? InstanceRequest::kNew : InstanceRequest::kOpen, names[d]);
    }
    if (option >> d & 1) expectedLeft.insert(expectedLeft.end(), {"-pref", "/docs/settings.ini"});
    if (size_t(d) < words && BigEndian(replies + d * kWordSize) == 1) continue;
    if (asNew >> d & 1) expectedLeft.push_back("/n");
    expectedLeft.push_back(names[d]);
    ++expectedCount;
  }
  if (viArguments) expectedLeft.insert(expectedLeft.end(), {"--", "for-the-vis"});
  if (size_t(documents) <= words) AppendFrame(&expectedRequests, InstanceRequest::kActivate, std::string());

  if (left != expectedCount)
    CheckFailed("documents kept differ from the replies", std::to_string(left) + " for " + std::to_string(expectedCount));
  std::vector<std::string> kept(argv.begin(), argv.begin() + argc);
  if (kept != expectedLeft) CheckFailed("arguments left differ from the replies", std::to_string(argc));
  if (requests != expectedRequests)
    CheckFailed("requests sent differ from the replies read", std::to_string(requests.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
