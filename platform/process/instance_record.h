// The single-instance record: a small per-user shared-memory record named
// from a key, held by the first instance for its whole life. Liveness is a
// lock on the record's descriptor, which the kernel drops when the holder
// ends, so a crashed instance never blocks the next start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class InstanceRecord {
 public:
  enum class OpenResult { kFirst, kOtherRunning, kFailed };

  InstanceRecord() = default;
  ~InstanceRecord();
  InstanceRecord(const InstanceRecord &) = delete;
  InstanceRecord &operator=(const InstanceRecord &) = delete;

  // Creates or opens the record of the key (mode 0600). kFirst: no live
  // instance holds it and this one now does, with the record zeroed;
  // kOtherRunning: a live instance holds it (the record stays readable).
  OpenResult Open(const std::string &key, size_t size);
  // Lets the record go; the holder also removes its name.
  void Close();
  bool IsOpen() const { return data_ != nullptr; }
  uint8_t *Data() const { return data_; }

 private:
  // One try; nullopt when the name was removed under us and Open must try
  // again.
  std::optional<OpenResult> OpenOnce(const std::string &name, size_t size);

  int fd_ = -1;
  bool holder_ = false;
  std::string name_;
  uint8_t *data_ = nullptr;
  size_t size_ = 0;
};

// A short, stable file name for a key: a prefix and a 64-bit FNV-1a hash.
std::string KeyedName(const char *prefix, const std::string &key);
}  // namespace platform
