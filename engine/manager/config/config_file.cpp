// The configuration file: one INI section named after the application.
// Values are read as text and parsed by type; the caller's variable is
// changed only when the key is present and parses, so a missing key leaves
// the caller's default in place. Writes rewrite the file safely (see
// platform/settings/profile.h).
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "manager/config/config_values_internal.h"
#include "platform/files/file_names.h"
#include "platform/settings/profile.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
// Finds, reads, writes and removes settings in the preferences file named by gPrefsPath.
// CfgSetPrefsPath has to run first: while that buffer is empty, reads return kErrCfgMissing and
// writes return kErrNotFound. A read goes through CfgReadText to the parser for its type; a write
// is formatted to text before WriteText touches the file. The calls ending in C build a Pascal key
// and then join the same route.
constexpr size_t kPrefsPathMax = 1024;
char gPrefsPath[kPrefsPathMax];
// The text CfgReadRaw hands out.
std::string gRawText;

std::string KeyText(ConstPStr key) { return std::string(reinterpret_cast<const char *>(key + 1), key[0]); }

// The key's text with one pair of enclosing quotes removed; 20 when the
// file or key is missing or the text is empty.
MgErr CfgReadText(const std::string &key, std::string *text) {
  if (gPrefsPath[0] == '\0') return kErrCfgMissing;
  std::optional<std::string> value = platform::ProfileGetString(gPrefsPath, TheAppGlobals()->shortName, key);
  // Emptiness is tested before the quotes come off, so a stored "" counts as present and yields
  // empty text.
  if (!value || value->empty()) return kErrCfgMissing;
  std::string v = *value;
  // The size test keeps a lone quote character from being taken for a pair.
  if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
  *text = v;
  return kErrNone;
}

// An empty optional asks for the key's removal, which is how CfgRemove uses it. The null key test
// matters here because CfgRemove does none of its own.
MgErr WriteText(ConstPStr key, const std::optional<std::string> &text) {
  if (!key) return kErrArg;
  if (gPrefsPath[0] == '\0') return kErrNotFound;
  const int err = platform::ProfileWriteString(gPrefsPath, TheAppGlobals()->shortName, KeyText(key), text);
  if (err == 0) return kErrNone;
  if (err == EINVAL) return kErrArg;
  if (err == EACCES || err == EPERM || err == EROFS) return kErrDenied;
  if (err == ENOMEM) return kErrMemFull;
  return kErrIO;
}

// The converted key lives on this stack frame, so work must not keep the pointer. Keys over 255
// bytes are refused because the length byte cannot count them.
MgErr WithPascalKey(const char *key, const std::function<MgErr(ConstPStr)> &work) {
  uInt8 pascal[256];
  const size_t length = strlen(key);
  if (length > 255) return kErrArg;
  BytesToPStr(key, length, pascal);
  return work(pascal);
}
}  // namespace

void CfgSetPrefsPath(int32 argc, char **argv) {
  const char *named = nullptr;
  // The scan does not stop at a match, so the last -pref wins; one with no argument after it is
  // ignored.
  for (int32 i = 1; i + 1 < argc; ++i)
    if (strcmp(argv[i], "-pref") == 0) named = argv[i + 1];
  if (named) {
    // strncpy leaves no terminator when the name fills the space, hence the next line; longer
    // names are cut to 1023 bytes.
    strncpy(gPrefsPath, named, kPrefsPathMax - 1);
    gPrefsPath[kPrefsPathMax - 1] = '\0';
    return;
  }
  // The launcher's own file with its extension replaced by ".ini"; a name
  // without an extension gets ".ini" appended.
  char launcher[kPrefsPathMax];
  const int32 length = GetLongModuleFileName(nullptr, launcher, sizeof launcher - 5);
  if (length <= 0) {
    gPrefsPath[0] = '\0';
    return;
  }
  char *slash = strrchr(launcher, '/');
  char *dot = strrchr(launcher, '.');
  // Only a dot inside the file name starts an extension: /opt/run.bin becomes /opt/run, while
  // /opt/a.b/run and /opt/.run stay whole.
  if (dot && (!slash || dot > slash + 1)) *dot = '\0';
  // The module name was read 5 bytes short of the buffer: ".ini" fits.
  const size_t stem = strlen(launcher);
  memcpy(gPrefsPath, launcher, stem);
  memcpy(gPrefsPath + stem, ".ini", 5);
}

const char *CfgPrefsFileName(void) { return gPrefsPath; }

// Swapping with a temporary releases the text's storage, so pointers handed out by CfgReadRaw end
// here.
void CfgFinish(void) {
  gPrefsPath[0] = '\0';
  std::string().swap(gRawText);
}

// The text stays owned by this module and is valid until the next successful CfgReadRaw or
// CfgFinish. A failed read leaves the earlier text as it was.
MgErr CfgReadRaw(ConstPStr key, char **text) {
  if (!key || !text) return kErrArg;
  return ZRCallGuarded([&]() -> MgErr {
    if (MgErr err = CfgReadText(KeyText(key), &gRawText)) return err;
    *text = gRawText.data();
    return kErrNone;
  });
}

MgErr CfgGetDefault(int32 type, ConstPStr key, void *variable) {
  if (type < kCfgColor || type > kCfgPStrInPlace) return kErrCfgType;
  if (!key || !variable) return kErrArg;
  return ZRCallGuarded([&]() -> MgErr {
    std::string text;
    if (MgErr err = CfgReadText(KeyText(key), &text)) return err;
    return CfgParseValue(type, text, variable);
  });
}

MgErr CfgWrite(int32 type, ConstPStr key, const void *value) {
  if (type < kCfgColor || type > kCfgPStrInPlace) return kErrCfgType;
  if (!key || !value) return kErrArg;
  return ZRCallGuarded([&]() -> MgErr {
    std::string text;
    // Formatting comes first, so a value that cannot be written as text leaves the file untouched.
    if (MgErr err = CfgFormatValue(type, value, &text)) return err;
    return WriteText(key, text);
  });
}

MgErr CfgRemove(int32, ConstPStr key) {
  return ZRCallGuarded([&]() -> MgErr { return WriteText(key, std::nullopt); });
}

MgErr CfgGetPrefsPath(Path *path) {
  if (!path) return kErrArg;
  return ZRCallGuarded([&]() -> MgErr {
    std::string text;
    if (!platform::FileNameFromSystem(gPrefsPath, &text)) return kErrArg;
    return FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), path);
  });
}

MgErr CfgGetSectionName(LStrHandle *name) {
  if (!name) return kErrArg;
  const char *section = TheAppGlobals()->shortName;
  const int32 length = int32(strlen(section));
  UHandle h = reinterpret_cast<UHandle>(*name);
  // Four bytes hold the count and no terminator is stored: a three-letter name takes 7 bytes.
  if (MgErr err = DSSetHandleSizeOrNew(&h, length + 4)) return err;
  *name = reinterpret_cast<LStrHandle>(h);
  (**name)->cnt = length;
  memcpy(LStrBuf(**name), section, size_t(length));
  return kErrNone;
}

// The batch lasts as long as the object, so early returns from the enclosing scope end it too.
CfgReadBatch::CfgReadBatch() { platform::ProfileBeginReadBatch(); }
CfgReadBatch::~CfgReadBatch() { platform::ProfileEndReadBatch(); }

MgErr CfgGetDefaultC(int32 type, const char *key, void *variable) {
  return WithPascalKey(key, [&](ConstPStr pascal) { return CfgGetDefault(type, pascal, variable); });
}

MgErr CfgWriteC(int32 type, const char *key, const void *value) {
  return WithPascalKey(key, [&](ConstPStr pascal) { return CfgWrite(type, pascal, value); });
}

MgErr CfgGetPathList(ConstPStr key, std::vector<Path> *paths) {
  // Paths already in the vector are not disposed here; the caller must have released any it owns.
  paths->clear();
  UHandle h = AZNewHClr(4);
  if (!h) return kErrCfgMemory;
  const MgErr err = CfgGetDefault(kCfgPathList, key, &h);
  // Taken after the read, since growing the list may move its block.
  Path *read = reinterpret_cast<Path *>(*h + 4);
  for (int32 i = 0, count = CfgListCount(h); i < count; ++i) {
    if (err == kErrNone) {
      // Ownership of the path passes to the caller, so only the list's own block is freed below.
      paths->push_back(read[i]);
    } else {
      FDestroyPath(&read[i]);  // the items read before a fault
    }
  }
  AZDisposeHandle(h);
  return err;
}

MgErr CfgGetStringListC(const char *key, std::vector<std::string> *items) {
  items->clear();
  UHandle h = AZNewHClr(4);
  if (!h) return kErrCfgMemory;
  const MgErr err = CfgGetDefaultC(kCfgStrList, key, &h);
  if (err == kErrNone) {
    const uInt8 *at = *h + 4;
    for (int32 i = 0, count = CfgListCount(h); i < count; ++i) {
      items->push_back(CfgPascalText(at));
      // Steps over the length byte and the characters: from a two-letter item, 3 bytes on.
      at += 1 + at[0];
    }
  }
  AZDisposeHandle(h);
  return err;
}
