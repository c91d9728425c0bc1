// Folder links that lead back to one of their own ancestors. Folder
// walkers ask before following a link, so a link to an enclosing folder
// does not send them round in circles.
//
// The link's target is compared with the folder that holds the link and
// with each ancestor of it up to the volume: as paths, once as given and
// once read back through the system's name with shell shortcuts resolved,
// and by device and inode, which also catches symbolic links.
#include "platform/files/file_identity.h"
#include "zr/files.h"
#include "zr/special_folders.h"

namespace {

// The identity of the path's file or folder, shortcuts and links followed.
bool IdentityOf(Path path, platform::FileIdentity *identity) {
  char text[4096];
  return FPathToNativeText(path, text, int32(sizeof text), 1) == kErrNone &&
         platform::FileIdentityOf(text, identity) == 0;
}

struct Target {
  Path path;
  Path normalised;  // NULL when the system's name cannot be read back
  bool known;       // whether identity holds what the target leads to
  platform::FileIdentity identity;
};

bool LeadsTo(const Target &target, Path folder) {
  if (FPathEqual(target.path, folder) || (target.normalised && FPathEqual(target.normalised, folder))) return true;
  PathHolder normalised(FNativePathRoundTrip(nullptr, folder));
  if (normalised.get() && (FPathEqual(target.path, normalised.get()) ||
                           (target.normalised && FPathEqual(target.normalised, normalised.get()))))
    return true;
  platform::FileIdentity identity;
  return target.known && IdentityOf(folder, &identity) && identity == target.identity;
}

}  // namespace

int32 FPathIsInside(Path path, ConstPStr name) {
  PathHolder target(FEmptyPath(nullptr)), folder(FEmptyPath(nullptr));
  if (!target.get() || !folder.get() || FPathCpy(target.get(), path) != kErrNone) return 0;
  if (name) {
    if (FAppendName(target.get(), name) != kErrNone || FPathCpy(folder.get(), path) != kErrNone) return 0;
  } else if (FDirName(path, folder.get()) != kErrNone) {
    return 0;
  }
  PathHolder normalised(FNativePathRoundTrip(nullptr, target.get()));
  Target leads{target.get(), normalised.get(), false, {}};
  leads.known = IdentityOf(target.get(), &leads.identity);
  // The folder and each of its ancestors, down to the volume.
  for (;;) {
    if (LeadsTo(leads, folder.get())) return 1;
    if (FDepth(folder.get()) <= 1 || FDirName(folder.get(), folder.get()) != kErrNone) return 0;
  }
}
