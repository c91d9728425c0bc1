// Waiting with poll until a deadline, then one non-blocking call; a wait
// that a signal interrupts starts again with the time left.
#include "platform/net/socket_deadline.h"

#include <poll.h>

#include <cerrno>

#include "platform/net/socket.h"
#include "platform/time/clock.h"

namespace platform {
// Gives non-blocking sockets blocking calls with a time limit. The send and receive loops try the
// call first and turn to SockWait only on -EAGAIN or -EINTR. A deadline is a fixed moment, so
// passing the same one through several steps bounds them together.
int64_t SockDeadline(int ms) { return MonotonicMilliseconds() + ms; }

int SockWait(int fd, bool write, int64_t deadline) {
  for (;;) {
    int wait = -1;
    if (deadline != kSockNoDeadline) {
      const int64_t left = deadline - MonotonicMilliseconds();
      if (left <= 0) return -ETIMEDOUT;
      wait = int(left);
    }
    pollfd p{fd, short(write ? POLLOUT : POLLIN), 0};
    SockCountCall(kSockCallWait);
    const int r = poll(&p, 1, wait);
    // A poll that runs out of time gives 0 and goes round again, where the check of the time left
    // answers -ETIMEDOUT.
    if (r > 0) return 0;  // ready, or an error the next call reports
    if (r < 0 && errno != EINTR) return -errno;
  }
}

int SockFinishConnect(int fd, int64_t deadline) {
  if (const int r = SockWait(fd, true, deadline)) return r;
  // The pending error is positive, so it is negated here; 0 stays 0 and means connected.
  return -SockPendingError(fd);
}

int SockSendAll(int fd, const void *bytes, size_t count, int64_t deadline) {
  const char *p = static_cast<const char *>(bytes);
  while (count) {
    const long n = SockSend(fd, p, count);
    if (n == -EAGAIN || n == -EINTR) {
      if (const int r = SockWait(fd, true, deadline)) return r;
      continue;
    }
    if (n < 0) return int(n);
    p += n;
    count -= size_t(n);
  }
  return 0;
}

long SockRecvSome(int fd, void *buffer, size_t size, int64_t deadline) {
  for (;;) {
    const long n = SockRecv(fd, buffer, size);
    if (n != -EAGAIN && n != -EINTR) return n;
    if (const int r = SockWait(fd, false, deadline)) return r;
  }
}

int SockRecvAll(int fd, void *buffer, size_t count, int64_t deadline) {
  char *p = static_cast<char *>(buffer);
  while (count) {
    const long n = SockRecvSome(fd, p, count, deadline);
    if (n < 0) return int(n);
    // The peer has closed while bytes are still owed.
    if (n == 0) return -ECONNRESET;
    p += n;
    count -= size_t(n);
  }
  return 0;
}
}  // namespace platform
