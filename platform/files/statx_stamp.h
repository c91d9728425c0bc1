// A file's stamp (file_stamp.h) from what one statx call told of it, so
// that a stamp read with a file's other status is the one ReadFileStamp
// and ReadDescriptorStamp give for the same file.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files/file_stamp.h"

namespace platform {
void StampFromStatx(const struct statx &sx, FileStamp *stamp);
}  // namespace platform
