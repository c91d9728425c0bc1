// The execution thread of the transfer benchmarks: a thread of its own
// that, on each Round(base), runs the write procedure with the round's
// base while the caller waits until it is done.
#pragma once

#include <functional>
#include <semaphore>
#include <thread>
#include <utility>

#include "zr/types.h"

class RoundWriter {
 public:
  explicit RoundWriter(std::function<void(int32)> write) : write_(std::move(write)), thread_([this] { Run(); }) {}
  ~RoundWriter() {
    stop_ = true;
    go_.release();
    thread_.join();
  }
  RoundWriter(const RoundWriter &) = delete;
  RoundWriter &operator=(const RoundWriter &) = delete;

  void Round(int32 base) {
    base_ = base;
    go_.release();
    done_.acquire();
  }

 private:
  void Run() {
    for (;;) {
      go_.acquire();
      if (stop_) return;
      write_(base_);
      done_.release();
    }
  }
  std::function<void(int32)> write_;
  std::binary_semaphore go_{0}, done_{0};
  bool stop_ = false;
  int32 base_ = 0;
  std::thread thread_;
};
