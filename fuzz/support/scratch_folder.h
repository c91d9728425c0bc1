// A private folder for the files a fuzz target writes, made once per
// process and removed with what it holds when the process ends, however it
// ends: an input that aborts (a crash or a failed check) skips exit
// handlers, so a small watcher process started with the folder removes it.
// The watcher waits for the end of a pipe that only the target holds,
// which closes when the target ends, then removes the folder. It keeps the
// target's standard output and error until then, so whoever reads the
// target's output to its end (ctest) also waits for the removal.
//
// The folder lies in memory (/dev/shm) where the system has that folder:
// targets write and sync files for every input, which is many times faster
// there than on a disk.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

extern char **environ;

namespace scratch_folder {
// Starts the watcher of the folder; false when it could not be started.
inline bool WatchFolder(const std::string &folder) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  const char *argv[] = {"/bin/sh", "-c", "cat >/dev/null; rm -rf -- \"$1\"", "zr-fuzz-scratch", folder.c_str(),
                        nullptr};
  pid_t watcher = 0;
  const int err = posix_spawn(&watcher, argv[0], &actions, nullptr, const_cast<char **>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  // The writing end stays open for the life of the process (and closes
  // across exec, so no program the target runs keeps it).
  if (err == 0) return true;
  close(ends[1]);
  return false;
}
}  // namespace scratch_folder

// The folder's name, empty when none could be made or watched.
inline const std::string &ScratchFolder() {
  static const std::string folder = [] {
    struct stat info;
    std::string name = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    name += "/zr-fuzz-XXXXXX";
    if (!mkdtemp(name.data())) return std::string();
    if (scratch_folder::WatchFolder(name)) return name;
    std::error_code ignored;
    std::filesystem::remove_all(name, ignored);
    return std::string();
  }();
  return folder;
}
