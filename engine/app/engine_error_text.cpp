// The texts of the engine's own error codes, from its error-text file
// "Zorrel-errors.txt" in the language folder of the "errors" folder beside
// the engine library. The file is read once, on the first question; a file
// that is missing or unreadable gives no texts, and is not looked for
// again.
//
// The file is a small XML-like text: entries start with a line beginning
// '<qjerror code="N' and their text is every following line, with its line
// end, up to a line beginning "</qjerror>"; comments run from a line
// beginning "<qjcomment>" to one beginning "</qjcomment>"; a line beginning
// "</qjdocument>" ends the file. A code read twice keeps both texts,
// joined by "---\n". Other lines are skipped.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "zr/app.h"
#include "zr/error_text.h"
#include "zr/files.h"
#include "zr/path.h"
#include "zr/strings.h"

namespace {

constexpr int32 kLargestErrorFile = 4 << 20;
constexpr uInt8 kErrorsFolder[] = "\x06" "errors";
constexpr uInt8 kEngineErrorFile[] = "\x11" "Zorrel-errors.txt";

ConstPStr LanguageName() {
  switch (EngineRegionCode()) {
    case 1: return reinterpret_cast<ConstPStr>("\x06" "French");
    case 3: return reinterpret_cast<ConstPStr>("\x06" "German");
    case 14: return reinterpret_cast<ConstPStr>("\x08" "Japanese");
    default: return reinterpret_cast<ConstPStr>("\x07" "English");
  }
}

std::string ReadEngineErrorFile() {
  PathHolder path;
  if (FEngineDirPath(path.out()) != kErrNone || FAppendName(path.get(), kErrorsFolder) != kErrNone ||
      FAppendName(path.get(), LanguageName()) != kErrNone || FAppendName(path.get(), kEngineErrorFile) != kErrNone)
    return {};
  File file = nullptr;
  if (FMOpenRegular(&file, path.get(), kAccessRead, kDenyNone) != kErrNone) return {};
  int32 size = 0, actual = 0;
  std::string text;
  if (FGetEOF(file, &size) == kErrNone && size > 0 && size <= kLargestErrorFile) {
    text.resize(size_t(size));
    if (FMRead(file, size, &actual, reinterpret_cast<UPtr>(text.data())) != kErrNone) actual = 0;
    text.resize(size_t(actual));
  }
  (void)FMClose(file);
  return text;
}

bool Begins(std::string_view line, std::string_view tag) { return line.substr(0, tag.size()) == tag; }

std::map<int32, std::string> ParseErrorFile(std::string_view text) {
  std::map<int32, std::string> texts;
  enum { kOutside, kInEntry, kInComment } where = kOutside;
  std::string *entry = nullptr;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view withEnd = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(withEnd.size());
    std::string_view line = withEnd;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (where == kInComment) {
      if (Begins(line, "</qjcomment>")) where = kOutside;
    } else if (where == kInEntry) {
      if (Begins(line, "</qjerror>")) {
        where = kOutside;
      } else {
        entry->append(line);
        entry->push_back('\n');
      }
    } else if (Begins(line, "</qjdocument>")) {
      break;
    } else if (Begins(line, "<qjcomment>")) {
      where = kInComment;
    } else if (Begins(line, "<qjerror code=\"")) {
      const std::string number(line.substr(15));
      const int32 code = int32(std::strtol(number.c_str(), nullptr, 10));
      auto [it, added] = texts.try_emplace(code);
      if (!added) it->second += "---\n";
      entry = &it->second;
      where = kInEntry;
    }
  }
  return texts;
}

const std::map<int32, std::string> &EngineErrorTexts() {
  static std::once_flag once;
  static std::map<int32, std::string> *texts;
  std::call_once(once, [] { texts = new std::map<int32, std::string>(ParseErrorFile(ReadEngineErrorFile())); });
  return *texts;
}

}  // namespace

int32 GetEngineErrorText(int32 code, PStr text) {
  if (!text) return 0;
  text[0] = 0;
  const auto &texts = EngineErrorTexts();
  const auto found = texts.find(code);
  if (found == texts.end()) return 0;
  const size_t n = std::min<size_t>(found->second.size(), 255);
  text[0] = uInt8(n);
  std::memcpy(text + 1, found->second.data(), n);
  return 1;
}
