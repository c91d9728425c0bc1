// Reading and writing INI files in place of the platform's private-profile functions.
// A section starts with a line "[name]"; keys are "key=value" lines; names
// compare without regard to ASCII case; blanks around keys and values are
// trimmed; lines starting with ';' are comments. A line that starts with
// '[' but has no ']' ends the section before it and starts none. A file is
// read and indexed once; it is read again only when it changed since (see
// file_cache.h). Each read looks at the file to tell, but the reads of a
// batch (below) look once.
#pragma once

#include <optional>
#include <string>

namespace platform {
// The value of key in section of the file, or nothing when the file, the
// section or the key is missing.
std::optional<std::string> ProfileGetString(const std::string &file, const std::string &section,
                                            const std::string &key);
// Sets the key in the section to the value, or deletes it when the value
// is missing; the section and the file are made when needed. The file is
// rewritten whole: into a temporary file beside it, flushed to the disk,
// then renamed over it, so a crash leaves the old or the new file. A
// write that would leave the text as it is (the key already has the
// value, or a removed key is not there) does not touch the file, and a
// removal makes no file. A key or value holding CR or LF is refused
// (EINVAL): it would split the line and change other keys. So is a key
// the reader would not find again or would take for another: empty, with
// blanks around it, holding '=' or NUL, or starting with '[' or ';'. A
// file that is read-only gives EACCES.
int ProfileWriteString(const std::string &file, const std::string &section, const std::string &key,
                       const std::optional<std::string> &value);

// A batch of reads on the calling thread, from ProfileBeginReadBatch to
// the matching ProfileEndReadBatch (batches may nest; the outermost counts):
// the reads of a file in it see the file as the first of them found it,
// without looking at the file again, until a write of the file by this
// thread, after which the next read looks again. For reads that belong
// together, as settings read at once: they see one version of the file.
void ProfileBeginReadBatch();
void ProfileEndReadBatch();
}  // namespace platform
