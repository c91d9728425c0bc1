/*
 * Splits single INI lines into trimmed views of the caller's text, and folds names to the form in
 * which they are compared.
 */
#include "platform/profile_line.h"

#include <cctype>

namespace platform {

std::string_view ProfileTrim(std::string_view text) {
  // Trimming '\r' lets files with CRLF line ends read the same.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return std::string_view();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

ProfileLine ProfileReadLine(std::string_view line) {
  ProfileLine read;
  const std::string_view text = ProfileTrim(line);
  if (text.empty() || text[0] == ';') return read;
  if (text[0] == '[') {
    read.kind = ProfileLine::kSection;
    const size_t close = text.find(']');
    if (close != std::string_view::npos) read.section = ProfileTrim(text.substr(1, close - 1));
    return read;
  }
  // The first '=' divides the line: "a=b=c" gives key "a" and value "b=c".
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return read;
  read.kind = ProfileLine::kKey;
  read.key = ProfileTrim(text.substr(0, equals));
  read.value = ProfileTrim(text.substr(equals + 1));
  return read;
}

std::string ProfileFoldedName(std::string_view name) {
  // The name ends at its first NUL; without one, find gives npos and substr keeps it all.
  std::string folded(name.substr(0, name.find('\0')));
  for (char &c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace platform
