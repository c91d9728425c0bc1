// Runs every thread of the process on one processor, the one the caller
// runs on, while it lives, and gives each thread back the mask the caller
// had when it ends: the state of a machine so busy that two threads which
// hand work to each other share one processor, made the same on every run.
#pragma once

#include <dirent.h>
#include <sched.h>

#include <cerrno>
#include <cstdlib>

class OneProcessor {
 public:
  OneProcessor() {
    cpu_set_t one;
    CPU_ZERO(&one);
    const int processor = sched_getcpu();
    if (processor < 0 || sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    CPU_SET(processor, &one);
    pinned_ = SetForEveryThread(one);
  }
  ~OneProcessor() { (void)SetForEveryThread(before_); }
  OneProcessor(const OneProcessor &) = delete;
  OneProcessor &operator=(const OneProcessor &) = delete;

  bool Pinned() const { return pinned_; }

 private:
  // Threads the process starts meanwhile inherit the mask of their
  // starter.
  static bool SetForEveryThread(const cpu_set_t &mask) {
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks) return false;
    bool all = true;
    while (const dirent *task = readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      // A thread that ended since the folder was read (ESRCH) needs no mask.
      if (sched_setaffinity(pid_t(std::atoi(task->d_name)), sizeof mask, &mask) != 0 && errno != ESRCH) all = false;
    }
    closedir(tasks);
    return all;
  }

  cpu_set_t before_{};
  bool pinned_ = false;
};
