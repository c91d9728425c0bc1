// The peer clients: what they share (the request, the reply being counted
// in, the hand-over through a thread event) and one class per library.
#include "bench/net_peers.h"

#include <event2/event.h>
#include <sys/socket.h>
#include <unistd.h>
#include <uv.h>

#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <thread>

#include "zr/thread.h"

namespace {
class Client : public PeerClient {
 public:
  Client(int fd, const std::vector<char> &request, size_t replyBytes)
      : fd_(fd), request_(request), reply_(replyBytes) {
    (void)ThEventCreate(&event_, nullptr, 0);
  }
  ~Client() override { ThEventDestroy(event_); }
  bool RoundTrip() override { return Run(1); }
  bool Chain(int trips) override { return Run(trips); }

 protected:
  // On the loop thread: n more bytes of the reply came. True when the
  // chain goes on and the next request is to be sent; the last trip's
  // completion is handed over.
  bool Received(size_t n) {
    got_ += n;
    if (got_ < reply_.size()) return false;
    got_ = 0;
    if (left_.fetch_sub(1) > 1) return true;
    Finish(false);
    return false;
  }
  // Wakes the waiting thread; `failed` when the connection ended.
  void Finish(bool failed) {
    if (failed) failed_ = true;
    ++done_;
    ThEventSignal(event_);
  }
  char *ReplySpace() { return reply_.data() + got_; }
  size_t ReplyRoom() const { return reply_.size() - got_; }
  // Ends the connection, which ends the loop; then joins the loop thread.
  void Stop() {
    shutdown(fd_, SHUT_RDWR);
    if (loop_.joinable()) loop_.join();
  }

  const int fd_;
  const std::vector<char> request_;
  std::thread loop_;

 private:
  bool Run(int trips) {
    const int want = done_.load() + 1;
    left_ = trips;
    if (send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) != ssize_t(request_.size())) return false;
    while (done_.load() < want) ThEventWait(event_);
    return !failed_;
  }

  std::vector<char> reply_;
  size_t got_ = 0;
  ThEvent *event_ = nullptr;
  std::atomic<int> left_{0}, done_{0};
  std::atomic<bool> failed_{false};
};

// libevent: a persistent read event on the socket; its callback receives
// and, chained, sends the next request itself.
class Libevent : public Client {
 public:
  Libevent(int fd, const std::vector<char> &request, size_t replyBytes) : Client(fd, request, replyBytes) {
    evutil_make_socket_nonblocking(fd);
    base_ = event_base_new();
    read_ = event_new(base_, fd, EV_READ | EV_PERSIST, OnRead, this);
    event_add(read_, nullptr);
    loop_ = std::thread([this] { event_base_dispatch(base_); });
  }
  ~Libevent() override {
    Stop();
    event_free(read_);
    event_base_free(base_);
    close(fd_);
  }

 private:
  static void OnRead(evutil_socket_t fd, short, void *arg) {
    auto *self = static_cast<Libevent *>(arg);
    const ssize_t n = recv(fd, self->ReplySpace(), self->ReplyRoom(), 0);
    if (n < 0 && errno == EAGAIN) return;
    bool ok = n > 0;
    if (ok && self->Received(size_t(n)))
      ok = send(fd, self->request_.data(), self->request_.size(), MSG_NOSIGNAL) == ssize_t(self->request_.size());
    if (ok) return;
    event_del(self->read_);  // the loop ends with no event left
    self->Finish(true);
  }

  event_base *base_ = nullptr;
  event *read_ = nullptr;
};

// asio: a read of the whole reply issued again from each completion;
// chained, an asynchronous write of the next request.
class Asio : public Client {
 public:
  Asio(int fd, const std::vector<char> &request, size_t replyBytes)
      : Client(fd, request, replyBytes), socket_(io_), into_(replyBytes) {
    socket_.assign(asio::ip::tcp::v4(), fd);
    socket_.non_blocking(true);
    Read();
    loop_ = std::thread([this] { io_.run(); });
  }
  ~Asio() override { Stop(); }  // the socket closes the descriptor

 private:
  void Read() {
    asio::async_read(socket_, asio::buffer(into_), [this](const asio::error_code &error, size_t n) {
      if (error) {
        Finish(true);
        return;
      }
      Read();
      if (!Received(n)) return;
      asio::async_write(socket_, asio::buffer(request_), [this](const asio::error_code &failed, size_t) {
        if (failed) Finish(true);
      });
    });
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  std::vector<char> into_;
};

// libuv: reading started once, into the buffer libuv suggests; chained,
// the next request goes out with a write that does not queue.
class Libuv : public Client {
 public:
  Libuv(int fd, const std::vector<char> &request, size_t replyBytes) : Client(fd, request, replyBytes) {
    uv_loop_init(&loop_uv_);
    uv_tcp_init(&loop_uv_, &tcp_);
    uv_tcp_open(&tcp_, fd);
    tcp_.data = this;
    uv_read_start(reinterpret_cast<uv_stream_t *>(&tcp_), Alloc, OnRead);
    loop_ = std::thread([this] { uv_run(&loop_uv_, UV_RUN_DEFAULT); });
  }
  ~Libuv() override {
    Stop();  // the handle closed itself, with its descriptor
    uv_loop_close(&loop_uv_);
  }

 private:
  static void Alloc(uv_handle_t *handle, size_t suggested, uv_buf_t *buffer) {
    auto *self = static_cast<Libuv *>(handle->data);
    if (self->space_.size() < suggested) self->space_.resize(suggested);
    *buffer = uv_buf_init(self->space_.data(), unsigned(self->space_.size()));
  }
  static void OnRead(uv_stream_t *stream, ssize_t n, const uv_buf_t *) {
    auto *self = static_cast<Libuv *>(stream->data);
    if (n == 0) return;  // nothing after all
    bool ok = n > 0;
    if (ok && self->Received(size_t(n))) {
      uv_buf_t next = uv_buf_init(const_cast<char *>(self->request_.data()), unsigned(self->request_.size()));
      ok = uv_try_write(stream, &next, 1) == int(self->request_.size());
    }
    if (ok) return;
    uv_close(reinterpret_cast<uv_handle_t *>(stream), nullptr);  // the loop ends with it
    self->Finish(true);
  }

  uv_loop_t loop_uv_{};
  uv_tcp_t tcp_{};
  std::vector<char> space_;
};
}  // namespace

std::unique_ptr<PeerClient> LibeventClient(int fd, const std::vector<char> &request, size_t replyBytes) {
  return std::make_unique<Libevent>(fd, request, replyBytes);
}
std::unique_ptr<PeerClient> AsioClient(int fd, const std::vector<char> &request, size_t replyBytes) {
  return std::make_unique<Asio>(fd, request, replyBytes);
}
std::unique_ptr<PeerClient> LibuvClient(int fd, const std::vector<char> &request, size_t replyBytes) {
  return std::make_unique<Libuv>(fd, request, replyBytes);
}
