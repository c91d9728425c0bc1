// The entries of a folder, kept between look-ups while the folder's stamp
// stays the same. Looking up names ignoring case lists the same folders
// again and again (a start asks for several names its installation lacks),
// and one stat of the folder costs less than listing it.
//
// A listing is kept only when its folder's stamp was settled before it was
// listed (platform/files/file_stamp.h): any later change of the folder's
// entries then gives the folder another stamp, and the folder is listed
// again.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct FolderListingEntry {
  std::string systemName;
  // The entry's engine name as a Pascal string; empty (length 0) when the
  // system name has no engine name of at most 255 bytes.
  unsigned char engineName[256];
};
using FolderListing = std::vector<FolderListingEntry>;

// The folder's entries ("" names "/"); null when the folder cannot be
// listed.
std::shared_ptr<const FolderListing> ListFolderKept(const std::string &folder);
