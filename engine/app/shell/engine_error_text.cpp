// The texts of error codes, from the error-text files of the eight error
// folders: the engine library's "errors" folder, the error-files folder,
// the project's and the user library's "errors" folders, each followed by
// its folder of the engine's language.
//
// Two maps from code to text are kept: the all-files map, loaded in two
// steps (state 1: only the engine's own file "Zorrel-errors.txt"; state 2:
// every file of every folder), and the engine-file map, loaded only once
// the all-files map holds everything, so that the engine's own text of a
// code can still be told apart from the texts other files join to it.
// A code read again gets "---\n" and its new text appended.
//
// While the engine runs (from the end of its start-up until near the end
// of its shutdown) the error-text mutex exists: every load, emptying and
// lookup of the maps holds it, and each file is read once, on the first
// question. Outside that window (a library that never started, a test) the
// shared maps are not touched: each question reads the files for itself.
//
// The file is a small XML-like text read in pieces of at most 255 bytes
// (a longer line arrives as several pieces, and every piece is tested as a
// line of its own; a CR LF pair reads as one line end). Line 1 begins with
// '<?XML Version="1.0"' (any case), line 2 with "<qjdocument>". Entries
// start with a line beginning '<qjerror code="N' and their text is every
// following line, with its line end, up to a line beginning "</qjerror>";
// comments run from a line beginning "<qjcomment>" to a later one
// beginning "</qjcomment>"; a line beginning "</qjdocument>" ends the
// file. Any other line is skipped and marks the file malformed.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "manager/memory/memory_zone.h"
#include "platform/big_endian.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/error_text.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/special_folders.h"
#include "zr/thread.h"

namespace {

constexpr int32 kLargestErrorFile = 4 << 20;
constexpr size_t kPieceBytes = 255;
constexpr const char *kSeparator = "---\n";
constexpr uInt8 kErrorsFolder[] =
    "\x06"
    "errors";
constexpr uInt8 kOldErrorsFolder[] =
    "\x09"
    "OldErrors";
constexpr uInt8 kEngineErrorFile[] =
    "\x11"
    "Zorrel-errors.txt";
constexpr std::string_view kErrorFileSuffix = "-errors.txt";
constexpr std::string_view kEngineFilePrefix = "Zorrel-erro";  // the first 11 characters
constexpr int32 kParseNoMap = 1, kParseMemory = 2, kParseNotOpened = 3, kParseMalformed = 4;

// ---------------------------------------------------------------------
// Shared state

std::atomic<ThMutex *> gErrTextMutex{nullptr};
ErrorTextMap gErrTextMap;
int32 gErrTextMapState = 0;
// Once every file is loaded the map stays as it is until the maps are
// cleared at shutdown, and GGetOneErrorCode reads it without the lock:
// while gErrTextMapFinal is set, a reader raises its own thread's flag,
// then (after a full fence) looks at gErrTextMapFinal, and lowers its flag
// when done; whatever changes the map again first clears gErrTextMapFinal
// (under the lock, a full barrier) and waits until every thread's flag is
// down. The fences on both sides keep a reader from missing the clearing
// while the clearer misses its flag. Each thread has a flag of its own, on
// its own cache line, so readers on many threads do not contend for one
// counter.
std::atomic<bool> gErrTextMapFinal{false};

struct alignas(64) ErrTextReaderFlag {
  std::atomic<bool> reading{false};
  std::atomic<bool> owned{true};
  ErrTextReaderFlag *next = nullptr;
};
// Every flag ever made; a flag whose thread ended is taken by the next new
// reader thread, so the list is as long as the most reader threads alive at
// once. Flags are never freed.
std::atomic<ErrTextReaderFlag *> gErrTextReaderFlags{nullptr};

ErrTextReaderFlag *ClaimReaderFlag() {
  for (ErrTextReaderFlag *f = gErrTextReaderFlags.load(std::memory_order_acquire); f; f = f->next) {
    bool owned = false;
    if (!f->owned.load(std::memory_order_relaxed) && f->owned.compare_exchange_strong(owned, true)) return f;
  }
  auto *f = new (std::nothrow) ErrTextReaderFlag;
  if (!f) return nullptr;
  f->next = gErrTextReaderFlags.load(std::memory_order_relaxed);
  while (!gErrTextReaderFlags.compare_exchange_weak(f->next, f, std::memory_order_release, std::memory_order_relaxed)) {
  }
  return f;
}

// This thread's flag, claimed on its first question and given back when
// the thread ends; null without memory (the question then takes the lock).
class ErrTextReaderFlagOwner {
 public:
  ErrTextReaderFlagOwner() : flag_(ClaimReaderFlag()) {}
  ~ErrTextReaderFlagOwner() {
    if (flag_) flag_->owned.store(false, std::memory_order_release);
  }
  ErrTextReaderFlagOwner(const ErrTextReaderFlagOwner &) = delete;
  ErrTextReaderFlagOwner &operator=(const ErrTextReaderFlagOwner &) = delete;
  ErrTextReaderFlag *Flag() const { return flag_; }

 private:
  ErrTextReaderFlag *flag_;
};

ErrTextReaderFlag *MyReaderFlag() {
  thread_local ErrTextReaderFlagOwner owner;
  return owner.Flag();
}

// The codes of the loaded map in a table of their own, made when the map
// is marked whole and emptied when the reads without the lock end: a read
// hashes its code to a slot and walks on to the next slots until it meets
// the code or an empty slot, instead of walking the map's tree.
class ErrTextIndex {
 public:
  // False without memory (the index is then empty).
  bool Build(const ErrorTextMap &map) {
    Clear();
    size_t size = 2;
    shift_ = 31;
    while (size < 2 * map.size()) {
      size *= 2;
      --shift_;
    }
    try {
      slots_.assign(size, Slot{0, nullptr});
    } catch (const std::bad_alloc &) {
      return false;
    }
    mask_ = uInt32(size - 1);
    for (const auto &[code, text] : map) {
      uInt32 at = SlotOf(code);
      while (slots_[at].text) at = (at + 1) & mask_;
      slots_[at] = Slot{code, &text};
    }
    return true;
  }
  void Clear() {
    slots_.clear();
    mask_ = 0;
  }
  // The code's text, or null when the code has none.
  const std::string *Find(int32 code) const {
    if (slots_.empty()) return nullptr;
    for (uInt32 at = SlotOf(code);; at = (at + 1) & mask_) {
      const Slot &slot = slots_[at];
      if (!slot.text || slot.code == code) return slot.text;
    }
  }

 private:
  struct Slot {
    int32 code;
    const std::string *text;  // null: an empty slot
  };
  // Fibonacci hashing: the product's high bits spread neighbouring codes.
  uInt32 SlotOf(int32 code) const { return uInt32(code) * 0x9E3779B1u >> shift_; }
  std::vector<Slot> slots_;
  uInt32 mask_ = 0;
  int32 shift_ = 31;
};
ErrTextIndex gErrTextIndex;

ErrorTextMap gEngineErrTextMap;
bool gEngineErrTextMapLoaded = false;
std::atomic<bool> gJapanese{false};
Path gOldErrorsFolder = nullptr;
OldErrorFileTable gOldFiles{nullptr, 0};
std::atomic<int32> gFilesRead{0};

MgErr EngineErrorsBase(Path out) { return FGetEngineDir(out); }
MgErr ErrorFilesBase(Path out) { return FGetSpecialDir(kSpecialDirErrors, out); }
MgErr ProjectBase(Path out) { return FGetSpecialDir(kSpecialDirProject, out); }
MgErr UserLibBase(Path out) { return FGetSpecialDir(kSpecialDirUserLib, out); }
const ErrorFolderSource kEngineFolders = {EngineErrorsBase, ErrorFilesBase, ProjectBase, UserLibBase};
std::atomic<const ErrorFolderSource *> gFolderSource{&kEngineFolders};

// Holds the mutex when it exists.
class MaybeLocked {
 public:
  explicit MaybeLocked(ThMutex *mutex) : mutex_(mutex) {
    if (mutex_) ThMutexAcquire(mutex_);
  }
  ~MaybeLocked() {
    if (mutex_) ThMutexRelease(mutex_);
  }
  MaybeLocked(const MaybeLocked &) = delete;
  MaybeLocked &operator=(const MaybeLocked &) = delete;

 private:
  ThMutex *mutex_;
};

bool BeginsWith(std::string_view line, std::string_view tag) { return line.substr(0, tag.size()) == tag; }

bool BeginsWithAnyCase(std::string_view line, std::string_view tag) {
  if (line.size() < tag.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i)
    if (std::tolower(uInt8(line[i])) != std::tolower(uInt8(tag[i]))) return false;
  return true;
}

bool EndsWithAnyCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && BeginsWithAnyCase(name.substr(name.size() - suffix.size()), suffix);
}

bool SameNameAnyCase(std::string_view a, std::string_view b) { return a.size() == b.size() && BeginsWithAnyCase(a, b); }

// ---------------------------------------------------------------------
// Reading one file

// A file's bytes in pieces as a text-mode line reader hands them out.
class PieceReader {
 public:
  explicit PieceReader(std::string text) : text_(std::move(text)) {
    // Text mode: a CR LF pair is one line end.
    size_t out = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') continue;
      text_[out++] = text_[i];
    }
    text_.resize(out);
  }
  // The next piece, or false at the end of the file.
  bool Next(std::string_view *piece) {
    if (at_ >= text_.size()) return false;
    const size_t end = text_.find('\n', at_);
    size_t n = end == std::string::npos ? text_.size() - at_ : end + 1 - at_;
    n = std::min(n, kPieceBytes);
    *piece = std::string_view(text_).substr(at_, n);
    at_ += n;
    return true;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// The file's bytes; false when it cannot be opened or read.
bool ReadWholeFile(Path path, std::string *text) {
  File file = nullptr;
  if (!path || FMOpenRegular(&file, path, kAccessRead, kDenyNone) != kErrNone) return false;
  gFilesRead.fetch_add(1);
  int32 size = 0, actual = 0;
  bool ok = FGetEOF(file, &size) == kErrNone && size >= 0 && size <= kLargestErrorFile;
  if (ok && size > 0) {
    text->resize(size_t(size));
    ok = FMRead(file, size, &actual, reinterpret_cast<UPtr>(text->data())) == kErrNone;
    text->resize(ok ? size_t(actual) : 0);
  }
  (void)FMClose(file);
  return ok;
}

// The code of an entry's opening line; false when no number reads.
bool EntryCode(std::string_view line, int32 *code) {
  const std::string rest(line.substr(15));
  const char *p = rest.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  const char *digits = p + (*p == '-' || *p == '+');
  if (!std::isdigit(uInt8(*digits))) return false;
  *code = int32(uInt32(std::strtoll(p, nullptr, 10)));
  return true;
}

bool Store(ErrorTextMap *map, int32 code, std::string &&text, const char *sep) {
  try {
    auto [it, added] = map->try_emplace(code);
    if (added) {
      it->second = std::move(text);
    } else {
      it->second.append(sep).append(text);
    }
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

// The old-errors file named by the table row whose code and text begin
// the file's first text line; null when no row matches or no name forms.
Path OldFileFor(int32 code, std::string_view line, bool *matched) {
  *matched = false;
  for (int32 i = 0; i < gOldFiles.count; ++i) {
    const OldErrorFile &row = gOldFiles.rows[i];
    const std::string_view text(row.text, strnlen(row.text, sizeof row.text));
    if (row.code != code || text.empty() || !BeginsWith(line, text.substr(0, text.size() - 1))) continue;
    *matched = true;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
      DInternalWarn("There should be colon in this string. Something's wrong.");
      break;
    }
    const std::string name = std::string(text.substr(0, colon)) + std::string(kErrorFileSuffix);
    uInt8 pname[256];
    if (!gOldErrorsFolder || name.size() > 255) break;
    pname[0] = uInt8(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    Path path = FEmptyPath(nullptr);
    if (path && FPathCpy(path, gOldErrorsFolder) == kErrNone && FAppendName(path, pname) == kErrNone) return path;
    FDestroyPath(&path);
    break;
  }
  if (*matched) DInternalWarn("Failed to get name of Japanese file.");
  return nullptr;
}

enum class FileOutcome { kDone, kReplaced };

// Parses one file's pieces into the map; *result gets its problems. With
// replaceOld, a file whose first text line a table row recognises is
// replaced by its old-errors file, which *replacement receives.
FileOutcome ParseOneFile(ErrorTextMap *map, Path file, const char *sep, bool replaceOld, int32 *result,
                         Path *replacement) {
  std::string bytes;
  if (!ReadWholeFile(file, &bytes)) {
    *result = kParseNotOpened;
    return FileOutcome::kDone;
  }
  PieceReader reader(std::move(bytes));
  std::string_view line;
  if (!reader.Next(&line) || !BeginsWithAnyCase(line, "<?XML Version=\"1.0\"")) return FileOutcome::kDone;
  if (!reader.Next(&line) || !BeginsWith(line, "<qjdocument>")) return FileOutcome::kDone;
  bool firstTextSeen = false;
  while (reader.Next(&line)) {
    if (BeginsWith(line, "</qjdocument>")) break;
    if (BeginsWith(line, "<qjcomment>")) {
      while (reader.Next(&line) && !BeginsWith(line, "</qjcomment>")) {
      }
      continue;
    }
    if (!BeginsWith(line, "<qjerror code=\"")) {
      *result = kParseMalformed;
      continue;
    }
    int32 code = 0;
    if (!EntryCode(line, &code)) {
      while (reader.Next(&line) && !BeginsWith(line, "</qjerror>")) {
      }
      *result = kParseMalformed;
      continue;
    }
    std::string text;
    bool closed = false;
    while (reader.Next(&line)) {
      if (BeginsWith(line, "</qjerror>")) {
        closed = true;
        break;
      }
      if (!firstTextSeen) {
        firstTextSeen = true;
        if (replaceOld && gJapanese.load() && gOldFiles.count > 0) {
          bool matched = false;
          if (Path old = OldFileFor(code, line, &matched)) {
            *replacement = old;
            return FileOutcome::kReplaced;
          }
        }
      }
      try {
        text.append(line);
      } catch (const std::bad_alloc &) {
        *result = kParseMemory;
      }
    }
    if (!closed) {
      *result = kParseMalformed;
      break;
    }
    if (!Store(map, code, std::move(text), sep)) *result = kParseMemory;
  }
  return FileOutcome::kDone;
}

// ---------------------------------------------------------------------
// Listing the error files

struct NameList {
  std::vector<std::string> names;
};

// The names of a folder, in listing order (false when it cannot be listed).
bool ListFolder(Path folder, std::vector<std::string> *out, bool *allocationFailed) {
  if (!folder || !FIsAPath(folder)) return false;
  UHandle names = AZNewHandle(4), types = AZNewHandle(0);
  if (!names || !types) {
    if (names) AZDisposeHandle(names);
    if (types) AZDisposeHandle(types);
    *allocationFailed = true;
    return false;
  }
  bool ok = FListDir(folder, names, types) == kErrNone;
  if (ok) {
    const int32 size = AZGetHandleSize(names);
    int32 count = 0;
    if (size >= 4) std::memcpy(&count, *names, 4);
    for (int32 i = 0, offset = 4; i < count && offset < size; ++i) {
      const int32 n = (*names)[offset];
      if (offset + 1 + n > size) break;
      out->emplace_back(reinterpret_cast<const char *>(*names + offset + 1), size_t(n));
      offset += 1 + n;
    }
  }
  AZDisposeHandle(names);
  AZDisposeHandle(types);
  return ok;
}

// Appends the error files of the folders to files (the caller disposes
// them): 0, or 2 when a listing or a path could not be made.
int32 ListErrorFiles(Path *folders, int32 count, std::vector<Path> *files, bool includeEngineFile, NameList *wanted) {
  int32 result = 0;
  for (int32 f = 0; f < count; ++f) {
    std::vector<std::string> names;
    bool allocationFailed = false;
    if (!ListFolder(folders[f], &names, &allocationFailed)) {
      if (allocationFailed) result = kParseMemory;
      continue;
    }
    for (const std::string &name : names) {
      if (!EndsWithAnyCase(name, kErrorFileSuffix)) continue;
      auto match = wanted ? std::find_if(wanted->names.begin(), wanted->names.end(),
                                         [&](const std::string &w) { return SameNameAnyCase(w, name); })
                          : std::vector<std::string>::iterator();
      if (wanted && match == wanted->names.end()) continue;
      if (!includeEngineFile && BeginsWithAnyCase(name, kEngineFilePrefix)) continue;
      uInt8 pname[256];
      pname[0] = uInt8(name.size());
      std::memcpy(pname + 1, name.data(), name.size());
      Path path = FEmptyPath(nullptr);
      if (!path || FPathCpy(path, folders[f]) != kErrNone || FAppendName(path, pname) != kErrNone) {
        FDestroyPath(&path);
        result = kParseMemory;
        continue;
      }
      files->push_back(path);
      if (wanted) wanted->names.erase(match);
    }
  }
  return result;
}

struct FolderArray {
  Path p[kErrorFolderCount] = {};
  ~FolderArray() {
    for (Path &path : p) FDestroyPath(&path);
  }
};

void DisposeAll(std::vector<Path> *files) {
  for (Path &path : *files) FDestroyPath(&path);
  files->clear();
}

// Loads every error file into the map unless its state is 2 already: the
// parser's result, 2 when listing failed. The state becomes 2.
int32 LoadAllErrorFiles(ErrorTextMap *map, int32 *state, NameList *wanted) {
  if (*state >= 2) return 0;
  FolderArray folders;
  for (Path &p : folders.p) p = FNotAPath(nullptr);
  // Only a folder list that could not be made (no memory) stops the load.
  // A base folder that cannot be had (the user library's included, whose
  // error is the list's result) leaves its pair "not a path", which the
  // listing skips like any folder that cannot be listed.
  if (BuildErrorFolders(folders.p, kErrorFolderCount) == kErrMemFull) return kParseMemory;
  std::vector<Path> files;
  const int32 listed = ListErrorFiles(folders.p, kErrorFolderCount, &files, *state < 1, wanted);
  int32 result = ParseErrorFiles(map, files, kSeparator, true);
  DisposeAll(&files);
  *state = 2;
  if (listed) result = kParseMemory;
  return result;
}

// The engine's own file: folder 1 + "Zorrel-errors.txt" (null when the
// path cannot be built).
Path EngineFilePath() {
  FolderArray folders;
  for (Path &p : folders.p) p = FNotAPath(nullptr);
  if (!folders.p[0] || !folders.p[1]) return nullptr;
  (void)BuildErrorFolders(folders.p, kErrorFolderCount);
  if (!FIsAPath(folders.p[1])) return nullptr;
  Path path = FEmptyPath(nullptr);
  if (!path || FPathCpy(path, folders.p[1]) != kErrNone || FAppendName(path, kEngineErrorFile) != kErrNone) {
    FDestroyPath(&path);
    return nullptr;
  }
  return path;
}

// Parses the engine's own file into the map: the parser's result, or -1
// when its path could not be built.
int32 ParseEngineFile(ErrorTextMap *map) {
  PathHolder path(EngineFilePath());
  if (!path.get()) return -1;
  return ParseErrorFiles(map, {path.get()}, kSeparator, false);
}

// A text found into the caller's long string: 1, or 0 when absent.
// DSGetHandleSize, read in place: a question asked again with the handle
// of the last answer reads its size once per question.
int32 ErrTextHandleSize(UHandle h) {
  const memzone::Zone &zone = *memzone::gDS;
  return memzone::ZoneValidate(zone, h, "DSGetHandleSize") ? memzone::HandleSize(zone, h) : -1;
}

uInt8 CopyFoundErrorText(const std::string *found, LStrHandle *errText) {
  if (!errText) {
    DWarn("errText passed as NULL");
    return 0;
  }
  if (!found) return 0;
  const std::string &text = *found;
  if (text.empty()) {
    if (*errText) DSDisposeHandle(reinterpret_cast<UHandle>(*errText));
    *errText = nullptr;
    return 1;
  }
  const int32 size = int32(text.size()) + 5;
  if (*errText) {
    // A handle asked again for the same code has its size already.
    const auto handle = reinterpret_cast<UHandle>(*errText);
    if (ErrTextHandleSize(handle) != size && DSSetHandleSize(handle, size) != kErrNone) return 0;
  } else {
    *errText = reinterpret_cast<LStrHandle>(DSNewHClr(size_t(size)));
    if (!*errText) return 0;
  }
  const int32 n = int32(text.size());
  std::memcpy(**errText, &n, 4);
  std::memcpy(reinterpret_cast<UPtr>(**errText) + 4, text.data(), text.size());
  return 1;
}

// The code's text into the caller's long string: 1, or 0 when absent.
uInt8 LookupErrorText(const ErrorTextMap &map, int32 code, LStrHandle *errText) {
  const auto found = map.find(code);
  return CopyFoundErrorText(found == map.end() ? nullptr : &found->second, errText);
}

// The code's text cut to 255 bytes into text: 1, or 0 with an empty text.
int32 CopyText(const ErrorTextMap &texts, int32 code, PStr text) {
  const auto found = texts.find(code);
  if (found == texts.end()) return 0;
  const size_t n = std::min<size_t>(found->second.size(), 255);
  text[0] = uInt8(n);
  std::memcpy(text + 1, found->second.data(), n);
  return 1;
}

// Appends name to copy of base into out (made when null); false on failure.
bool AppendedFolder(Path base, ConstPStr name, Path *out) {
  if (!FIsAPath(base)) return false;
  if (!*out) *out = FEmptyPath(nullptr);
  return *out && FPathCpy(*out, base) == kErrNone && FAppendName(*out, name) == kErrNone;
}

// One pair: folders[base] = obtained base (+ "errors" unless plain), and
// folders[base + 1] = that + the language; both "not a path" on failure.
void FillPair(Path *folders, int32 index, Path obtained, bool appendErrors, ConstPStr language) {
  Path &base = folders[index];
  Path &lang = folders[index + 1];
  const bool baseOk = appendErrors ? AppendedFolder(obtained, kErrorsFolder, &base)
                                   : (FIsAPath(obtained) && FPathCpy(base, obtained) == kErrNone);
  if (!baseOk) {
    base = FNotAPath(base);
    lang = FNotAPath(lang);
    return;
  }
  if (!AppendedFolder(base, language, &lang)) lang = FNotAPath(lang);
}

}  // namespace

// ---------------------------------------------------------------------
// Folders and language

void GetLangStr(PStr lang) {
  if (!lang) return;
  const char *name = "English";
  switch (const int32 region = EngineRegionCode()) {
    case 0: break;
    case 1: name = "French"; break;
    case 3: name = "German"; break;
    case 14:
      name = "Japanese";
      gJapanese.store(true);
      break;
    default:
      (void)region;
      DInternalWarn(
          "We must have added a language and not fixed this function. See function description for more info.");
      break;
  }
  lang[0] = uInt8(std::strlen(name));
  std::memcpy(lang + 1, name, lang[0]);
}

const ErrorFolderSource *SetErrorFolderSource(const ErrorFolderSource *source) {
  return gFolderSource.exchange(source ? source : &kEngineFolders);
}

MgErr BuildErrorFolders(Path *folders, int32 count) {
  if (!folders) {
    DWarn("Hey - how can I return anything if you don't give me a pointer?");
    return kErrArg;
  }
  if (count != kErrorFolderCount) {
    DWarn("Array size doesn't match expected. Fix the code and fix Packwright.");
    return kErrArg;
  }
  uInt8 language[256];
  GetLangStr(language);
  for (int32 i = 0; i < kErrorFolderCount; ++i) folders[i] = FNotAPath(folders[i]);
  const ErrorFolderSource *source = gFolderSource.load();
  MgErr (*const bases[4])(Path) = {source->engineDir, source->errorFilesDir, source->projectDir, source->userLibDir};
  MgErr result = kErrNone;
  for (int32 pair = 0; pair < 4; ++pair) {
    PathHolder base(FEmptyPath(nullptr));
    const MgErr err = base.get() ? bases[pair](base.get()) : kErrMemFull;
    if (pair == 3) result = err;
    if (err == kErrNone) FillPair(folders, 2 * pair, base.get(), pair != 1, language);
    if (pair == 0 && gJapanese.load() && !gOldErrorsFolder) {
      Path old = nullptr;
      if (AppendedFolder(folders[1], kOldErrorsFolder, &old)) {
        gOldErrorsFolder = old;
      } else {
        FDestroyPath(&old);
        DInternalWarn("Had error setting OldErrors Path.");
      }
    }
  }
  return result;
}

MgErr GetErrorPaths(UHandle *paths) {
  DPrintf("GetErrorPaths");
  if (!paths) return kErrArg;
  if (UHandle old = *paths) {
    int32 count = 0;
    if (*old && DSGetHandleSize(old) >= 4) std::memcpy(&count, *old, 4);
    for (int32 i = 0; i < count && 4 + 4 * (i + 1) <= DSGetHandleSize(old); ++i) {
      Path p = nullptr;
      std::memcpy(&p, *old + 4 + 4 * i, 4);
      if (p) FDisposePath(p);
    }
    DSDisposeHandle(old);
    *paths = nullptr;
  }
  UHandle array = DSNewHClr(4 + 4 * kErrorFolderCount);
  Path folders[kErrorFolderCount] = {};
  MgErr err = array ? kErrNone : kErrMemFull;
  for (Path &p : folders)
    if (!err && !(p = FNotAPath(nullptr))) err = kErrMemFull;
  if (!err) err = BuildErrorFolders(folders, kErrorFolderCount);
  if (err) {
    for (Path &p : folders) FDestroyPath(&p);
    if (array) DSDisposeHandle(array);
    return err;
  }
  const int32 count = kErrorFolderCount;
  std::memcpy(*array, &count, 4);
  std::memcpy(*array + 4, folders, sizeof folders);
  *paths = array;
  DPrintf("GetErrorPaths DONE");
  return kErrNone;
}

// ---------------------------------------------------------------------
// Parsing

int32 ParseErrorFiles(ErrorTextMap *map, const std::vector<Path> &files, const char *sep, bool replaceOld) {
  if (!map) return kParseNoMap;
  int32 result = 0;
  for (Path file : files) {
    Path old = nullptr;
    if (ParseOneFile(map, file, sep, replaceOld, &result, &old) == FileOutcome::kReplaced) {
      // The installed file is an old edition: its old-errors copy takes
      // its place on disk and in the reading.
      if (FRemove(file) == kErrNone) (void)FCopy(old, file);
      (void)ParseOneFile(map, old, sep, false, &result, nullptr);
      FDestroyPath(&old);
    }
  }
  return result;
}

// ---------------------------------------------------------------------
// Questions

namespace {
// Ends the reads without the lock: called with the lock held before the
// map changes again.
void EndReadsWithoutLock() {
  if (!gErrTextMapFinal.exchange(false)) return;
  std::atomic_thread_fence(std::memory_order_seq_cst);  // pairs with the reader's fence
  for (ErrTextReaderFlag *f = gErrTextReaderFlags.load(std::memory_order_acquire); f; f = f->next)
    while (f->reading.load(std::memory_order_acquire)) std::this_thread::yield();
  gErrTextIndex.Clear();
}

// Called with the lock held and every file loaded: the reads without the
// lock begin once the index of the map is made (without memory they do
// not, and every question takes the lock).
void BeginReadsWithoutLock() {
  if (gErrTextMapFinal.load() || !gErrTextIndex.Build(gErrTextMap)) return;
  gErrTextMapFinal.store(true);
}
}  // namespace

uInt8 GGetOneErrorCode(int32 code, LStrHandle *errText) {
  if (!errText) return 0;
  if (ErrTextReaderFlag *flag = MyReaderFlag()) {
    flag->reading.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);  // the flag is up before the look
    const bool whole = gErrTextMapFinal.load(std::memory_order_acquire);
    const uInt8 found = whole ? CopyFoundErrorText(gErrTextIndex.Find(code), errText) : 0;
    flag->reading.store(false, std::memory_order_release);
    if (whole) return found;
  }
  ThMutex *mutex = gErrTextMutex.load();
  if (!mutex) {
    ErrorTextMap own;
    int32 state = 0;
    (void)LoadAllErrorFiles(&own, &state, nullptr);
    return LookupErrorText(own, code, errText);
  }
  {
    // Once every file is loaded a question is one look-up under the lock.
    ThMutexLock hold(mutex);
    if (gErrTextMapState >= 2) {
      BeginReadsWithoutLock();
      return LookupErrorText(gErrTextMap, code, errText);
    }
  }
  int32 loaded = 0;
  {
    ThMutexLock hold(mutex);
    loaded = LoadAllErrorFiles(&gErrTextMap, &gErrTextMapState, nullptr);
  }
  uInt8 found = 0;
  {
    ThMutexLock hold(mutex);
    found = LookupErrorText(gErrTextMap, code, errText);
  }
  if (loaded == kParseMemory) {
    // A load that ran out of memory is tried again on the next question.
    ThMutexLock hold(mutex);
    EndReadsWithoutLock();
    gErrTextMap.clear();
    gErrTextMapState = 0;
  }
  return found;
}

int32 GetEngineErrorText(int32 code, PStr text) {
  if (!text) return 0;
  text[0] = 0;
  ThMutex *mutex = gErrTextMutex.load();
  if (!mutex) {
    ErrorTextMap own;
    (void)ParseEngineFile(&own);
    return CopyText(own, code, text);
  }
  int32 parsed = 0;
  bool intoEngineMap = false;
  {
    ThMutexLock hold(mutex);
    if (gErrTextMapState != 1 && !gEngineErrTextMapLoaded) {
      intoEngineMap = gErrTextMapState == 2;
      parsed = ParseEngineFile(intoEngineMap ? &gEngineErrTextMap : &gErrTextMap);
      if (parsed >= 0) {
        if (intoEngineMap) {
          gEngineErrTextMapLoaded = true;
        } else {
          gErrTextMapState = 1;
        }
      }
    }
  }
  int32 found = 0;
  {
    ThMutexLock hold(mutex);
    found = CopyText(gEngineErrTextMapLoaded ? gEngineErrTextMap : gErrTextMap, code, text);
  }
  if (parsed == kParseMemory) {
    ThMutexLock hold(mutex);
    if (intoEngineMap) {
      gEngineErrTextMap.clear();
      gEngineErrTextMapLoaded = false;
    } else {
      EndReadsWithoutLock();
      gErrTextMap.clear();
      gErrTextMapState = 0;
    }
  }
  return found;
}

MgErr GetErrorCodeData(UHandle names, UHandle *errorCodeData) {
  if (!errorCodeData) {
    DWarn("errorCodeData cannot be NULL");
    return kErrArg;
  }
  NameList wanted;
  int32 count = 0;
  const int32 size = names && *names ? DSGetHandleSize(names) : 0;
  if (size >= 4) std::memcpy(&count, *names, 4);
  for (int32 i = 0, offset = 4; i < count && offset < size; ++i) {
    const int32 n = (*names)[offset];
    if (offset + 1 + n > size) break;
    wanted.names.emplace_back(reinterpret_cast<const char *>(*names + offset + 1), size_t(n));
    offset += 1 + n;
  }
  ErrorTextMap own;
  int32 state = 0;
  const int32 loaded = LoadAllErrorFiles(&own, &state, &wanted);
  // The names not found stay in the caller's list.
  if (size >= 4) {
    const int32 left = int32(wanted.names.size());
    std::memcpy(*names, &left, 4);
    int32 offset = 4;
    for (const std::string &name : wanted.names) {
      (*names)[offset] = uInt8(name.size());
      std::memcpy(*names + offset + 1, name.data(), name.size());
      offset += 1 + int32(name.size());
    }
  }
  if (loaded != 0) return kErrMemFull;
  int64 blockSize = 4;
  for (const auto &[code, text] : own) blockSize += 5 + int64(text.size());
  if (blockSize > 0x7FFFFFFF) return kErrMemFull;
  UHandle block = DSNewHandle(size_t(blockSize));
  if (!block) return kErrMemFull;
  UPtr at = *block;
  platform::StoreBig32(at, uInt32(own.size()));
  at += 4;
  for (const auto &[code, text] : own) {
    platform::StoreBig32(at, uInt32(code));
    std::memcpy(at + 4, text.data(), text.size());
    at[4 + text.size()] = 0;
    at += 5 + text.size();
  }
  *errorCodeData = block;
  return kErrNone;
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

// ---------------------------------------------------------------------
// Lifetime

MgErr CreateErrorTextMutex(void) {
  if (gErrTextMutex.load()) return kErrNone;
  ThMutex *mutex = nullptr;
  if (const MgErr err = ThMutexCreate(&mutex, "error texts")) return err;
  gErrTextMutex.store(mutex);
  return kErrNone;
}

void ClearErrorMaps(void) {
  MaybeLocked hold(gErrTextMutex.load());
  EndReadsWithoutLock();
  gErrTextMap.clear();
  gEngineErrTextMap.clear();
}

void DestroyErrorTextMutex(void) {
  ThMutex *mutex = gErrTextMutex.exchange(nullptr);
  if (!mutex) return;
  EndReadsWithoutLock();
  gErrTextMap.clear();
  gErrTextMapState = 0;
  gEngineErrTextMap.clear();
  gEngineErrTextMapLoaded = false;
  (void)ThMutexDestroy(mutex);
}

OldErrorFileTable SetOldErrorFileTable(OldErrorFileTable table) {
  const OldErrorFileTable previous = gOldFiles;
  gOldFiles = table;
  return previous;
}

bool ErrorTextsJapanese(void) { return gJapanese.load(); }
Path OldErrorsFolder(void) { return gOldErrorsFolder; }
void ResetErrorTextLanguageState(void) {
  gJapanese.store(false);
  FDestroyPath(&gOldErrorsFolder);
}
int32 ErrorFilesRead(void) { return gFilesRead.load(); }
void ResetErrorFilesRead(void) { gFilesRead.store(0); }
