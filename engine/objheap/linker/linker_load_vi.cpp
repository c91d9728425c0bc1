// Loading one VI file for the linker: the file is found near its link
// path and opened, the VIs embedded in it are loaded, and it is handed to
// the VI loader, with the file and its path recorded as the linker's
// current VI file while the loader reads it (the subroutines it names are
// looked for in it first).
#include <vector>

#include "objheap/heap/objheap_internal.h"
#include "zr/app_services.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

#define OH_SOURCE "linker"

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
  StatusLogPrintf("Loading: %z", path);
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
  // The VIs embedded in the file load first, under the file's name: the
  // VI calls them by their instance names.
  std::vector<int32> ids;
  const MgErr listed = ReadInstanceList(file, &ids);
  if (listed == kErrBadData) {
    OH_PRINTF("damaged instance list in \"%p\"", name);
    (void)RCloseFile(file);
    FDestroyPath(&path);
    if (err) *err = listed;
    return kLoadStatusFailed;
  }
  objheap::LinkInstanceNames instances;
  int32 status = kLoadStatusPresent;
  if (!ids.empty()) {
    CurrentVIFileScope current(file, path);
    status = objheap::LinkLoadInstances(file, path, name, ids, &instances);
  }
  VI *vi = nullptr;
  if (LoadStatusSucceeded(status)) {
    // The loader owns the path from the call on and takes the file.
    CurrentVIFileScope current(file, path);
    status = LoadInstrument(path, uInt32(loadFlags), name, file, &vi, inLibrary, err);
  } else {
    (void)RCloseFile(file);
    FDestroyPath(&path);
  }
  // A VI that loaded with items missing (6) keeps its instances.
  if (!vi) {
    objheap::LinkCloseInstances(instances);
    return status;
  }
  LinkCopyVISignature(vi);
  if (!ids.empty()) objheap::LinkRenameMemoryOnlySubVIs(vi, name);
  return status;
}

#undef OH_SOURCE
