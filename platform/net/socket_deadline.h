// Blocking exchanges over non-blocking sockets, each bounded by a deadline
// on the monotonic clock, for the short request-and-reply conversations
// with Bluetooth controllers and service discovery servers, and the wait
// of a network operation on its caller's thread. Results are 0
// (or a count) on success and a negative errno value on failure;
// -ETIMEDOUT when the deadline passes first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
// The moment ms milliseconds from now; a wait until kSockNoDeadline has
// no limit.
int64_t SockDeadline(int ms);
constexpr int64_t kSockNoDeadline = INT64_MAX;
// Waits until the socket is readable (writable with write set).
int SockWait(int fd, bool write, int64_t deadline);
// Finishes a connect that answered -EINPROGRESS.
int SockFinishConnect(int fd, int64_t deadline);
// Sends every byte.
int SockSendAll(int fd, const void *bytes, size_t count, int64_t deadline);
// Receives one packet (or what a stream has) into buffer: the count.
long SockRecvSome(int fd, void *buffer, size_t size, int64_t deadline);
// Receives exactly count bytes of a stream; -ECONNRESET when it ends first.
int SockRecvAll(int fd, void *buffer, size_t count, int64_t deadline);
}  // namespace platform
