// The configuration file: one INI section named after the application.
// Values are read as text and parsed by type; the caller's variable is
// changed only when the key is present and parses, so a missing key leaves
// the caller's default in place.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/profile.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/manager.h"
#include "zr/memory.h"

namespace {
constexpr size_t kPrefsPathMax = 1024;
char gPrefsPath[kPrefsPathMax];

// The key's text with one pair of enclosing quotes removed; 20 when the
// file or key is missing or the text is empty.
MgErr CfgReadText(const std::string &key, std::string *text) {
  if (gPrefsPath[0] == '\0') return kErrCfgMissing;
  std::optional<std::string> value = platform::ProfileGetString(gPrefsPath, TheAppGlobals()->shortName, key);
  if (!value || value->empty()) return kErrCfgMissing;
  std::string v = *value;
  if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
  *text = v;
  return kErrNone;
}

MgErr ParseBool(const std::string &text, int32 *out) {
  static const char *const kTrue[] = {"true", "yes", "on"};
  static const char *const kFalse[] = {"false", "no", "off"};
  for (const char *word : kTrue)
    if (strcasecmp(text.c_str(), word) == 0) return *out = 1, kErrNone;
  for (const char *word : kFalse)
    if (strcasecmp(text.c_str(), word) == 0) return *out = 0, kErrNone;
  return kErrCfgParse;
}

// Items separated by ';' into an AZ handle {i32 count, Pascal strings};
// an item longer than 255 bytes does not parse.
MgErr ParseStrList(const std::string &text, UHandle *variable) {
  UHandle h = *variable;
  if (!h) return kErrArg;
  if (AZSetHandleSize(h, 4) != kErrNone) return kErrCfgMemory;
  *reinterpret_cast<int32 *>(*h) = 0;
  if (text.empty()) return kErrNone;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (item.size() > 255) return kErrCfgParse;
    const int32 old = AZGetHandleSize(h);
    if (AZSetHandleSize(h, old + 1 + int32(item.size())) != kErrNone) return kErrCfgMemory;
    (*h)[old] = uInt8(item.size());
    memcpy(*h + old + 1, item.data(), item.size());
    ++*reinterpret_cast<int32 *>(*h);
    if (end == std::string::npos) return kErrNone;
    start = end + 1;
  }
}

MgErr ParseInt(const std::string &text, int32 *out) {
  errno = 0;
  char *end = nullptr;
  const long long value = strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
    return kErrCfgParse;
  *out = int32(value);
  return kErrNone;
}
}  // namespace

void CfgSetPrefsPath(int32 argc, char **argv) {
  const char *named = nullptr;
  for (int32 i = 1; i + 1 < argc; ++i)
    if (strcmp(argv[i], "-pref") == 0) named = argv[i + 1];
  if (named) {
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
  if (dot && (!slash || dot > slash + 1)) *dot = '\0';
  // The module name was read 5 bytes short of the buffer: ".ini" fits.
  const size_t stem = strlen(launcher);
  memcpy(gPrefsPath, launcher, stem);
  memcpy(gPrefsPath + stem, ".ini", 5);
}

const char *CfgPrefsFileName(void) { return gPrefsPath; }

void CfgFinish(void) { gPrefsPath[0] = '\0'; }

MgErr CfgGetDefault(int32 type, ConstPStr key, void *variable) {
  if (type < kCfgColor || type > kCfgPStrInPlace) return kErrCfgType;
  if (!key || !variable) return kErrArg;
  std::string text;
  MgErr err = CfgReadText(std::string(reinterpret_cast<const char *>(key + 1), key[0]), &text);
  if (err) return err;
  int32 value = 0;
  switch (type) {
    case kCfgBool: err = ParseBool(text, &value); break;
    case kCfgInt: err = ParseInt(text, &value); break;
    case kCfgStrList: return ParseStrList(text, static_cast<UHandle *>(variable));
    default: return kErrNotSupported;  // the other value types are not read yet
  }
  if (err == kErrNone) *static_cast<int32 *>(variable) = value;
  return err;
}

MgErr CfgGetDefaultC(int32 type, const char *key, void *variable) {
  uInt8 pascal[256];
  const size_t length = strlen(key);
  if (length > 255) return kErrArg;
  pascal[0] = uInt8(length);
  memcpy(pascal + 1, key, length);
  return CfgGetDefault(type, pascal, variable);
}
