// Changes that another program makes to a file, for tests of readers that
// keep what they read of a file while it stays as it was. Each change
// leaves stat as little to tell as that kind of change can: the readers
// must see it all the same.
#pragma once

#include <string>
#include <vector>

// Puts the file's modification time an hour back, as of a file written
// long before it is read: a reader may keep what it reads of it from then.
void BackdateFile(const std::string &path);

enum class OutsideChange {
  kRewriteInPlace,       // the same file and size, new contents: only its times move
  kReplaceKeepingTimes,  // a new file of the same size and times is renamed over it
  kResizeKeepingTimes,   // the same file, a new size, its modification time put back
};

struct NamedOutsideChange {
  OutsideChange how;
  const char *name;
};
const std::vector<NamedOutsideChange> &EveryOutsideChange();

// Gives the file the text in the way `how` says; kRewriteInPlace and
// kReplaceKeepingTimes expect a text of the file's size.
void ChangeFromOutside(const std::string &path, const std::string &text, OutsideChange how);
