// Folder listings kept while their folders' stamps stay the same
// (folder_listing_kept.h).
#include "files/file_manager/folder_listing_kept.h"

#include <mutex>

#include "platform/files/file_names.h"
#include "platform/files/file_stamp.h"
#include "platform/files/file_system.h"
#include "zr/strings.h"

namespace {
// Enough for the folders one start looks in; the oldest kept goes first.
constexpr size_t kKeptFolders = 4;

struct Kept {
  std::string folder;
  platform::FileStamp stamp;
  std::shared_ptr<const FolderListing> listing;
};

std::mutex gKeptLock;
std::vector<Kept> gKept;  // the most recently listed last

// Under gKeptLock: drops the folder's kept listing, if any.
void Forget(const std::string &folder) {
  for (auto k = gKept.begin(); k != gKept.end(); ++k)
    if (k->folder == folder) {
      gKept.erase(k);
      return;
    }
}

std::shared_ptr<const FolderListing> Listed(const char *folder) {
  std::vector<std::string> names;
  if (platform::ListFolderNames(folder, &names) != 0) return nullptr;
  auto listing = std::make_shared<FolderListing>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    FolderListingEntry &entry = (*listing)[i];
    entry.systemName = std::move(names[i]);
    entry.engineName[0] = 0;
    std::string converted;
    if (platform::FileNameFromSystem(entry.systemName, &converted) && converted.size() <= 255)
      BytesToPStr(converted.data(), converted.size(), entry.engineName);
  }
  return listing;
}
}  // namespace

std::shared_ptr<const FolderListing> ListFolderKept(const std::string &folder) {
  const std::string name = folder.empty() ? std::string("/") : folder;
  // The stamp is taken before the listing: a change made while the folder
  // is listed gives a later stamp, so such a listing is not used again.
  platform::FileStamp stamp;
  const bool stamped = platform::ReadFileStamp(name, &stamp);
  {
    std::lock_guard<std::mutex> hold(gKeptLock);
    for (const Kept &k : gKept)
      if (k.folder == name && stamped && k.stamp == stamp) return k.listing;
    Forget(name);
  }
  std::shared_ptr<const FolderListing> listing = Listed(name.c_str());
  if (!listing || !stamped || !platform::IsSettled(stamp)) return listing;
  std::lock_guard<std::mutex> hold(gKeptLock);
  Forget(name);
  if (gKept.size() == kKeptFolders) gKept.erase(gKept.begin());
  gKept.push_back({name, stamp, listing});
  return listing;
}
