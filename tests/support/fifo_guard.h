// Runs a call that must not wait on a FIFO, and fails the test quickly when
// it does: an open for reading waits for a writer forever. On a timeout the
// FIFO is opened for writing and closed again until the call ends, which
// lets a stuck reader go on, so the thread can always be joined.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

template <typename Call>
void ExpectEndsWithoutWaitingOn(const std::string &fifo, Call call, const std::string &what) {
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  std::thread worker([&] {
    call();
    ended.set_value();
  });
  if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << what << " waits on the FIFO";
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
    }
  }
  worker.join();
}
