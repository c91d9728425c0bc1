// Text to path. Two forms are read:
//  - POSIX text, starting with '/': components separated by '/', "." and
//    ".." resolved as the file system does (never above "/"); the folder
//    the text names is then put under the volume of the volume table whose
//    folder leads it ("/a/b" becomes (C, a, b) while C stands for "/").
//  - Windows text, everything else: "C:\a\b", "\\server\share\a", "\a" (on
//    the drive of the current folder) and relative text "a\b". '/' also
//    separates components here, so relative POSIX text "a/b" reads the
//    same. Characters are stepped through the code page, so the trail byte
//    of a double-byte character is never taken for a separator.
// Either way the result is normalised.
#include "files/paths/path_internal.h"
#include "files/volumes/volume_table.h"
#include "platform/locale/codepage.h"
#include "platform/files/file_system.h"

using namespace zr_path;

namespace {
constexpr size_t kServerMax = 251;
constexpr size_t kShareRoom = 252;

bool IsSeparator(uInt8 c) { return c == '\\' || c == '/'; }

class WindowsTextReader {
 public:
  WindowsTextReader(const uInt8 *text, int32 length) : text_(text), length_(length) {}

  // 1 for a drive name that no stored path may hold.
  MgErr Read(PathParts *parts) {
    parts->kind = kPathAbsolute;
    if (length_ == 0) return kErrNone;
    if (length_ >= 2 && text_[0] == '\\' && text_[1] == '\\') {
      ReadShare(parts);
    } else if (IsSeparator(text_[0]) || text_[0] == ':') {
      parts->names.push_back(CurrentDrive());
      while (at_ < length_ && text_[at_] == ':') ++at_;
    } else {
      std::string first = TakeUntil(true);
      if (at_ < length_ && text_[at_] == ':') {
        if (!IsVolumeName(first)) return kErrArg;
        parts->names.push_back(first);
        while (at_ < length_ && text_[at_] == ':') ++at_;
      } else {
        parts->kind = kPathRelative;
        AddToken(parts, first);
      }
    }
    for (;;) {
      while (at_ < length_ && IsSeparator(text_[at_])) ++at_;
      const std::string token = TakeUntil(false);
      if (token.empty()) break;
      AddToken(parts, token);
    }
    return kErrNone;
  }

 private:
  // Characters up to a separator, or also up to ':' when colonEnds.
  std::string TakeUntil(bool colonEnds) {
    const int32 start = at_;
    while (at_ < length_ && !IsSeparator(text_[at_]) && !(colonEnds && text_[at_] == ':'))
      at_ += int32(platform::CodePageCharLength(text_ + at_, size_t(length_ - at_)));
    if (at_ > length_) at_ = length_;
    return std::string(reinterpret_cast<const char *>(text_ + start), size_t(at_ - start));
  }

  static void AddToken(PathParts *parts, const std::string &token) {
    if (token == ".") return;
    if (token == "..") {
      parts->names.emplace_back();
      return;
    }
    parts->names.push_back(token.substr(0, kMaxComponentLength));
  }

  void ReadShare(PathParts *parts) {
    parts->kind = kPathUNC;
    while (at_ < length_ && IsSeparator(text_[at_])) ++at_;
    std::string server = TakeUntil(true).substr(0, kServerMax);
    while (at_ < length_ && IsSeparator(text_[at_])) ++at_;
    // The share runs to the next separator, ':' included: a share cut at
    // ':' would be empty, and the text written for an empty share and a
    // name after it reads back with that name as the share.
    std::string share = TakeUntil(false).substr(0, kShareRoom - server.size());
    parts->names.push_back("\\\\" + server + "\\" + share);
  }

  // The upper-cased drive letter of the current folder's volume; C when the
  // current folder lies under no drive of the volume table.
  static std::string CurrentDrive() {
    std::string cwd;
    std::vector<std::string> components;
    std::string volume;
    size_t used = 0;
    if (platform::CurrentFolder(&cwd) == 0 && SplitPosixText(cwd.c_str(), cwd.size(), &components) &&
        VolumeForFolder(components, &volume, &used) && volume.size() == 1)
      return std::string(1, char(volume[0] & ~0x20));
    return "C";
  }

  const uInt8 *text_;
  int32 length_;
  int32 at_ = 0;
};

MgErr ReadPosixText(const uInt8 *text, int32 length, PathParts *parts) {
  std::vector<std::string> components;
  if (!SplitPosixText(reinterpret_cast<const char *>(text), size_t(length), &components)) return kErrArg;
  std::string volume;
  size_t used = 0;
  if (!VolumeForFolder(components, &volume, &used)) return kErrNotFound;
  parts->kind = volume.size() > 1 ? kPathUNC : kPathAbsolute;
  parts->names.clear();
  parts->names.push_back(volume);
  parts->names.insert(parts->names.end(), components.begin() + used, components.end());
  return kErrNone;
}
}  // namespace

MgErr FTextToPath(const uInt8 *text, int32 length, Path *path) {
  if (!path || length < 0) return kErrArg;
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (text && length > 0 && text[0] == '/') {
      if (MgErr err = ReadPosixText(text, length, &parts)) return err;
    } else if (text) {
      if (MgErr err = WindowsTextReader(text, length).Read(&parts)) return err;
    }
    NormalizeParts(&parts);
    // Up-levels above the drive make the next name the volume; one holding
    // ':' has no text that reads back as it.
    if (parts.kind == kPathAbsolute && !parts.names.empty() && parts.names[0].find(':') != std::string::npos)
      return kErrArg;
    return WriteParts(path, parts);
  });
}
