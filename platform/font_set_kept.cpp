// Reading and writing the kept answers of the font set (font_set_kept.h).
#include "platform/font_set_kept.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "platform/files/file.h"
#include "platform/files/file_stamp.h"
#include "platform/files/private_file.h"

namespace platform::font_detail {
namespace {
constexpr char kKeptHeading[] = "zr font set 1";
// A kept file larger than this is not one this layer wrote.
constexpr size_t kLargestKept = size_t(8) << 20;

// The fields of a line are read in place: views into the file's text,
// in one list that every line reuses.
using Fields = std::vector<std::string_view>;

void SplitFields(std::string_view line, Fields *fields) {
  fields->clear();
  for (;;) {
    const size_t tab = line.find('\t');
    fields->push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return;
    line.remove_prefix(tab + 1);
  }
}

// The whole field as a number; false for anything else.
template <typename T>
bool KeptNumber(std::string_view field, T *value) {
  const char *end = field.data() + field.size();
  const auto [at, error] = std::from_chars(field.data(), end, *value);
  return error == std::errc() && at == end && !field.empty();
}

bool KeptBool(std::string_view field, bool *value) {
  if (field != "0" && field != "1") return false;
  *value = field == "1";
  return true;
}

// A face from the eight fields at fields[at].
bool ReadFace(const Fields &fields, size_t at, FaceFile *face) {
  if (fields.size() < at + 8) return false;
  face->file = fields[at];
  face->family = fields[at + 2];
  face->style = fields[at + 3];
  return !face->file.empty() && KeptNumber(fields[at + 1], &face->index) && KeptNumber(fields[at + 4], &face->weight) &&
         KeptBool(fields[at + 5], &face->italic) && KeptBool(fields[at + 6], &face->scalable) &&
         KeptNumber(fields[at + 7], &face->pixelSize);
}

void WriteFace(std::ostringstream &out, const FaceFile &face) {
  out << face.file << '\t' << face.index << '\t' << face.family << '\t' << face.style << '\t' << face.weight << '\t'
      << int(face.italic) << '\t' << int(face.scalable) << '\t' << face.pixelSize;
}

// Each of the seven numbers of a stamp takes at most 20 characters and a
// space before it.
using StampText = char[7 * 21];

// The seven numbers in decimal, split by spaces, in text; their length.
// Every watched path of a kept file is stamped at each start, so no
// stream is made for it.
size_t FormatStamp(const FileStamp &s, StampText &text) {
  char *at = text, *const end = text + sizeof text;
  auto put = [&](auto value) {
    if (at != text && at != end) *at++ = ' ';
    at = std::to_chars(at, end, value).ptr;
  };
  put(s.device);
  put(s.inode);
  put(s.size);
  put(s.modifiedSeconds);
  put(s.modifiedNanoseconds);
  put(s.changedSeconds);
  put(s.changedNanoseconds);
  return size_t(at - text);
}

// The path's stamp as kept: "-" when it cannot be looked at.
std::string CurrentStamp(const std::string &path, bool *settled) {
  FileStamp stamp;
  if (!ReadFileStamp(path, &stamp)) return "-";
  *settled = IsSettled(stamp);
  StampText text;
  return std::string(text, FormatStamp(stamp, text));
}

// Whether the path's stamp is still the one kept.
bool StampIsStill(const std::string &path, std::string_view kept) {
  FileStamp stamp;
  if (!ReadFileStamp(path, &stamp)) return kept == "-";
  StampText text;
  return kept == std::string_view(text, FormatStamp(stamp, text));
}

bool HasSeparator(const std::string &text) { return text.find_first_of("\t\n\r") != std::string::npos; }
bool FaceHasSeparator(const FaceFile &face) {
  return HasSeparator(face.file) || HasSeparator(face.family) || HasSeparator(face.style);
}

std::string Folder(const std::string &file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
}
}  // namespace

std::optional<FontSetAnswers> ReadKeptFontSet(const std::string &file, const std::string &key) {
  // A file in a folder others may write could name any file as a face.
  if (file.empty() || !IsPrivateFolder(Folder(file).c_str())) return std::nullopt;
  // Read whole and cut into lines here: a stream would cost the start the
  // C++ locale's first set-up, for one small file.
  std::string text;
  if (ReadRegularFile(file.c_str(), kLargestKept, &text) != 0) return std::nullopt;
  const std::string_view all(text);
  size_t next = 0;
  std::string_view line;
  // The next line without its line end; false after the last (a last line
  // without a line end counts, an empty rest does not).
  auto nextLine = [&all, &next, &line] {
    if (next >= all.size()) return false;
    const size_t end = std::min(all.find('\n', next), all.size());
    line = all.substr(next, end - next);
    next = end + 1;
    return true;
  };
  if (!nextLine() || line != kKeptHeading) return std::nullopt;
  FontSetAnswers answers;
  std::vector<FaceFile> faces;
  bool keyed = false;
  Fields f;
  while (nextLine()) {
    // The writer keeps carriage returns out of every text: a line with one
    // was not written here.
    if (line.find('\r') != std::string_view::npos) return std::nullopt;
    SplitFields(line, &f);
    const std::string_view kind = f[0];
    if (kind == "end") return f.size() == 1 && keyed ? std::optional(std::move(answers)) : std::nullopt;
    if (kind == "key") {
      if (f.size() != 2 || f[1] != key || keyed) return std::nullopt;
      keyed = true;
    } else if (kind == "watch") {
      if (f.size() != 3 || !StampIsStill(std::string(f[1]), f[2])) return std::nullopt;
    } else if (kind == "match") {
      MatchKey request;
      auto &[name, weight, italic, pixelSize] = request;
      if (f.size() > 1) name = f[1];
      if (f.size() < 6 || !KeptNumber(f[2], &weight) || !KeptBool(f[3], &italic) || !KeptNumber(f[4], &pixelSize))
        return std::nullopt;
      std::optional<FaceMatch> match;
      if (f.size() == 6) {
        if (f[5] != "-") return std::nullopt;
      } else {
        match.emplace();
        if (f.size() != 15 || !ReadFace(f, 5, &match->face) || !KeptBool(f[13], &match->syntheticBold) ||
            !KeptBool(f[14], &match->syntheticItalic))
          return std::nullopt;
      }
      answers.matches[std::move(request)] = std::move(match);
    } else if (kind == "face") {
      FaceFile face;
      if (f.size() != 9 || !ReadFace(f, 1, &face)) return std::nullopt;
      faces.push_back(std::move(face));
    } else if (kind == "faces") {
      size_t count = 0;
      if (f.size() != 2 || !KeptNumber(f[1], &count) || count != faces.size() || answers.faces) return std::nullopt;
      answers.faces = std::move(faces);
      faces.clear();
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // cut short: no end
}

bool WriteKeptFontSet(const std::string &file, const std::string &key, const std::vector<std::string> &watched,
                      const FontSetAnswers &answers) {
  if (file.empty() || HasSeparator(key)) return false;
  std::ostringstream out;
  out << kKeptHeading << '\n' << "key\t" << key << '\n';
  for (const std::string &path : watched) {
    bool settled = true;
    const std::string stamp = CurrentStamp(path, &settled);
    if (!settled || HasSeparator(path)) return false;
    out << "watch\t" << path << '\t' << stamp << '\n';
  }
  for (const auto &[request, match] : answers.matches) {
    const auto &[name, weight, italic, pixelSize] = request;
    if (HasSeparator(name) || (match && FaceHasSeparator(match->face))) return false;
    out << "match\t" << name << '\t' << weight << '\t' << int(italic) << '\t' << pixelSize << '\t';
    if (match) {
      WriteFace(out, match->face);
      out << '\t' << int(match->syntheticBold) << '\t' << int(match->syntheticItalic) << '\n';
    } else {
      out << "-\n";
    }
  }
  if (answers.faces) {
    for (const FaceFile &face : *answers.faces) {
      if (FaceHasSeparator(face)) return false;
      out << "face\t";
      WriteFace(out, face);
      out << '\n';
    }
    out << "faces\t" << answers.faces->size() << '\n';
  }
  out << "end\n";

  const std::string folder = Folder(file);
  if (!MakePrivateFolder(folder.c_str())) return false;
  std::string temp = folder + "/.font-set-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const std::string text = out.str();
  bool written = true;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += size_t(n);
  }
  if (close(fd) != 0) written = false;
  if (!written || rename(temp.c_str(), file.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform::font_detail
