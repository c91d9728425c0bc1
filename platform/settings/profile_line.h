// The lines of an INI file as both its reader and its writer see them (see
// profile.h for the rules).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ProfileLine {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  // A section line's name; nothing for a line that opens with '[' but has
  // no ']': it ends the section before it and starts none.
  std::optional<std::string_view> section;
  std::string_view key, value;
};

// The text without the blanks (space, tab, CR) around it.
std::string_view ProfileTrim(std::string_view text);

// What one line is; the views point into the line.
ProfileLine ProfileReadLine(std::string_view line);

// The form of a section or key name in which names that the reader takes
// for one are equal: cut at its first NUL and with letters folded to lower
// case, as strcasecmp compares them.
std::string ProfileFoldedName(std::string_view name);
// Whether the two names' folded forms are equal, without making them.
bool ProfileNamesEqual(std::string_view a, std::string_view b);
// A hash of the name's folded form: names equal by ProfileNamesEqual share it.
size_t ProfileNameHash(std::string_view name);

// Calls visit(std::string_view) with each line of the text, without its
// line feed; a last line without one counts when it is not empty.
template <typename Visit>
void ProfileForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    visit(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace platform
