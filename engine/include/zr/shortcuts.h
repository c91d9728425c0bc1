// Shell shortcuts: files in the published shell-link format whose target
// replaces the path that names them, and the user's documents folder.
#pragma once

#include <string>

#include "zr/path.h"
#include "zr/types.h"

// Longest path text these functions work on, with its NUL.
constexpr int32 kShortcutPathMax = 260;

// True when the text ends in ".lnk", in any case: the name of a shortcut.
bool EndsWithShortcutSuffix(const char *text, size_t length);

// path: a buffer of at least kShortcutPathMax bytes holding path text. When
// it names a shortcut (or names nothing while the same text with ".lnk"
// names a shortcut), it is replaced by the shortcut's target: true.
ZR_EXPORT Bool32 Win32ResolveShortCut(char *path);

struct ResolveRecord {
  char *path;
  Bool32 initialiseCom;  // kept for callers; there is no component model to start here
};
// Reads the shortcut file named by record->path and replaces the path by
// its target: true when it did.
Bool32 ResolveInApartment(ResolveRecord *record);

// Resolves every folder level of the path and its last component; true
// when anything was replaced.
ZR_EXPORT Bool32 ResolveShortcutsInPath(char *path);

// The target of a shell-link file's bytes, as the Windows-form text stored
// in it; empty when the bytes are not a shortcut with a file-system target.
std::string ShortcutTargetText(const uInt8 *bytes, size_t length);

// The shell's display-name result to text. There is no shell library on
// this platform: answers 1 and leaves the buffer alone.
ZR_EXPORT int32 StrRetToStr(char *buffer, int32 size, void *value, void *item);

// The user's documents folder (from the XDG user folders), else the
// application's folder, else not-a-path. 1 for a NULL path.
ZR_EXPORT [[nodiscard]] MgErr GetDocumentsFolder(Path path);
