// Path to text. The engine writes POSIX text: a drive or share that the
// volume table maps is replaced by its folder ("/a/b" for (C, a, b) while
// C stands for "/"). A volume without a folder is written in its Windows
// form ("Q:\a\b", "\\server\share\a"), which reads back as the same path.
// Relative paths join their components with '/' and write up-levels as
// "..", after "./" when the first name holds ':'. The not-a-path value
// and a NULL path give the not-a-path text.
#include <cstring>

#include "files/paths/path_internal.h"
#include "files/volumes/volume_table.h"
#include "zr/memory.h"

using namespace zr_path;

namespace {
// Turns path handles into text in two forms and delivers it in several kinds of storage.
// PlatformText uses the volume table, while SlashText joins the stored names as they are. Either
// builds a std::string first, and ToBuffer, ToHandle or a small lambda then copies it out, so a
// failed conversion leaves the writer uncalled. Guarded turns a failed string allocation into an
// error code. The not-a-path text is shared by the whole process: FSetNotAPathText changes what
// later conversions give.
constexpr int32 kCStrPtrSize = 264;
// With its terminator the longest text takes 261 bytes, within the 264 allocated.
constexpr size_t kCStrPtrMaxText = 260;

// A Pascal string: 12 is the length of the text after it, and 256 bytes leave room for the longest
// replacement.
uInt8 gNotAPathText[256] = {12, '<', 'N', 'o', 't', ' ', 'A', ' ', 'P', 'a', 't', 'h', '>'};

std::string NotAPathText() { return std::string(reinterpret_cast<const char *>(gNotAPathText + 1), gNotAPathText[0]); }

// Joins the names from index from onwards, so (C, a, b) from 1 with '/' gives "a/b". An empty name
// is an up-level and becomes "..".
std::string Joined(const PathParts &parts, size_t from, char separator) {
  std::string text;
  for (size_t i = from; i < parts.names.size(); ++i) {
    if (i > from) text += separator;
    text += parts.names[i].empty() ? ".." : parts.names[i];
  }
  return text;
}

// Needs at least one name; PlatformText returns earlier for an empty list. A drive alone keeps a
// closing backslash after its colon, a share alone gets none.
std::string WindowsText(const PathParts &parts) {
  std::string text = parts.names[0];
  if (parts.kind == kPathAbsolute) text += ':';
  if (parts.names.size() == 1) return parts.kind == kPathAbsolute ? text + '\\' : text;
  return text + '\\' + Joined(parts, 1, '\\');
}

// 0 with the text; 1 for a damaged path.
MgErr PlatformText(Path path, std::string *text) {
  // A handle that fails both checks is not given the not-a-path text; it goes on to ReadParts,
  // which reports the damage.
  if (!path || (FIsAPathOrNotAPath(path) && !FIsAPath(path))) {
    *text = NotAPathText();
    return kErrNone;
  }
  PathParts parts;
  if (!ReadParts(path, &parts)) return kErrArg;
  // Must come before the uses of names[0] below.
  if (parts.names.empty()) {
    *text = parts.kind == kPathRelative ? "." : "";
    return kErrNone;
  }
  if (parts.kind == kPathRelative) {
    // A first name holding ':' would read back as a volume: "./" before it
    // keeps the text relative.
    *text = (parts.names[0].find(':') != std::string::npos ? "./" : "") + Joined(parts, 0, '/');
    return kErrNone;
  }
  std::vector<std::string> folder;
  if (!VolumeFolder(parts.names[0], &folder)) {
    *text = WindowsText(parts);
    return kErrNone;
  }
  text->clear();
  // Each folder name brings its own leading '/', so folder (mnt, q) with path (Q, a) gives
  // "/mnt/q/a". An empty folder adds nothing, which is why a bare volume there needs "/" written
  // out.
  for (const std::string &f : folder) *text += '/' + f;
  if (parts.names.size() > 1)
    *text += '/' + Joined(parts, 1, '/');
  else if (folder.empty())
    *text = "/";
  return kErrNone;
}

// Volumes stay visible as names here: (C, a) gives "/C/a" whatever folder C stands for. Share and
// relative paths get no leading '/', and the empty absolute path is "/", where PlatformText gives
// empty text.
MgErr SlashText(Path path, std::string *text) {
  if (!path || (FIsAPathOrNotAPath(path) && !FIsAPath(path))) {
    *text = NotAPathText();
    return kErrNone;
  }
  PathParts parts;
  if (!ReadParts(path, &parts)) return kErrArg;
  if (parts.names.empty()) {
    *text = parts.kind == kPathRelative ? "." : "/";
    return kErrNone;
  }
  *text = (parts.kind == kPathAbsolute ? "/" : "") + Joined(parts, 0, '/');
  return kErrNone;
}

MgErr ToBuffer(const std::string &text, LStrPtr buffer) {
  if (!buffer) return kErrArg;
  // The count is an input as well: a negative one asks for the length alone, without copying.
  // Otherwise the buffer must have room for the whole text, as no capacity is passed, and the
  // count must be set before the call.
  if (buffer->cnt >= 0) std::memcpy(LStrBuf(buffer), text.data(), text.size());
  buffer->cnt = int32(text.size());
  return kErrNone;
}

MgErr ToHandle(const std::string &text, LStrHandle *out, bool az) {
  if (!out) return kErrArg;
  // The extra 4 bytes hold the count in front of the characters.
  const int32 size = int32(text.size()) + 4;
  UHandle h = reinterpret_cast<UHandle>(*out);
  MgErr err;
  if (az)
    err = h ? AZSetHandleSize(h, size) : ((h = AZNewHandle(size_t(size))) ? kErrNone : kErrMemFull);
  else
    err = DSSetHandleSizeOrNew(&h, size);
  // Leaves before *out is assigned, so after a failure the caller's variable still has its old
  // value.
  if (err) return err;
  *out = reinterpret_cast<LStrHandle>(h);
  (**out)->cnt = int32(text.size());
  std::memcpy(LStrBuf(**out), text.data(), text.size());
  return kErrNone;
}

template <class Writer>
MgErr WithText(Path path, Writer write) {
  return Guarded([&]() -> MgErr {
    std::string text;
    if (MgErr err = PlatformText(path, &text)) return err;
    return write(text);
  });
}
}  // namespace

// Returns the live buffer, so a later FSetNotAPathText changes the text behind a pointer already
// handed out.
ConstPStr FNotAPathText(void) { return gNotAPathText; }
void FSetNotAPathText(ConstPStr text) {
  // Copies the length byte with the text, at most 256 bytes, which the buffer just holds. A null
  // keeps the current text.
  if (text) std::memcpy(gNotAPathText, text, size_t(text[0]) + 1);
}

MgErr FPathToText(Path path, LStrPtr text) {
  return WithText(path, [&](const std::string &t) { return ToBuffer(t, text); });
}

MgErr FPathToDSString(Path path, LStrHandle *text) {
  return WithText(path, [&](const std::string &t) { return ToHandle(t, text, false); });
}

MgErr FPathToFileSystemDSString(Path path, LStrHandle *text) { return FPathToDSString(path, text); }

MgErr FPathToAZString(Path path, LStrHandle *text) {
  return WithText(path, [&](const std::string &t) { return ToHandle(t, text, true); });
}

UHandle PathToCString(Path path) {
  UHandle result = nullptr;
  // The error code is dropped; a null result stands for any failure.
  WithText(path, [&](const std::string &t) -> MgErr {
    result = AZNewHandle(t.size() + 1);
    if (!result) return kErrMemFull;
    std::memcpy(*result, t.c_str(), t.size() + 1);
    return kErrNone;
  });
  return result;
}

MgErr FPathToCStrPtr(Path path, char **out) {
  if (!out) return kErrArg;
  *out = nullptr;
  return WithText(path, [&](const std::string &t) -> MgErr {
    // A text that is too long reports the same code as a failed allocation, and *out stays null.
    if (t.size() > kCStrPtrMaxText) return kErrMemFull;
    char *p = reinterpret_cast<char *>(AZNewPtr(kCStrPtrSize));
    if (!p) return kErrMemFull;
    std::memcpy(p, t.c_str(), t.size() + 1);
    *out = p;
    return kErrNone;
  });
}

MgErr FPathToSlashText(Path path, LStrPtr text) {
  return Guarded([&]() -> MgErr {
    std::string t;
    if (MgErr err = SlashText(path, &t)) return err;
    return ToBuffer(t, text);
  });
}

MgErr FPathToSlashAZString(Path path, LStrHandle *text) {
  return Guarded([&]() -> MgErr {
    std::string t;
    if (MgErr err = SlashText(path, &t)) return err;
    return ToHandle(t, text, true);
  });
}

int32 FPathToCText(Path path, char *buffer, int32 size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  int32 written = 0;
  WithText(path, [&](const std::string &t) -> MgErr {
    // Cuts the text to leave room for the terminator: "/a/bcd" with size 5 gives "/a/b" and
    // returns 4. If the conversion fails, the buffer stays empty and the result is 0.
    written = int32(t.size()) < size - 1 ? int32(t.size()) : size - 1;
    std::memcpy(buffer, t.data(), size_t(written));
    buffer[written] = '\0';
    return kErrNone;
  });
  return written;
}
