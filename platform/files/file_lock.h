// An exclusive lock on a file or folder that lasts as long as this process
// holds it: released by Release, by the destructor, or by the end of the
// process however it ends (a crash or a signal included), so a lock found
// held belongs to a process that still runs.
#pragma once

namespace platform {
class FileLock {
 public:
  enum class Result { kLocked, kBusy, kMissing, kFailed };
  enum class Wait { kNo, kYes };
  enum class Create { kNo, kYes };

  FileLock() = default;
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;
  ~FileLock() { Release(); }

  // Locks the named file or folder, releasing what this object held.
  // kBusy: another process (or another lock of this one) holds it and wait
  // is kNo. kMissing: no such file and create is kNo. With create kYes a
  // missing file is made empty with mode 0600; a symbolic link at the name
  // is never followed.
  [[nodiscard]] Result Lock(const char *name, Wait wait, Create create);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
}  // namespace platform
