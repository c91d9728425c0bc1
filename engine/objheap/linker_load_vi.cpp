// Loading one VI file for the linker: the file is found near its link
// path, opened and handed to the VI loader, with the file and its path
// recorded as the linker's current VI file while the loader reads it (the
// subroutines it names are looked for in it first).
#include "objheap/objheap_internal.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

namespace {
// The current VI file for the time of one load; the outer one comes back.
class CurrentVIFileScope {
 public:
  CurrentVIFileScope(ResRefnum file, Path path) : file_(LinkCurrentVIFile()), path_(LinkCurrentVIPath()) {
    LinkSetCurrentVIFile(file, path);
  }
  ~CurrentVIFileScope() { LinkSetCurrentVIFile(file_, path_); }
  CurrentVIFileScope(const CurrentVIFileScope &) = delete;
  CurrentVIFileScope &operator=(const CurrentVIFileScope &) = delete;

 private:
  ResRefnum file_;
  Path path_;
};
}  // namespace

int32 LinkLoadVIFromFile(ConstPStr name, Path ownerPath, uInt32 fileType, Path linkPath, uInt32,
                         const TypeDesc *, int32 loadFlags, MgErr *err) {
  if (err) *err = kErrNone;
  // A path that cannot be made finds nothing: the load failed (it is not
  // the user's choice to go on without the VI).
  Path path = objheap::LinkResolveLoadPath(name, ownerPath, linkPath);
  if (!path) {
    if (err) *err = kErrMemFull;
    return kLoadStatusFailed;
  }
  const int32 answer =
      objheap::LinkReportLoading(name, path, fileType == kResTypeControl ? kLinkControl : kLinkVI, loadFlags);
  if (answer == kLoadStatusStop || answer == kLoadStatusGoOn) {
    FDestroyPath(&path);
    return answer;
  }
  ResRefnum file = 0;
  int32 inLibrary = 0;
  const int32 found = FindVIFile(path, name, fileType, 1, &file, &inLibrary);
  if (found != kFindFound && found != kFindFoundHere) {
    FDestroyPath(&path);
    return found;
  }
  VI *vi = nullptr;
  int32 status = kLoadStatusFailed;
  {
    // The loader owns the path from the call on and takes the file.
    CurrentVIFileScope current(file, path);
    status = LoadInstrument(path, uInt32(loadFlags), name, file, &vi, inLibrary, err);
  }
  if (LoadStatusSucceeded(status) && vi) LinkCopyVISignature(vi);
  return status;
}
