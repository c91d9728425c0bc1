// The launcher's four messages in English, German, French and Japanese,
// and formatting them with their inserts.
#pragma once

#include <string>
#include <vector>

// Message numbers.
enum : int {
  kLaunchMsgRequires = 1,     // inserts: launcher name, version, launcher name
  kLaunchMsgNotFound = 2,     // inserts: message 1
  kLaunchMsgLoadFailed = 3,   // inserts: error code, path, message 1
  kLaunchMsgIncompatible = 4  // inserts: engine version, engine path, launcher name, message 1
};

// The message of the user's language (German, French and Japanese by the
// primary language 7, 12 and 17 of the language identifier, English
// otherwise), UTF-8, into *text; returns its length, 0 for a number
// outside 1 to 4.
int GetLaunchMessageTable(unsigned languageId, int number, std::string *text);

// Replaces each insert mark %1 to %9 of the pattern by that insert (a mark
// may carry a format between exclamation marks, "%1!d!", which the insert
// already has); "%%" is a percent sign. The result is cut to 2047 bytes.
std::string FormatLaunchMessage(const std::string &pattern, const std::vector<std::string> &inserts);
