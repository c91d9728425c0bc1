// Helpers shared by the file primitives' own files.
#pragma once

#include <string>
#include <vector>

#include "zr/files.h"

// A folder's entries as the file manager lists them.
struct FolderListing {
  std::vector<std::string> names;  // in listing order
  std::vector<uInt32> flags;       // kListIsFile and the rest, by entry
};
[[nodiscard]] MgErr ListFolderEntries(Path folder, FolderListing *listing);
// Appends the entries of a listing's handles (names: {i32 count, Pascal
// strings}; types: {u32 flags, u32 type} per entry), checked against their
// sizes.
[[nodiscard]] MgErr ParseListing(UHandle names, UHandle types, FolderListing *listing);

// Sets a string array {i32 count, LStrHandle...} (made when null) to the
// names; strings past the new count are disposed.
[[nodiscard]] MgErr StoreNameArray(UHandle *array, const std::vector<std::string> &names);

// A path owned for one scope; null when it could not be made.
class OwnedPath {
 public:
  explicit OwnedPath(Path p = nullptr) : path_(p) {}
  ~OwnedPath() {
    if (path_) FDestroyPath(&path_);
  }
  OwnedPath(const OwnedPath &) = delete;
  OwnedPath &operator=(const OwnedPath &) = delete;
  Path get() const { return path_; }
  void reset(Path p) {
    if (path_) FDestroyPath(&path_);
    path_ = p;
  }
  // A copy of source (null when it cannot be had).
  static Path Copy(Path source);

 private:
  Path path_;
};

// Sets *out (made when null) to a copy of path, or to not-a-path when
// path is null or the copy fails: 0, or the copy's error (2 when no output
// could be made at all).
MgErr SetPathOutput(Path *out, Path path);
