// The configuration file's value forms: each value type parsed from its
// text and formatted into it; the number-typed values are in
// config_number_values.cpp.
#include <cstring>
#include <string>
#include <vector>

#include "manager/config/config_values_internal.h"
#include "zr/config.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/strings.h"

namespace {
// Turns settings into text and back for booleans, strings, paths and lists, passing other types on
// to the number routines. CfgParseValue and CfgFormatValue choose by type and cast the untyped
// pointer. Lists are one block, a 4-byte count followed by packed items, which the list parsers
// empty and then grow through AppendBytes, raising the count after each item. A parse that fails
// midway therefore leaves a consistent shorter list. Formatters quote text where the file's reader
// would otherwise change it.
MgErr AppendBytes(UHandle h, const void *bytes, int32 n) {
  const int32 old = AZGetHandleSize(h);
  if (AZSetHandleSize(h, old + n) != kErrNone) return kErrCfgMemory;
  memcpy(*h + old, bytes, size_t(n));
  return kErrNone;
}

// Whole words only: "1" and "0" do not parse, and out is then left alone.
MgErr ParseBool(const std::string &text, int32 *out) {
  static const char *const kTrue[] = {"true", "yes", "on"};
  static const char *const kFalse[] = {"false", "no", "off"};
  for (const char *word : kTrue)
    if (StrCaseCmp(text.c_str(), word) == 0) return *out = 1, kErrNone;
  for (const char *word : kFalse)
    if (StrCaseCmp(text.c_str(), word) == 0) return *out = 0, kErrNone;
  return kErrCfgParse;
}

// The handle must already exist; it is resized to fit the text.
MgErr ParsePStrHandle(const std::string &text, UHandle *variable) {
  UHandle h = *variable;
  if (!h) return kErrArg;
  // A length byte counts to 255 at most, so 300 characters get a 256-byte block. BytesToPStr is
  // still given the full length and has to stop at the same limit.
  const int32 n = int32(text.size() < 255 ? text.size() : 255);
  if (AZSetHandleSize(h, n + 1) != kErrNone) return kErrCfgMemory;
  BytesToPStr(text.data(), text.size(), *h);
  return kErrNone;
}

// The variable must hold null or a valid path. Text is parsed into a temporary first, so text that
// does not parse leaves the old path as it was.
MgErr ParsePath(const std::string &text, Path *variable) {
  Path parsed = nullptr;
  if (FTextToPath(CfgTextBytes(text), int32(text.size()), &parsed) != kErrNone) return kErrCfgParse;
  // A null variable takes over the parsed path; otherwise the contents are copied and the
  // temporary is destroyed.
  if (!*variable) {
    *variable = parsed;
    return kErrNone;
  }
  const MgErr err = FPathCpy(*variable, parsed);
  FDestroyPath(&parsed);
  return err ? kErrCfgMemory : kErrNone;
}

MgErr ParsePathList(const std::string &text, UHandle *variable) {
  UHandle h = *variable;
  // The old paths must go before CfgEmptyList cuts the block to its count, which would lose the
  // only pointers to them here. The size test avoids reading a count from a block too small to
  // hold one.
  if (h && AZGetHandleSize(h) >= 4)
    for (int32 i = 0; i < CfgListCount(h); ++i) FDisposePath(reinterpret_cast<Path *>(*h + 4)[i]);
  if (MgErr err = CfgEmptyList(h)) return err;
  size_t start = 0;
  while (start <= text.size()) {
    // With no further semicolon, end becomes the text's size and start moves one past it, ending
    // the loop. In "a; b" the items span 0 to 1 and 2 to 4, the second trimmed to "b".
    const size_t end = std::min(text.find(';', start), text.size());
    std::string item = text.substr(start, end - start);
    start = end + 1;
    const size_t first = item.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    item = item.substr(first, item.find_last_not_of(' ') - first + 1);
    Path p = nullptr;
    if (FTextToPath(CfgTextBytes(item), int32(item.size()), &p) != kErrNone) return kErrCfgParse;
    // The list owns a path only once its pointer is stored, so a failed append has to destroy it
    // here.
    if (MgErr err = AppendBytes(h, &p, sizeof p)) {
      FDestroyPath(&p);
      return err;
    }
    ++CfgListCount(h);
  }
  return kErrNone;
}

// Unlike the path list, items keep their blanks and empty ones count: "a;;b" gives three strings.
MgErr ParseStrList(const std::string &text, UHandle *variable) {
  UHandle h = *variable;
  if (MgErr err = CfgEmptyList(h)) return err;
  // Without this test, empty text would give a list of one empty string.
  if (text.empty()) return kErrNone;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A long item is refused rather than cut; the items before it stay in the list.
    if (item.size() > 255) return kErrCfgParse;
    uInt8 pascal[256];
    BytesToPStr(item.data(), item.size(), pascal);
    if (MgErr err = AppendBytes(h, pascal, 1 + pascal[0])) return err;
    ++CfgListCount(h);
    if (end == std::string::npos) return kErrNone;
    start = end + 1;
  }
}

// A null handle is allowed, so the handle is written back after sizing. The text is stored after
// its count without a terminator.
MgErr ParseLStr(const std::string &text, LStrHandle *variable) {
  UHandle h = reinterpret_cast<UHandle>(*variable);
  if (DSSetHandleSizeOrNew(&h, int32(text.size()) + 4) != kErrNone) return kErrCfgMemory;
  *variable = reinterpret_cast<LStrHandle>(h);
  (**variable)->cnt = int32(text.size());
  memcpy(LStrBuf(**variable), text.data(), text.size());
  return kErrNone;
}

// The path's text arrives in a temporary handle, which is freed here once copied.
MgErr FormatPath(Path p, std::string *text) {
  LStrHandle h = nullptr;
  if (MgErr err = FPathToAZString(p, &h)) return err;
  *text = std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt));
  AZDisposeHandle(reinterpret_cast<UHandle>(h));
  return kErrNone;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A path as a value of its own. The file's reader trims blanks around a
// value, takes off one pair of enclosing quotes and reads an empty value
// as missing: a text that would lose anything that way is quoted.
MgErr FormatPathValue(Path p, std::string *text) {
  if (MgErr err = FormatPath(p, text)) return err;
  const bool enclosed =
      text->size() >= 2 && text->front() == text->back() && (text->front() == '"' || text->front() == '\'');
  // For example, a path named 'a' with its quotes is written as "'a'"; the reader removes the
  // outer pair only.
  if (text->empty() || IsBlank(text->front()) || IsBlank(text->back()) || enclosed) *text = CfgQuoted(*text);
  return kErrNone;
}

// A path as an item of a path list, whose reader splits at ';', trims
// blanks around items and skips empty ones. A trailing blank is kept by
// "/." after it, a leading one of a relative path by "./" before it (both
// name the same path); any other text the list cannot hold is refused: 1.
MgErr FormatPathItem(Path p, std::string *text) {
  if (MgErr err = FormatPath(p, text)) return err;
  // The steps build on each other: the relative path " a " becomes " a /." and then "./ a /.",
  // with no blank left at either end.
  if (!text->empty() && text->back() == ' ') *text += "/.";
  if (!text->empty() && text->front() == ' ' && !FIsAbsPath(p)) *text = "./" + *text;
  if (text->empty() || text->front() == ' ' || text->find(';') != std::string::npos) return kErrArg;
  return kErrNone;
}

}  // namespace

MgErr CfgParseValue(int32 type, const std::string &text, void *variable) {
  switch (type) {
    case kCfgPStrHandle: return ParsePStrHandle(text, static_cast<UHandle *>(variable));
    case kCfgBool: return ParseBool(text, static_cast<int32 *>(variable));
    case kCfgPath: return ParsePath(text, static_cast<Path *>(variable));
    case kCfgPathList: return ParsePathList(text, static_cast<UHandle *>(variable));
    case kCfgStrList: return ParseStrList(text, static_cast<UHandle *>(variable));
    case kCfgLStr: return ParseLStr(text, static_cast<LStrHandle *>(variable));
    case kCfgPStrInPlace:
      // The variable holds a pointer to the caller's buffer, whose size is not known here; it
      // needs room for the length byte and up to 255 characters.
      BytesToPStr(text.data(), text.size(), *static_cast<uInt8 **>(variable));
      return kErrNone;
    default: return CfgParseNumberValue(type, text, variable);
  }
}

MgErr CfgFormatValue(int32 type, const void *value, std::string *text) {
  switch (type) {
    case kCfgPStrHandle: {
      UHandle h = *static_cast<const UHandle *>(value);
      return h ? (*text = CfgQuoted(CfgPascalText(*h)), kErrNone) : kErrArg;
    }
    case kCfgBool: return *text = *static_cast<const int32 *>(value) ? "True" : "False", kErrNone;
    case kCfgPath: return FormatPathValue(*static_cast<const Path *>(value), text);
    case kCfgPathList: {
      UHandle h = *static_cast<const UHandle *>(value);
      if (!h) return kErrArg;
      std::string joined;
      for (int32 i = 0; i < CfgListCount(h); ++i) {
        std::string one;
        // One path that cannot be an item fails the whole list, so CfgWrite never stores a partial
        // one.
        if (MgErr err = FormatPathItem(reinterpret_cast<Path *>(*h + 4)[i], &one)) return err;
        joined += (i ? ";" : "") + one;
      }
      // The quotes enclose the joined list, not each item; CfgReadText removes them before
      // ParsePathList splits the text.
      return *text = CfgQuoted(joined), kErrNone;
    }
    case kCfgStrList: {
      UHandle h = *static_cast<const UHandle *>(value);
      if (!h) return kErrArg;
      std::string joined;
      const uInt8 *at = *h + 4;
      // The step reads the current item's length byte, so it must follow the append.
      for (int32 i = 0; i < CfgListCount(h); ++i, at += 1 + at[0]) joined += (i ? ";" : "") + CfgPascalText(at);
      return *text = CfgQuoted(joined), kErrNone;
    }
    case kCfgLStr: {
      LStrHandle h = *static_cast<const LStrHandle *>(value);
      if (!h) return kErrArg;
      return *text = CfgQuoted(std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt))), kErrNone;
    }
    // A null buffer pointer is written as "", since CfgPascalText gives empty text for it.
    case kCfgPStrInPlace: return *text = CfgQuoted(CfgPascalText(*static_cast<uInt8 *const *>(value))), kErrNone;
    default: return CfgFormatNumberValue(type, value, text);
  }
}
