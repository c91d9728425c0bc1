// The volume table. Paths keep the volume of the system they came from (a
// drive letter or "\\server\share"); a table entry names the folder that
// volume stands for here, so "C:\a" and "/a" name one file by default.
// Volumes without an entry are still valid paths; only turning them into
// file names fails.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "files/paths/path_internal.h"
#include "files/volumes/volume_table.h"

namespace zr_path {
namespace {
struct Entry {
  std::string volume;  // upper-case letter, or "\\server\share"
  std::vector<std::string> folder;
};

std::mutex gTableLock;
std::vector<Entry> &Table() {
  static std::vector<Entry> table{{"C", {}}};
  return table;
}

bool IsDriveLetter(const std::string &v) {
  return v.size() == 1 && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'));
}

std::string Key(const std::string &volume) {
  if (IsDriveLetter(volume)) return std::string(1, char(volume[0] & ~0x20));
  return volume;
}

bool SameVolume(const std::string &a, const std::string &b) {
  return IsDriveLetter(a) ? Key(a) == Key(b) : SameName(a, b);
}

// Drive letters in order first, then shares: the order of the reverse
// lookup when two volumes share a folder.
void SortTable(std::vector<Entry> &table) {
  std::stable_sort(table.begin(), table.end(), [](const Entry &a, const Entry &b) {
    const bool la = a.volume.size() == 1, lb = b.volume.size() == 1;
    if (la != lb) return la;
    return a.volume < b.volume;
  });
}
}  // namespace

bool SplitPosixText(const char *text, size_t length, std::vector<std::string> *components) {
  if (length == 0 || text[0] != '/') return false;
  components->clear();
  for (size_t start = 0; start < length;) {
    size_t end = start;
    while (end < length && text[end] != '/') ++end;
    const std::string name(text + start, end - start);
    if (name == "..") {
      if (!components->empty()) components->pop_back();
    } else if (!name.empty() && name != ".") {
      components->push_back(name.substr(0, kMaxComponentLength));
    }
    start = end + 1;
  }
  return true;
}

bool VolumeFolder(const std::string &volume, std::vector<std::string> *folder) {
  std::lock_guard<std::mutex> hold(gTableLock);
  for (const Entry &e : Table())
    if (SameVolume(e.volume, volume)) {
      *folder = e.folder;
      return true;
    }
  return false;
}

bool VolumeForFolder(const std::vector<std::string> &components, std::string *volume, size_t *used) {
  std::lock_guard<std::mutex> hold(gTableLock);
  const Entry *best = nullptr;
  for (const Entry &e : Table()) {
    if (e.folder.size() > components.size()) continue;
    if (!std::equal(e.folder.begin(), e.folder.end(), components.begin())) continue;
    if (!best || e.folder.size() > best->folder.size()) best = &e;
  }
  if (!best) return false;
  *volume = best->volume;
  *used = best->folder.size();
  return true;
}

}  // namespace zr_path

MgErr FSetVolumeFolder(ConstPStr volume, const char *folder) {
  using namespace zr_path;
  if (!volume || volume[0] == 0) return kErrArg;
  const std::string name(reinterpret_cast<const char *>(volume + 1), volume[0]);
  const bool share = name.size() > 2 && name[0] == '\\' && name[1] == '\\';
  if (!IsDriveLetter(name) && !share) return kErrArg;
  return Guarded([&]() -> MgErr {
    std::vector<std::string> components;
    if (folder) {
      if (!SplitPosixText(folder, std::strlen(folder), &components)) return kErrArg;
    }
    std::lock_guard<std::mutex> hold(gTableLock);
    std::vector<Entry> &table = Table();
    table.erase(std::remove_if(table.begin(), table.end(), [&](const Entry &e) { return SameVolume(e.volume, name); }),
                table.end());
    if (folder) table.push_back({Key(name), components});
    SortTable(table);
    return kErrNone;
  });
}

void FResetVolumeTable(void) {
  std::lock_guard<std::mutex> hold(zr_path::gTableLock);
  zr_path::Table() = {{"C", {}}};
}

int32 FMappedDriveLetters(char *letters, int32 size) {
  std::lock_guard<std::mutex> hold(zr_path::gTableLock);
  int32 n = 0;
  for (const zr_path::Entry &e : zr_path::Table())
    if (e.volume.size() == 1 && n + 1 < size) letters[n++] = e.volume[0];
  if (size > 0) letters[n] = '\0';
  return n;
}
