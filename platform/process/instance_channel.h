// The hand-over channel between instances of one application: a later
// start hands its document paths to the instance that already runs.
//
// The running instance listens on a Unix-domain stream socket in the
// user's private runtime folder ($XDG_RUNTIME_DIR, or /tmp/zr-<uid>,
// mode 0700), named after a key that identifies the application. Both
// ends check that the other runs as the same user.
//
// A request is a frame: u32 length of the text (big-endian), u8 request
// kind, then the text bytes, which are taken as they stand (no quoting,
// nothing is parsed as a command). A frame is at most 64 KiB. Every
// request is answered with a u32 reply word (big-endian).
//
// A client's first frame is a connect request whose text is the service
// (the application's short name), a NUL and the topic; the server answers
// it kAcknowledged when it serves both.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
enum class InstanceRequest : uint8_t { kOpen = 1, kNew = 2, kActivate = 3, kConnect = 4 };
enum class InstanceReply : uint32_t { kNotProcessed = 0, kAcknowledged = 1, kRefused = 2 };

constexpr uint32_t kInstanceHeaderSize = 5;
constexpr uint32_t kInstanceFrameLimit = 64 * 1024;  // header included
constexpr uint32_t kInstanceTextLimit = kInstanceFrameLimit - kInstanceHeaderSize;
constexpr int kInstanceTimeoutMs = 5000;

// The private runtime folder of the user, created when needed. False when
// it cannot be made or is not a directory of this user with mode 0700.
[[nodiscard]] bool InstanceRuntimeFolder(std::string *folder);
// The socket file for a key: the key hashed into a short name inside the
// runtime folder.
[[nodiscard]] bool InstanceSocketPath(const std::string &key, std::string *path);

// The listening end, run by the first instance.
class InstanceListener {
 public:
  InstanceListener() = default;
  ~InstanceListener() { Close(); }
  InstanceListener(const InstanceListener &) = delete;
  InstanceListener &operator=(const InstanceListener &) = delete;

  // Binds and listens. A socket file left behind by an instance that no
  // longer answers is replaced; one that answers makes this fail.
  [[nodiscard]] bool Listen(const std::string &key);
  // Closes and removes the socket file.
  void Close();
  int fd() const { return fd_; }
  // Takes one waiting connection (nonblocking descriptor) from a peer of
  // the same user; -1 when none waits or the peer is another user.
  int Accept();

 private:
  int fd_ = -1;
  std::string path_;
};

// Called twice for each complete request; text is NUL-terminated after
// length bytes (the bytes themselves may hold anything). First to answer
// it (kAnswer: nothing is done yet), then, only when the answer was
// kAcknowledged and reached the client, to do it (kDo; the result is not
// used). A client that gave up before the answer reached it does the work
// itself, so the request must then not be done here as well.
enum class InstancePhase : uint8_t { kAnswer, kDo };
using InstanceRequestHandler = InstanceReply (*)(InstanceRequest kind, const char *text, uint32_t length, void *context,
                                                 InstancePhase phase);

// The server's side of one accepted connection. Requests may arrive in
// pieces; Serve reads what is there without waiting.
class InstanceConnection {
 public:
  explicit InstanceConnection(int fd) : fd_(fd) {}
  ~InstanceConnection();
  InstanceConnection(const InstanceConnection &) = delete;
  InstanceConnection &operator=(const InstanceConnection &) = delete;

  int fd() const { return fd_; }
  // Serves every complete request that has arrived. False when the
  // connection is finished: the peer closed it, it failed, or it sent a
  // frame over the limit (refused). The owner then deletes it. A request
  // whose client has closed the connection before it was served is not
  // handled: that client stopped waiting and does the work itself.
  bool Serve(InstanceRequestHandler handler, void *context);

 private:
  [[nodiscard]] bool Reply(InstanceReply reply);

  int fd_;
  uint8_t header_[kInstanceHeaderSize] = {};
  uint32_t headerHave_ = 0;
  char *text_ = nullptr;
  uint32_t textLength_ = 0;
  uint32_t textHave_ = 0;
};

// The client end, used by a later start.
class InstanceClient {
 public:
  InstanceClient() = default;
  // Takes over a descriptor already connected to an instance.
  explicit InstanceClient(int fd) : fd_(fd) {}
  ~InstanceClient() { Close(); }
  InstanceClient(const InstanceClient &) = delete;
  InstanceClient &operator=(const InstanceClient &) = delete;

  // Connects to the instance listening for the key and asks it for the
  // service and topic. False when none answers within the time, it runs as
  // another user, or it does not acknowledge the service and topic.
  [[nodiscard]] bool Connect(const std::string &key, const std::string &service, const std::string &topic,
                             int timeoutMs = kInstanceTimeoutMs);
  // Sends one request and waits for its reply. True only when the server
  // acknowledged it; the reply word, when one came, is stored in *reply.
  // A text over the limit is refused here without sending. A time-out or
  // a failure closes the connection; at the time-out the reading side is
  // closed first, so that an answer the server sends later fails there and
  // the request is not done twice.
  [[nodiscard]] bool Send(InstanceRequest kind, const std::string &text, int timeoutMs = kInstanceTimeoutMs,
                          InstanceReply *reply = nullptr);
  void Close();
  bool IsConnected() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
}  // namespace platform
