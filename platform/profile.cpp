#include "platform/profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/file.h"

namespace platform {
namespace {
// A settings file is small; a larger one is not read.
constexpr size_t kLargestProfile = size_t(16) << 20;

// The file's lines, as a stream; false when it cannot be read as a regular
// file (a FIFO in its place must not stop the reader).
bool OpenLines(const std::string &file, std::istringstream *in) {
  std::string text;
  if (ReadRegularFile(file.c_str(), kLargestProfile, &text) != 0) return false;
  in->str(std::move(text));
  return true;
}

std::string Trim(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// One line of the file as both the reader and the writer see it.
struct ProfileLine {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  // A section line's name; nothing for a line that opens with '[' but has
  // no ']': it ends the section before it and starts none.
  std::optional<std::string> section;
  std::string key, value;
};

ProfileLine ReadLine(const std::string &line) {
  ProfileLine read;
  const std::string text = Trim(line);
  if (text.empty() || text[0] == ';') return read;
  if (text[0] == '[') {
    read.kind = ProfileLine::kSection;
    const size_t close = text.find(']');
    if (close != std::string::npos) read.section = Trim(text.substr(1, close - 1));
    return read;
  }
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return read;
  read.kind = ProfileLine::kKey;
  read.key = Trim(text.substr(0, equals));
  read.value = Trim(text.substr(equals + 1));
  return read;
}

bool IsSection(const ProfileLine &line, const std::string &section) {
  return line.section && strcasecmp(line.section->c_str(), section.c_str()) == 0;
}

bool HasLineEnd(const std::string &text) { return text.find_first_of("\r\n") != std::string::npos; }

// Whether the reader finds a line written for the key again, and only for
// that key: blanks around it would be trimmed, '=' would end it, NUL would
// end its comparison, and a leading '[' or ';' would make the line a
// section or a comment.
bool IsReadableKey(const std::string &key) {
  return !key.empty() && Trim(key) == key && key.find_first_of(std::string("=\r\n\0", 4)) == std::string::npos &&
         key[0] != '[' && key[0] != ';';
}
}  // namespace

std::optional<std::string> ProfileGetString(const std::string &file, const std::string &section,
                                            const std::string &key) {
  std::istringstream in;
  if (!OpenLines(file, &in)) return std::nullopt;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const ProfileLine read = ReadLine(line);
    if (read.kind == ProfileLine::kSection) {
      inSection = IsSection(read, section);
    } else if (inSection && read.kind == ProfileLine::kKey && strcasecmp(read.key.c_str(), key.c_str()) == 0) {
      return read.value;
    }
  }
  return std::nullopt;
}
namespace {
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

int ProfileWriteString(const std::string &file, const std::string &section, const std::string &key,
                       const std::optional<std::string> &value) {
  if (!IsReadableKey(key) || HasLineEnd(section) || (value && HasLineEnd(*value))) return EINVAL;
  struct stat info;
  const bool exists = stat(file.c_str(), &info) == 0;
  if (exists && (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0 || access(file.c_str(), W_OK) != 0))
    return EACCES;
  std::vector<std::string> lines;
  if (exists) {
    std::istringstream in;
    if (!OpenLines(file, &in)) return EACCES;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  // Replace the key in its section (dropping repeats), or add it at the
  // section's end; a missing section is added at the end of the file.
  bool inSection = false, found = false;
  size_t sectionEnd = std::string::npos;
  std::vector<std::string> out;
  for (const std::string &line : lines) {
    const ProfileLine read = ReadLine(line);
    if (read.kind == ProfileLine::kSection) {
      if (inSection) sectionEnd = out.size();
      inSection = IsSection(read, section);
      out.push_back(line);
      continue;
    }
    if (inSection && read.kind == ProfileLine::kKey && strcasecmp(read.key.c_str(), key.c_str()) == 0) {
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
    while (sectionEnd > 0 && Trim(out[sectionEnd - 1]).empty()) --sectionEnd;
    out.insert(out.begin() + long(sectionEnd), key + "=" + *value);
  }
  std::string text;
  for (const std::string &line : out) text += line + "\n";

  const size_t slash = file.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + ".ini-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return errno;
  fchmod(fd, exists ? info.st_mode & 07777 : 0644);
  int err = WriteAll(fd, text);
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(temp.c_str(), file.c_str()) != 0) err = errno;
  if (err) unlink(temp.c_str());
  return err;
}
}  // namespace platform
