// Fuzzes the configuration file's readers: the INI reader and the value
// readers of every type. The first byte chooses the value type (its low
// nibble, modulo the number of types) and, with its top bit, that the key
// is the first line of the rest instead of "key"; the rest is the file.
// The key is read with the chosen type; a value that reads is written
// back, read again and must give the same value, and neither the write
// nor removing the key afterwards may change another key. Every input must
// be refused or read without a crash, a sanitizer report or a leak. A key
// named by the input also holds a number written under it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/settings/profile.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/thread.h"

namespace {
constexpr char kSection[] = "fuzzapp";
constexpr char kOtherKey[] = "other";
constexpr int32 kTypeCount = kCfgPStrInPlace + 1;

// The configuration file, named once to the configuration layer.
const std::string &PrefsFile() {
  static const std::string file = []() -> std::string {
    if (MemInit() != kErrNone || ScratchFolder().empty()) return {};
    ThInit();
    std::strcpy(TheAppGlobals()->shortName, kSection);
    std::string name = ScratchFolder() + "/fuzz.ini";
    std::string app = "app", pref = "-pref";
    char *argv[] = {app.data(), pref.data(), name.data()};
    CfgSetPrefsPath(3, argv);
    return name;
  }();
  return file;
}

// A variable of each type, made empty and disposed with what it holds.
class Variable {
 public:
  explicit Variable(int32 type) : type_(type) {
    if (IsList()) handle_ = AZNewHClr(4);
    if (type == kCfgPStrHandle) handle_ = AZNewHClr(1);
  }
  ~Variable() {
    if (type_ == kCfgPathList && handle_)
      for (int32 i = 0; i < *reinterpret_cast<int32 *>(*handle_); ++i)
        FDisposePath(reinterpret_cast<Path *>(*handle_ + 4)[i]);
    if (handle_) AZDisposeHandle(handle_);
    FDestroyPath(&path_);
    DSDisposeHandle(reinterpret_cast<UHandle>(text_));
  }
  void *Address() {
    switch (type_) {
      case kCfgRect:
        return rect_;
      case kCfgPath:
        return &path_;
      case kCfgLStr:
        return &text_;
      case kCfgPStrInPlace:
        return &inPlace_;
      case kCfgPStrHandle:
      case kCfgPathList:
      case kCfgStrList:
      case kCfgIntList:
        return &handle_;
      default:
        return &word_;
    }
  }
  bool Ready() const {
    return type_ == kCfgLStr || type_ == kCfgPath || handle_ || !(IsList() || type_ == kCfgPStrHandle);
  }

 private:
  bool IsList() const { return type_ == kCfgPathList || type_ == kCfgStrList || type_ == kCfgIntList; }

  int32 type_;
  UHandle handle_ = nullptr;
  Path path_ = nullptr;
  LStrHandle text_ = nullptr;
  int32 word_ = 0;
  int16 rect_[4] = {};
  uInt8 buffer_[256] = {};
  uInt8 *inPlace_ = buffer_;
};

std::optional<std::string> Other() { return platform::ProfileGetString(PrefsFile(), kSection, kOtherKey); }

bool WriteFile(const uint8_t *bytes, size_t size) {
  FILE *file = std::fopen(PrefsFile().c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

ConstPStr PascalKey(const std::string &key, uInt8 (&buffer)[256]) {
  buffer[0] = uInt8(key.size());
  std::memcpy(buffer + 1, key.data(), key.size());
  return buffer;
}

// Removing the key leaves it missing and the other key as it was.
void Remove(const std::string &key, int32 type, const std::optional<std::string> &other) {
  uInt8 pascal[256];
  if (CfgRemove(0, PascalKey(key, pascal)) != kErrNone) return;
  Variable gone(type);
  if (CfgGetDefaultC(type, key.c_str(), gone.Address()) != kErrCfgMissing)
    CheckFailed("a removed key is still read", key);
  if (Other() != other) CheckFailed("removing a key changed another", key);
}

// A key named by the input holds what is written under it, or is refused.
void WriteNamedKey(const std::string &key, const std::optional<std::string> &other) {
  const int32 value = 7;
  const MgErr written = CfgWriteC(kCfgInt, key.c_str(), &value);
  if (written == kErrArg) return;
  int32 read = 0;
  if (written != kErrNone || CfgGetDefaultC(kCfgInt, key.c_str(), &read) != kErrNone || read != value)
    CheckFailed("a value written under a key does not read back", key);
  if (Other() != other) CheckFailed("writing a key changed another", key);
  Remove(key, kCfgInt, other);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (PrefsFile().empty()) CheckFailed("no configuration file could be made", "");
  if (size < 1 || size > 0x10000) return;
  const int32 type = (bytes[0] & 0x0F) % kTypeCount;
  const uint8_t *rest = bytes + 1;
  size_t left = size - 1;
  std::string key = "key";
  if (bytes[0] & 0x80) {
    const void *end = std::memchr(rest, '\n', left);
    if (!end) return;
    key.assign(reinterpret_cast<const char *>(rest), static_cast<const uint8_t *>(end) - rest);
    if (key.empty() || key.size() > 255 || key.find('\0') != std::string::npos || key == kOtherKey) return;
    left -= key.size() + 1;
    rest += key.size() + 1;
  }
  if (!WriteFile(rest, left)) return;
  const std::optional<std::string> other = Other();

  uInt8 pascal[256];
  char *raw = nullptr;
  (void)CfgReadRaw(PascalKey(key, pascal), &raw);
  Variable first(type);
  if (!first.Ready()) return;
  if (CfgGetDefaultC(type, key.c_str(), first.Address()) == kErrNone) {
    std::string text;
    const MgErr formatted = CfgFormatValue(type, first.Address(), &text);
    const MgErr written = CfgWriteC(type, key.c_str(), first.Address());
    // Only a value the file cannot hold (a line end in it, a path list
    // item it cannot keep) may stop the write.
    if ((formatted != kErrNone && formatted != kErrArg) || (written != kErrNone && written != kErrArg) ||
        (formatted == kErrArg && written != kErrArg))
      CheckFailed("writing a value read failed", std::to_string(formatted) + " " + std::to_string(written));
    if (written == kErrNone) {
      Variable second(type);
      std::string again;
      if (CfgGetDefaultC(type, key.c_str(), second.Address()) != kErrNone ||
          CfgFormatValue(type, second.Address(), &again) != kErrNone || again != text)
        CheckFailed("a value written does not read back", key + "=" + text + " -> " + again);
      if (Other() != other) CheckFailed("writing a key changed another", key + "=" + text);
    }
  }
  Remove(key, type, other);
  if (bytes[0] & 0x80) WriteNamedKey(key, other);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
