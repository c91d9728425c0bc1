// The texts of the engine's own error codes, from its error-text file
// "Zorrel-errors.txt" in the language folder of the "errors" folder beside
// the engine library.
//
// While the engine runs (from the end of its start-up until near the end
// of its shutdown) the error-text mutex exists: the file is read once, on
// the first question, into the shared map, and every load, emptying and
// lookup of the map holds the mutex. A file that is missing or unreadable
// gives no texts and is not looked for again. Outside that window (a
// library that never started, a test) the shared map is not touched: each
// question reads the file for itself.
//
// The file is a small XML-like text: entries start with a line beginning
// '<qjerror code="N' and their text is every following line, with its line
// end, up to a line beginning "</qjerror>"; comments run from a line
// beginning "<qjcomment>" to one beginning "</qjcomment>"; a line beginning
// "</qjdocument>" ends the file. A code read twice keeps both texts,
// joined by "---\n". Other lines are skipped.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "zr/app.h"
#include "zr/error_text.h"
#include "zr/files.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/thread.h"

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

using ErrorTextMap = std::map<int32, std::string>;

std::atomic<ThMutex *> gErrTextMutex{nullptr};
ErrorTextMap gEngineErrTexts;
bool gEngineErrTextsLoaded = false;

// The code's text cut to 255 bytes into text: 1, or 0 with an empty text.
int32 CopyText(const ErrorTextMap &texts, int32 code, PStr text) {
  const auto found = texts.find(code);
  if (found == texts.end()) return 0;
  const size_t n = std::min<size_t>(found->second.size(), 255);
  text[0] = uInt8(n);
  std::memcpy(text + 1, found->second.data(), n);
  return 1;
}

}  // namespace

int32 GetEngineErrorText(int32 code, PStr text) {
  if (!text) return 0;
  text[0] = 0;
  ThMutex *mutex = gErrTextMutex.load();
  if (!mutex) return CopyText(ParseErrorFile(ReadEngineErrorFile()), code, text);
  {
    ThMutexLock hold(mutex);
    if (!gEngineErrTextsLoaded) {
      gEngineErrTexts = ParseErrorFile(ReadEngineErrorFile());
      gEngineErrTextsLoaded = true;
    }
  }
  ThMutexLock hold(mutex);
  return CopyText(gEngineErrTexts, code, text);
}

void ErrorTextSuffix(MgErr code, char *out, int32 size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  uInt8 text[256];
  if (!GetEngineErrorText(code, text)) return;
  const std::string_view all(reinterpret_cast<const char *>(text + 1), text[0]);
  const std::string_view line = all.substr(0, all.find_first_of("\r\n"));
  if (!line.empty()) snprintf(out, size_t(size), " (%.*s)", int(line.size()), line.data());
}

MgErr CreateErrorTextMutex(void) {
  if (gErrTextMutex.load()) return kErrNone;
  ThMutex *mutex = nullptr;
  if (const MgErr err = ThMutexCreate(&mutex, "error texts")) return err;
  gErrTextMutex.store(mutex);
  return kErrNone;
}

void ClearErrorMaps(void) {
  ThMutex *mutex = gErrTextMutex.load();
  if (!mutex) return;
  ThMutexLock hold(mutex);
  gEngineErrTexts.clear();
}

void DestroyErrorTextMutex(void) {
  ThMutex *mutex = gErrTextMutex.exchange(nullptr);
  if (!mutex) return;
  gEngineErrTexts.clear();
  gEngineErrTextsLoaded = false;
  (void)ThMutexDestroy(mutex);
}
