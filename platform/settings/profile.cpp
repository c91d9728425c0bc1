#include "platform/settings/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "platform/files/file.h"
#include "platform/files/file_cache.h"
#include "platform/files/file_stamp.h"
#include "platform/settings/profile_index.h"
#include "platform/settings/profile_line.h"

namespace platform {
namespace {
// A settings file is small; a larger one is not read.
constexpr size_t kLargestProfile = size_t(16) << 20;

// The file's text; an error when it cannot be read as a regular file (a
// FIFO in its place must not stop the reader).
int ReadText(const std::string &file, std::string *text) {
  return ReadRegularFile(file.c_str(), kLargestProfile, text);
}

// What was last read of a file, for the reads of its keys that follow.
FileCache<ProfileIndex> &Kept() {
  static FileCache<ProfileIndex> kept;
  return kept;
}

// A batch of reads on this thread, and what its last read of a file found.
struct ReadBatch {
  int depth = 1;  // of nested batches
  bool looked = false;
  std::string file;
  int error = 0;
  std::shared_ptr<const ProfileIndex> index;  // when error is 0
};
// The open batch, made by its begin and deleted by its end. A pointer: a
// thread-local object with a destructor would cost each thread that reads
// a registration and a block of the run time's, held until it exits.
thread_local ReadBatch *tBatch = nullptr;

// The file's index: what the batch found, or the kept one when the file
// did not change since it was kept, or else the file read now.
int LoadIndex(const std::string &file, std::shared_ptr<const ProfileIndex> *index) {
  ReadBatch *batch = tBatch;
  if (batch && batch->looked && batch->file == file) {
    *index = batch->index;
    return batch->error;
  }
  const int err = Kept().Load(
      file,
      [&file](std::shared_ptr<const ProfileIndex> *read) {
        std::string text;
        if (const int error = ReadText(file, &text)) return error;
        *read = std::make_shared<const ProfileIndex>(std::move(text));
        return 0;
      },
      index);
  if (batch) {
    batch->looked = true;
    batch->file = file;
    batch->error = err;
    batch->index = err == 0 ? *index : nullptr;
  }
  return err;
}

bool HasLineEnd(const std::string &text) { return text.find_first_of("\r\n") != std::string::npos; }

// Whether the reader finds a line written for the key again, and only for
// that key: blanks around it would be trimmed, '=' would end it, NUL would
// end its comparison, and a leading '[' or ';' would make the line a
// section or a comment.
bool IsReadableKey(const std::string &key) {
  return !key.empty() && ProfileTrim(key) == key && key.find_first_of(std::string("=\r\n\0", 4)) == std::string::npos &&
         key[0] != '[' && key[0] != ';';
}

int WriteAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += size_t(n);
  }
  return 0;
}
}  // namespace

std::optional<std::string> ProfileGetString(const std::string &file, const std::string &section,
                                            const std::string &key) {
  std::shared_ptr<const ProfileIndex> index;
  if (LoadIndex(file, &index) != 0) return std::nullopt;
  return index->Find(section, key);
}

int ProfileWriteString(const std::string &file, const std::string &section, const std::string &key,
                       const std::optional<std::string> &value) {
  if (!IsReadableKey(key) || HasLineEnd(section) || (value && HasLineEnd(*value))) return EINVAL;
  // The batch's reads see this write: the next one looks at the file.
  if (tBatch && tBatch->file == file) tBatch->looked = false;
  struct stat info;
  const bool exists = stat(file.c_str(), &info) == 0;
  if (exists && (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0 || access(file.c_str(), W_OK) != 0))
    return EACCES;
  std::string text;
  std::vector<std::string> lines;
  if (exists) {
    if (ReadText(file, &text) != 0) return EACCES;
    ProfileForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
  }
  // Replace the key in its section (dropping repeats), or add it at the
  // section's end; a missing section is added at the end of the file.
  const std::string foldedSection = ProfileFoldedName(section);
  const std::string foldedKey = ProfileFoldedName(key);
  bool inSection = false, found = false;
  size_t sectionEnd = std::string::npos;
  std::vector<std::string> out;
  for (const std::string &line : lines) {
    const ProfileLine read = ProfileReadLine(line);
    if (read.kind == ProfileLine::kSection) {
      if (inSection) sectionEnd = out.size();
      inSection = read.section && ProfileFoldedName(*read.section) == foldedSection;
      out.push_back(line);
      continue;
    }
    if (inSection && read.kind == ProfileLine::kKey && ProfileFoldedName(read.key) == foldedKey) {
      if (!found && value) out.push_back(key + "=" + *value);
      found = true;
      continue;
    }
    out.push_back(line);
  }
  if (inSection) sectionEnd = out.size();
  if (!found && value) {
    if (sectionEnd == std::string::npos) {
      out.push_back("[" + section + "]");
      sectionEnd = out.size();
    }
    // Before the blank lines that close the section.
    while (sectionEnd > 0 && ProfileTrim(out[sectionEnd - 1]).empty()) --sectionEnd;
    out.insert(out.begin() + long(sectionEnd), key + "=" + *value);
  }
  std::string rewritten;
  for (const std::string &line : out) rewritten += line + "\n";
  // A write that changes nothing (a key removed that is not there, a value
  // set to the one it has) leaves the file alone: a rewrite would cost a
  // sync to the disk and make a file where a removal found none.
  if (exists ? rewritten == text : out.empty()) return 0;
  text = std::move(rewritten);

  const size_t slash = file.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + ".ini-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return errno;
  fchmod(fd, exists ? info.st_mode & 07777 : 0644);
  int err = WriteAll(fd, text);
  if (!err && fsync(fd) != 0) err = errno;
  FileStamp written;
  const bool stamped = !err && ReadDescriptorStamp(fd, &written);
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(temp.c_str(), file.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    return err;
  }
  // The reads that follow are served from what was just written, without
  // reading the file again, while the file stays the one written here (the
  // rename moved its change time, so the stamp is taken again).
  FileStamp renamed;
  if (stamped && ReadFileStamp(file, &renamed) && renamed.device == written.device && renamed.inode == written.inode &&
      renamed.size == written.size && renamed.modifiedSeconds == written.modifiedSeconds &&
      renamed.modifiedNanoseconds == written.modifiedNanoseconds)
    Kept().Keep(file, renamed, std::make_shared<const ProfileIndex>(std::move(text)));
  return 0;
}

void ProfileBeginReadBatch() {
  if (tBatch)
    ++tBatch->depth;
  else
    tBatch = new ReadBatch();
}

void ProfileEndReadBatch() {
  if (!tBatch || --tBatch->depth > 0) return;
  delete tBatch;  // lets the index go
  tBatch = nullptr;
}
}  // namespace platform
