// A private folder for the files a fuzz target writes, made once per
// process and removed with what it holds when the process exits. It lies
// in memory (/dev/shm) where the system has that folder: targets write and
// sync files for every input, which is many times faster there than on a
// disk.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

// The folder's name, empty when none could be made. The name is never
// destroyed: the removal at exit runs after the destructors of statics.
inline const std::string &ScratchFolder() {
  static const std::string *folder = [] {
    struct stat info;
    auto *name = new std::string(stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp");
    *name += "/zr-fuzz-XXXXXX";
    if (!mkdtemp(name->data())) {
      name->clear();
      return name;
    }
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return name;
  }();
  return *folder;
}
