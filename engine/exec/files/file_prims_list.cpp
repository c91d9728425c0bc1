// Listing a folder or a VI library (slot 396): file names and folder
// names in listing order, kept when they fit the pattern and, with a
// datalog type, when the file is a datalog of that type.
#include "exec/files/datalog.h"
#include "exec/files/file_prims_internal.h"
#include "zr/file_prims.h"
#include "exec/files/file_refnum_record.h"
#include "zr/memory.h"
#include "zr/vi_library_cache.h"

namespace {
// A VI library's entries, listed like a folder's.
MgErr ListLibrary(Path library, FolderListing *listing) {
  // names starts as four zero bytes, a count of 0, and types with no entries, which is the empty
  // form of the layout ParseListing takes.
  UHandle names = AZNewHClr(4), types = AZNewHClr(0);
  MgErr err = names && types ? ArchiveListDir(library, names, types, 0, 0) : kErrMemFull;
  if (err == kErrNone) err = ParseListing(names, types, listing);
  // Both handles are freed on success and failure alike; the listing holds its names as strings of
  // its own.
  if (names) AZDisposeHandle(names);
  if (types) AZDisposeHandle(types);
  return err;
}

bool FitsPattern(LStrHandle pattern, const std::string &name) {
  if (!pattern || (*pattern)->cnt <= 0) return true;
  return FStrFitsPat(LStrBuf(*pattern), reinterpret_cast<const uInt8 *>(name.data()), (*pattern)->cnt,
                     int32(name.size())) != 0;
}

bool IsDatalogOf(Path folder, const std::string &name, const TypeDesc *recordType) {
  // The name is appended to a copy, so the caller's folder path stays unchanged.
  OwnedPath path(OwnedPath::Copy(folder));
  uInt8 p[256] = {uInt8(name.size())};
  name.copy(reinterpret_cast<char *>(p + 1), 255);
  File file = nullptr;
  // A file that cannot be opened is left out of the result; it does not make the listing fail.
  if (!path.get() || FAppendName(path.get(), p) != kErrNone || FMOpen(&file, path.get(), kAccessRead, kDenyWrite))
    return false;
  const bool keep = DatalogOpenCheck(file, recordType, nullptr, nullptr) == kErrNone;
  (void)FMClose(file);
  return keep;
}
}  // namespace

MgErr RTListFolder(Path folder, LStrHandle pattern, const void *typeBase, int32 typeOffset, UHandle *files,
                   UHandle *folders) {
  // Without a datalog record type recordType is null, and files are chosen by the pattern alone.
  const TypeDesc *refnumType = TypeAtOffset(typeBase, typeOffset);
  const TypeDesc *recordType = refnumType ? DatalogRecordType(refnumType) : nullptr;
  FolderListing listing;
  MgErr err = !FIsAPath(folder) ? kErrArg
              : FExists(folder) == 1 ? ListLibrary(folder, &listing)
                                      : ListFolderEntries(folder, &listing);
  std::vector<std::string> fileNames, folderNames;
  for (size_t i = 0; err == kErrNone && i < listing.names.size(); ++i) {
    const std::string &name = listing.names[i];
    if (!FitsPattern(pattern, name)) continue;
    // Folders need only fit the pattern; the datalog test opens a file, so it runs last.
    if (!(listing.flags[i] & kListIsFile))
      folderNames.push_back(name);
    else if (!recordType || IsDatalogOf(folder, name, recordType))
      fileNames.push_back(name);
  }
  // After an error both lists are empty, so the outputs are still set, to empty arrays.
  if (err != kErrNone) fileNames.clear(), folderNames.clear();
  const MgErr storedFiles = files ? StoreNameArray(files, fileNames) : kErrNone;
  const MgErr storedFolders = folders ? StoreNameArray(folders, folderNames) : kErrNone;
  // The listing's error wins over a store error, and files over folders.
  if (err == kErrNone) err = storedFiles ? storedFiles : storedFolders;
  return err;
}
