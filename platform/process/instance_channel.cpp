// The hand-over channel over Unix-domain stream sockets.
#include "platform/process/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/big_endian.h"
#include "platform/time/clock.h"

namespace platform {
namespace {
// Whether the client has closed its end altogether: it gave up waiting for
// the reply (its time-out) and does the work itself. A client that only
// stopped writing still reads the reply.
bool ClientClosed(int fd) {
  pollfd peer = {fd, POLLIN, 0};
  return poll(&peer, 1, 0) == 1 && (peer.revents & POLLHUP) != 0;
}

int LeftMs(int64_t deadline) {
  const int64_t left = deadline - MonotonicMilliseconds();
  return left > 0 ? int(left) : 0;
}

bool PrivateFolderOfUser(const struct stat &st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0700;
}

// Whether the peer of a connected socket runs as this user.
bool PeerIsSameUser(int fd) {
  struct ucred cred;
  socklen_t size = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
  return cred.uid == geteuid();
}

bool SocketAddress(const std::string &path, sockaddr_un *address) {
  if (path.size() >= sizeof address->sun_path) return false;
  memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Whether a server answers on the socket file. Only a refused or missing
// socket counts as nobody: a full backlog still means somebody is there.
bool SomeoneAnswers(const sockaddr_un &address) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;
  const int rc = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
  const int err = errno;
  close(fd);
  return rc == 0 || (err != ECONNREFUSED && err != ENOENT);
}

uint64_t HashKey(const std::string &key) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Waits until the socket is ready for the given direction or the deadline
// passes.
bool WaitFor(int fd, short events, int64_t deadline) {
  for (;;) {
    const int wait = LeftMs(deadline);
    if (wait == 0) return false;
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, wait);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Writes all bytes before the deadline.
bool SendAll(int fd, const uint8_t *bytes, size_t size, int64_t deadline) {
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes += n;
      size -= size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
  }
  return true;
}

// Reads all bytes before the deadline. When the deadline passes, the
// reading side is closed and what had arrived by then is still taken: an
// answer is either here or fails on the sender's side, never both.
bool ReceiveAll(int fd, uint8_t *bytes, size_t size, int64_t deadline) {
  bool lastLook = false;
  while (size > 0) {
    const ssize_t n = recv(fd, bytes, size, MSG_DONTWAIT);
    if (n > 0) {
      bytes += n;
      size -= size_t(n);
      continue;
    }
    if (n == 0 || lastLook) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLIN, deadline)) {
      if (shutdown(fd, SHUT_RD) != 0) return false;
      lastLook = true;
    }
  }
  return true;
}
}  // namespace

bool InstanceRuntimeFolder(std::string *folder) {
  struct stat st;
  const char *xdg = getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && stat(xdg, &st) == 0 && PrivateFolderOfUser(st)) {
    *folder = xdg;
    return true;
  }
  char path[64];
  snprintf(path, sizeof path, "/tmp/zr-%u", unsigned(geteuid()));
  // The mode given to mkdir is cut by the umask: set it again on a folder
  // made here. A folder that was there already is taken only when it is
  // this user's own private one (not a link, not open to others).
  if (mkdir(path, 0700) == 0 && chmod(path, 0700) != 0) return false;
  if (lstat(path, &st) != 0 || !PrivateFolderOfUser(st)) return false;
  *folder = path;
  return true;
}

bool InstanceSocketPath(const std::string &key, std::string *path) {
  std::string folder;
  if (!InstanceRuntimeFolder(&folder)) return false;
  char name[40];
  snprintf(name, sizeof name, "/zr-%016llx.sock", static_cast<unsigned long long>(HashKey(key)));
  *path = folder + name;
  return path->size() < sizeof(sockaddr_un::sun_path);
}

bool InstanceListener::Listen(const std::string &key) {
  Close();
  std::string path;
  sockaddr_un address;
  if (!InstanceSocketPath(key, &path) || !SocketAddress(path, &address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const auto *sa = reinterpret_cast<const sockaddr *>(&address);
  if (bind(fd, sa, sizeof address) != 0) {
    // A socket file nobody answers on is left from an instance that ended
    // without removing it.
    struct stat st;
    const bool stale = errno == EADDRINUSE && !SomeoneAnswers(address) && lstat(path.c_str(), &st) == 0 &&
                       S_ISSOCK(st.st_mode) && st.st_uid == geteuid();
    if (!stale || unlink(path.c_str()) != 0 || bind(fd, sa, sizeof address) != 0) {
      close(fd);
      return false;
    }
  }
  if (listen(fd, 16) != 0) {
    close(fd);
    unlink(path.c_str());
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void InstanceListener::Close() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
  fd_ = -1;
  path_.clear();
}

int InstanceListener::Accept() {
  if (fd_ < 0) return -1;
  int fd;
  do {
    fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (!PeerIsSameUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

InstanceConnection::~InstanceConnection() {
  free(text_);
  if (fd_ >= 0) close(fd_);
}

bool InstanceConnection::Reply(InstanceReply reply) {
  uint8_t word[4];
  StoreBig32(word, uint32_t(reply));
  // The client waits for this word, so there is room for it; a client that
  // stopped reading is dropped instead of blocking the main thread.
  return send(fd_, word, sizeof word, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(sizeof word);
}

bool InstanceConnection::Serve(InstanceRequestHandler handler, void *context) {
  for (;;) {
    ssize_t n;
    if (headerHave_ < kInstanceHeaderSize) {
      n = recv(fd_, header_ + headerHave_, kInstanceHeaderSize - headerHave_, MSG_DONTWAIT);
    } else {
      n = recv(fd_, text_ + textHave_, textLength_ - textHave_, MSG_DONTWAIT);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    if (n == 0) return false;  // the peer closed the connection

    if (headerHave_ < kInstanceHeaderSize) {
      headerHave_ += uint32_t(n);
      if (headerHave_ < kInstanceHeaderSize) continue;
      textLength_ = LoadBig32(header_);
      if (textLength_ > kInstanceTextLimit) {
        (void)Reply(InstanceReply::kRefused);  // the connection is dropped either way
        return false;
      }
      text_ = static_cast<char *>(malloc(textLength_ + 1));
      if (!text_) return false;
      textHave_ = 0;
    } else {
      textHave_ += uint32_t(n);
    }
    if (textHave_ < textLength_) continue;

    text_[textLength_] = '\0';
    const uint8_t kind = header_[4];
    InstanceReply reply = InstanceReply::kRefused;
    // A request whose client has gone is not acted on: that client runs the
    // document itself, and running it here too would run it twice. Nor is
    // one whose answer does not reach the client.
    if (ClientClosed(fd_)) return false;
    const bool known = kind >= uint8_t(InstanceRequest::kOpen) && kind <= uint8_t(InstanceRequest::kConnect);
    if (known) reply = handler(InstanceRequest(kind), text_, textLength_, context, InstancePhase::kAnswer);
    const bool delivered = Reply(reply);
    if (delivered && reply == InstanceReply::kAcknowledged)
      (void)handler(InstanceRequest(kind), text_, textLength_, context, InstancePhase::kDo);
    free(text_);
    text_ = nullptr;
    headerHave_ = 0;
    textLength_ = 0;
    if (!delivered) return false;
  }
}

bool InstanceClient::Connect(const std::string &key, const std::string &service, const std::string &topic,
                             int timeoutMs) {
  Close();
  std::string path;
  sockaddr_un address;
  if (!InstanceSocketPath(key, &path) || !SocketAddress(path, &address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const int64_t deadline = MonotonicMilliseconds() + timeoutMs;
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) break;
    // A full backlog: the server is busy accepting; try again shortly.
    if ((errno == EAGAIN || errno == EINTR) && LeftMs(deadline) > 0) {
      usleep(10 * 1000);
      continue;
    }
    close(fd);
    return false;
  }
  if (!PeerIsSameUser(fd)) {
    close(fd);
    return false;
  }
  fd_ = fd;
  if (Send(InstanceRequest::kConnect, service + '\0' + topic, LeftMs(deadline))) return true;
  Close();
  return false;
}

bool InstanceClient::Send(InstanceRequest kind, const std::string &text, int timeoutMs, InstanceReply *reply) {
  if (fd_ < 0 || text.size() > kInstanceTextLimit) return false;
  const int64_t deadline = MonotonicMilliseconds() + timeoutMs;
  uint8_t header[kInstanceHeaderSize];
  StoreBig32(header, uint32_t(text.size()));
  header[4] = uint8_t(kind);
  uint8_t word[4];
  if (!SendAll(fd_, header, sizeof header, deadline) ||
      !SendAll(fd_, reinterpret_cast<const uint8_t *>(text.data()), text.size(), deadline) ||
      !ReceiveAll(fd_, word, sizeof word, deadline)) {
    // The frames are out of step now: nothing more can go over this one.
    Close();
    return false;
  }
  const auto answer = InstanceReply(LoadBig32(word));
  if (reply) *reply = answer;
  return answer == InstanceReply::kAcknowledged;
}

void InstanceClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}
}  // namespace platform
