#include "platform/settings/profile_line.h"

#include <cstdint>

namespace platform {
namespace {
// ASCII letters only, as in the "C" locale the engine keeps for character
// types; inline, as every byte of every name read passes through it.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
std::string_view BeforeNul(std::string_view name) { return name.substr(0, name.find('\0')); }
}  // namespace

std::string_view ProfileTrim(std::string_view text) {
  // Loops of its own: the library's search for a character outside a set
  // makes a call for each character it looks at, and every line read is
  // trimmed three times.
  size_t first = 0, end = text.size();
  while (first < end && IsBlank(text[first])) ++first;
  while (end > first && IsBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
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
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return read;
  read.kind = ProfileLine::kKey;
  read.key = ProfileTrim(text.substr(0, equals));
  read.value = ProfileTrim(text.substr(equals + 1));
  return read;
}

std::string ProfileFoldedName(std::string_view name) {
  std::string folded(BeforeNul(name));
  for (char &c : folded) c = Folded(c);
  return folded;
}

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
  a = BeforeNul(a);
  b = BeforeNul(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

size_t ProfileNameHash(std::string_view name) {
  // FNV-1a over the folded bytes.
  uint32_t hash = 2166136261u;
  for (const char c : name) {
    if (c == '\0') break;
    hash = (hash ^ static_cast<unsigned char>(Folded(c))) * 16777619u;
  }
  return hash;
}

}  // namespace platform
