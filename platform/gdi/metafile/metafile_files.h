// Files that metafiles are written into (metafile_files.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::gdi_detail {
// A file a metafile is written into: created, or an existing one cut to
// nothing once it is known not to be held. A file is
// held while a recording context or metafile keeps it (by device and
// inode, whatever name reaches it): no recording or copy writes it then.
// Null when it is held or cannot be opened; `hold` holds it from then on,
// under its full name.
FILE *OpenMetaFileForWriting(const char *name, bool hold, std::string *fullName);
// Writes the bytes and closes the stream; false when a write fails.
bool WriteMetaFile(FILE *file, const std::vector<uint8_t> &bytes);
// Lets a held file go, removing it when `remove` and the name still leads
// to the file that was held.
void LetHeldFile(const std::string &fullName, bool remove);
}  // namespace platform::gdi_detail
