// Clients of the network benchmark's server built on the event libraries
// a program would otherwise pick (libevent, asio, libuv), measured beside
// the engine's network layer. Each runs its library's event loop on a
// thread of its own, reading the replies as the library reads them: a
// persistent read event (libevent), a read started once (libuv), a read
// issued again from each completion (asio).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class PeerClient {
 public:
  virtual ~PeerClient() = default;
  // One round trip with the completion handed over: this thread sends the
  // request on the socket, as the engine's write does, and waits for the
  // loop thread to receive the whole reply and hand it over through a
  // thread event. False when the connection failed.
  virtual bool RoundTrip() = 0;
  // `trips` round trips chained on the loop thread: each reply's
  // completion sends the next request with the library's own write (for
  // libevent, whose events leave the I/O to their user, a send); this
  // thread sends the first and is woken after the last.
  virtual bool Chain(int trips) = 0;
};

// A client on `fd`, a socket connected to the server, which it takes over
// (and closes). `request` is the whole request, `replyBytes` the reply's
// size.
std::unique_ptr<PeerClient> LibeventClient(int fd, const std::vector<char> &request, size_t replyBytes);
std::unique_ptr<PeerClient> AsioClient(int fd, const std::vector<char> &request, size_t replyBytes);
std::unique_ptr<PeerClient> LibuvClient(int fd, const std::vector<char> &request, size_t replyBytes);
