// Fuzzes the readers of folder and locale settings: the first byte picks
// the reader, the rest is its input.
//  0  an item of the configuration's drive table ("D:=/mnt/d"). An item
//     taken for a drive letter must map "L:\probe" to the item's folder
//     (read here with its "." and ".." steps) followed by "probe"; a
//     refused item leaves the table as it starts (C: stands for "/").
//  1  a flat path ("PTH0") that may begin with a symbolic folder name
//     ("<corelib>", ...). The path must count as symbolic exactly when it
//     is absolute or a network path whose first name is one of the names
//     (letter case aside); one that is not stays as it was, one that is
//     becomes an absolute path or the not-a-path value. A resolved path
//     made symbolic again must resolve to itself.
//  2  the text of a user-dirs.dirs file. The documents folder read from it
//     is empty or an absolute folder without a NUL that becomes an
//     absolute path; a first line naming the folder wins over the text,
//     and a line for another key added at the end changes nothing.
//  3  a locale name as LANG holds it. Its language number is one of the
//     known languages, whatever the letter case of the name; the code set
//     and modifier do not change it.
// Every input must be read without a crash, a sanitizer report or a leak.
//
// The seeds in corpus/folder_and_locale_fuzzer are written by hand: drive
// table items, flat paths of each symbolic name and path kind, user-dirs
// files and locale names.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/volumes/volume_table.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "platform/registry/registry_folders.h"
#include "platform/registry/registry_languages.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/special_folders.h"
#include "zr/strings.h"

namespace {

// A path from path text (POSIX or Windows form); NULL when it does not
// parse.
Path ParsedPath(const char *text) {
  Path p = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), &p) != kErrNone) FDestroyPath(&p);
  return p;
}

// The library folder and the top-level VI's folder that symbolic names
// resolve to; the others stay unknown and resolve to the not-a-path value.
bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    PathHolder lib(ParsedPath("/fuzz/lib")), top(ParsedPath("/fuzz/top"));
    return lib.get() && top.get() && FSetLibDir(lib.get()) == kErrNone && FSetTopVIDir(top.get()) == kErrNone;
  }();
  return started;
}

std::string TextOf(Path p) {
  char text[4096];
  FPathToCText(p, text, sizeof text);
  return text;
}

// The text "probe" names on the volume as the path readers give it.
std::string ProbeOn(const std::string &volume) {
  PathHolder p(ParsedPath((volume + "\\probe").c_str()));
  return p.get() ? TextOf(p.get()) : std::string("(no path)");
}

// The folder of absolute POSIX text with its "." and ".." steps taken;
// false when a name is too long for a path or is not plain ASCII.
bool Folder(const std::string &text, std::string *folder) {
  std::vector<std::string> names;
  size_t start = 1;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('/', start), text.size());
    const std::string name = text.substr(start, end - start);
    start = end + 1;
    if (name.size() > 255 || !std::all_of(name.begin(), name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == ' ';
        }))
      return false;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
  }
  folder->clear();
  for (const std::string &name : names) *folder += "/" + name;
  return true;
}

void DriveTableItem(const std::string &item) {
  FResetVolumeTable();
  const MgErr err = ApplyVolumeTableItem(item);
  const size_t equals = item.find('=');
  std::string volume = equals == std::string::npos ? std::string() : item.substr(0, equals);
  if (volume.size() == 2 && volume[1] == ':') volume.resize(1);
  const bool letter = volume.size() == 1 && std::isalpha(static_cast<unsigned char>(volume[0]));
  char letters[32];
  if (err != kErrNone) {
    if (FMappedDriveLetters(letters, sizeof letters) != 1 || letters[0] != 'C' || ProbeOn("C:") != "/probe")
      CheckFailed("a refused drive table item changed the table", item);
  } else if (letter) {
    std::string folder;
    if (Folder(item.substr(equals + 1), &folder) && ProbeOn(volume + ":") != folder + "/probe")
      CheckFailed("a drive maps to another folder", item + " gives " + ProbeOn(volume + ":"));
  }
  FResetVolumeTable();
}

constexpr const char *kSymbolicNames[] = {"<menus>",  "<corelib>", "<userlib>", "<drvlib>",   "<helpdir>",
                                          "<libdir>", "<topvi>",   "<rtmenudi", "<osdatadir>"};

bool SameLetters(const uInt8 *name, const char *text) {
  const size_t n = std::strlen(text);
  if (name[0] != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(name[1 + i]) != std::tolower(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

bool LooksSymbolic(Path p) {
  int32 kind = 0;
  uInt8 first[256];
  if (FGetPathType(p, &kind) != kErrNone || (kind != kPathAbsolute && kind != kPathUNC)) return false;
  if (FDepth(p) < 1 || FNthName(p, 0, first) != kErrNone) return false;
  return std::any_of(std::begin(kSymbolicNames), std::end(kSymbolicNames),
                     [&](const char *name) { return SameLetters(first, name); });
}

void SymbolicPath(const uint8_t *flat, size_t size) {
  PathHolder p;
  int32 used = 0;
  if (FUnFlattenPathBytes(flat, int32(size), p.out(), &used) != kErrNone || !p.get()) return;
  if (!FIsAPath(p.get())) {
    if (FResolveSymPath(p.get())) CheckFailed("the not-a-path value was taken for a symbolic path", "");
    return;
  }
  PathHolder before(FEmptyPath(nullptr));
  if (!before.get() || FPathCpy(before.get(), p.get()) != kErrNone) return;
  const bool symbolic = LooksSymbolic(p.get());
  if (FResolveSymPath(p.get()) != (symbolic ? 1 : 0))
    CheckFailed("symbolic or not, the path was taken for the other", TextOf(before.get()));
  if (!symbolic) {
    if (!FPathEqual(p.get(), before.get())) CheckFailed("a path that is not symbolic changed", TextOf(before.get()));
    return;
  }
  if (!FIsAPath(p.get())) {
    if (!FIsAPathOrNotAPath(p.get())) CheckFailed("a resolved path is damaged", TextOf(before.get()));
    return;
  }
  if (!FIsAbsPath(p.get())) CheckFailed("a resolved path is not absolute", TextOf(p.get()));
  PathHolder again(FEmptyPath(nullptr));
  if (!again.get() || FPathCpy(again.get(), p.get()) != kErrNone) return;
  if (!FMakeSymPath(again.get(), nullptr, 0xF)) return;
  (void)FResolveSymPath(again.get());
  if (!FPathEqual(again.get(), p.get()))
    CheckFailed("a path made symbolic resolves elsewhere", TextOf(p.get()) + " -> " + TextOf(again.get()));
}

constexpr char kDocumentsKey[] = "XDG_DOCUMENTS_DIR";
constexpr char kHome[] = "/home/fuzz";

void UserDirs(const std::string &text) {
  const std::string folder = platform::UserDirsEntry(text, kDocumentsKey, kHome);
  if (!folder.empty()) {
    if (folder[0] != '/' || folder.find('\0') != std::string::npos)
      CheckFailed("a documents folder that is not an absolute folder", folder);
    PathHolder p;
    if (FNativeTextToPath(folder.c_str(), p.out()) == kErrNone && !FIsAbsPath(p.get()))
      CheckFailed("a documents folder gives a path that is not absolute", folder);
  }
  const std::string first = std::string(kDocumentsKey) + "=\"/first\"\n" + text;
  if (platform::UserDirsEntry(first, kDocumentsKey, kHome) != "/first")
    CheckFailed("the first line does not win", text);
  if (platform::UserDirsEntry(text + "\nXDG_MUSIC_DIR=\"/music\"\n", kDocumentsKey, kHome) != folder)
    CheckFailed("a line for another key changed the folder", text);
}

bool KnownLanguage(uint16_t id) {
  const auto languages = platform::RegLanguages();
  return std::any_of(languages.begin(), languages.end(), [&](const platform::RegLanguage &l) { return l.id == id; });
}

std::string Cased(std::string text, int (*change)(int)) {
  for (char &c : text) c = char(change(static_cast<unsigned char>(c)));
  return text;
}

void LocaleName(const std::string &name) {
  const uint16_t id = platform::RegLanguageIdOfLocale(name.c_str());
  if (!KnownLanguage(id)) CheckFailed("a locale name gives an unknown language", name);
  if (platform::RegLanguageIdOfLocale(Cased(name, std::toupper).c_str()) != id ||
      platform::RegLanguageIdOfLocale(Cased(name, std::tolower).c_str()) != id)
    CheckFailed("letter case changes the language", name);
  if (name.find_first_of(".@") == std::string::npos &&
      platform::RegLanguageIdOfLocale((name + ".UTF-8@euro").c_str()) != id)
    CheckFailed("the code set changes the language", name);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the engine did not start", "");
  if (size < 1 || size > 0x10000) return;
  const std::string rest(reinterpret_cast<const char *>(bytes + 1), size - 1);
  switch (bytes[0] % 4) {
    case 0: DriveTableItem(rest); break;
    case 1: SymbolicPath(bytes + 1, size - 1); break;
    case 2: UserDirs(rest); break;
    default: LocaleName(rest.substr(0, rest.find('\0'))); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
