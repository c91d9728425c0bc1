/*
 * Builds one line from the arguments, quoting only where needed, and gives up at the first word
 * that quoting cannot carry.
 */
#include "launcher/command_line.h"

#include <cstring>

std::optional<std::string> JoinCommandLine(int argc, char **argv, std::string *bad) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    const char *word = argv[i];
    const bool needsQuotes = word[0] == '\0' || word[0] == '"' || strpbrk(word, " \t") != nullptr;
    // A quote inside a word without blanks, as in a"b, passes unquoted.
    if (needsQuotes && strchr(word, '"') != nullptr) {
      if (bad) *bad = word;
      return std::nullopt;
    }
    if (!line.empty()) line += ' ';
    if (needsQuotes) {
      line += '"';
      line += word;
      line += '"';
    } else {
      line += word;
    }
  }
  return line;
}
