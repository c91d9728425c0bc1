// What the network benchmark's rows share: the server every client talks
// to (one connection at a time, plain blocking sockets), the requests it
// answers, the plain socket helpers, and the counting of an engine
// connection's completions.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "zr/network.h"
#include "zr/thread.h"

// The server's replies are lines of this many bytes, CR LF included; the
// line reads ask for a reply of whole lines, the most that fit in 64 KiB.
inline constexpr int kLineBytes = 80;

// Every request starts with this header: how many bytes follow it and how
// many the server answers with once it has read them.
struct Header {
  uint32_t request;
  uint32_t reply;
};

// A loopback listener with the options every plain socket here gets.
inline int PlainListener(uInt16 *port, int backlog) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr *>(&a), &size);
  *port = ntohs(a.sin_port);
  listen(s, backlog);
  return s;
}

inline void NoDelay(int s) {
  const int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

inline bool SendAll(int s, const char *bytes, size_t count) {
  while (count) {
    const ssize_t n = send(s, bytes, count, MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

inline bool RecvAll(int s, char *bytes, size_t count) {
  while (count) {
    const ssize_t n = recv(s, bytes, count, 0);
    if (n <= 0) return false;
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

// `size` bytes of lines of kLineBytes letters, each ending in CR LF.
inline std::vector<char> Lines(size_t size) {
  std::vector<char> lines(size);
  for (size_t i = 0; i < size; ++i) {
    const size_t column = i % kLineBytes;
    lines[i] = column == kLineBytes - 2 ? '\r' : column == kLineBytes - 1 ? '\n' : char('a' + column % 26);
  }
  return lines;
}

// The server: one connection at a time, answering each request.
class Server {
 public:
  Server() {
    listener_ = PlainListener(&port_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Server() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  uInt16 port() const { return port_; }

 private:
  void Serve() {
    std::vector<char> buffer(1 << 16);
    std::vector<char> reply;
    for (;;) {
      const int s = accept(listener_, nullptr, nullptr);
      if (s < 0) return;
      NoDelay(s);
      Header h;
      while (RecvAll(s, reinterpret_cast<char *>(&h), sizeof h)) {
        for (uint32_t left = h.request; left > 0;) {
          const size_t n = left < buffer.size() ? left : buffer.size();
          if (!RecvAll(s, buffer.data(), n)) break;
          left -= uint32_t(n);
        }
        if (reply.size() < h.reply) reply = Lines(h.reply);
        if (!SendAll(s, reply.data(), h.reply)) break;
      }
      close(s);
    }
  }
  int listener_ = -1;
  uInt16 port_ = 0;
  std::thread thread_;
};

// A request of `request` bytes in all (header included) answered with
// `reply` bytes.
inline std::vector<char> Request(size_t request, size_t reply) {
  std::vector<char> bytes(request < sizeof(Header) ? sizeof(Header) : request);
  const Header h{uint32_t(bytes.size() - sizeof(Header)), uint32_t(reply)};
  memcpy(bytes.data(), &h, sizeof h);
  return bytes;
}

// Counts the completions of an engine connection's operations.
struct Waiter {
  ThEvent *event = nullptr;
  std::atomic<int> done{0};
  std::atomic<int> err{0};
  Waiter() { (void)ThEventCreate(&event, nullptr, 0); }
  ~Waiter() { ThEventDestroy(event); }
  static void Done(NCEvt *e, NCConnID) {
    auto *w = static_cast<Waiter *>(e->context);
    if (e->err) w->err = e->err;
    ++w->done;
    ThEventSignal(w->event);
  }
  // Waits until `count` completions have come in all.
  MgErr WaitFor(int count) {
    while (done.load() < count) ThEventWait(event);
    return err.load();
  }
};

inline NCAddr Loopback(uInt16 port) {
  NCAddr a{};
  a.family = kNCFamilyIP;
  a.ip.address = 0x7F000001;
  a.ip.port = port;
  return a;
}

inline int PlainConnect(uInt16 port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0) {
    close(s);
    return -1;
  }
  NoDelay(s);
  return s;
}
