// The user's documents folder and the shell's display-name texts.
#include <cstring>
#include <string>

#include "platform/registry/registry_folders.h"
#include "zr/files.h"
#include "zr/shortcuts.h"

int32 StrRetToStr(char *, int32, void *, void *) { return 1; }

// The XDG documents folder (user-dirs.dirs is parsed, never run as a
// script); when it cannot be had, the folder the application runs from.
MgErr GetDocumentsFolder(Path path) {
  if (!path) return kErrArg;
  const std::string folder = platform::UserDocumentsFolder();
  Path documents = nullptr;
  if (!folder.empty() && FNativeTextToPath(folder.c_str(), &documents) == kErrNone && FIsAbsPath(documents)) {
    const MgErr err = FPathCpy(path, documents);
    FDestroyPath(&documents);
    return err;
  }
  FDestroyPath(&documents);
  if (FAppPath(path) != kErrNone) (void)FNotAPath(path);  // resizes path in place
  return kErrNone;
}
