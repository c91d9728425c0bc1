// Joining the launcher's arguments into the engine's one-line command line.
#pragma once

#include <optional>
#include <string>

// The arguments (without the program name) as one line that the engine
// splits back into the same words: words holding blanks or tabs, empty
// words and words that begin with a double quote are written in double
// quotes. The line has no escape character, so a word that holds a double
// quote and needs quoting cannot be written: nothing is returned then and
// *bad names that argument.
std::optional<std::string> JoinCommandLine(int argc, char **argv, std::string *bad);
