// Loading the item a reference names when no public of it exists, by the
// item's class: VIs and controls through the VI file loader, subroutine
// code files, external libraries and functions. A front panel and a data
// space come with their VI and are never loaded on their own.
#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/printf.h"
#include "zr/vi_search_path.h"

#define OH_SOURCE "linker"

namespace {
constexpr int32 kLoadAlerts = 14545;

ResRefnum gCurrentFile;
Path gCurrentPath;

// A subVI is loaded for a VI or for a load asked for by no public; a
// control also for a control. Anything else (a panel heap's reference to
// a control, say) waits for the item to be loaded by its own VI.
bool LoadsVIFor(uInt32 linkClass, uInt32 publicClass) {
  if (publicClass == kLinkVI || publicClass == kLinkNone) return true;
  return linkClass == kLinkControl && publicClass == kLinkControl;
}
}  // namespace

ResRefnum LinkCurrentVIFile(void) { return gCurrentFile; }
Path LinkCurrentVIPath(void) { return gCurrentPath; }

void LinkSetCurrentVIFile(ResRefnum file, Path path) {
  gCurrentFile = file;
  gCurrentPath = path;
  FindVISetLoadingFile(file);
}

int32 LinkObjLoad(ConstPStr name, uInt32 linkClass, Path ownerPath, Path linkPath, uInt32 publicClass,
                  const TypeDesc *qualifier, int32 loadFlags) {
  switch (linkClass) {
    case kLinkVI:
    case kLinkProxy:
    case kLinkPoly:
    case kLinkControl: {
      if (!LoadsVIFor(linkClass, publicClass)) return kLoadStatusFailed;
      const uInt32 fileType = linkClass == kLinkControl ? kResTypeControl : kResTypeVI;
      return LinkLoadVIFromFile(name, ownerPath, fileType, linkPath, publicClass, qualifier, loadFlags, nullptr);
    }
    case kLinkSubroutine:
      return SubrLoadMethod(name, ownerPath, linkPath, publicClass, qualifier, nullptr);
    case kLinkLibrary:
      return objheap::LinkLoadLibrary(name, ownerPath, linkPath, qualifier);
    case kLinkFunction:
      return objheap::LinkLoadFunction(name, ownerPath, linkPath, qualifier);
    case kLinkScriptTable:
      return objheap::LinkLoadScriptTable(name, qualifier);
    case kLinkPanelHeap:
    case kLinkDataSpace:
      return kLoadStatusFailed;
    default: {
      char text[5];
      objheap::LinkClassText(linkClass, text);
      OH_INTERNAL("unknown class(%s) in LinkObjLoad", text);
      return kLoadStatusFailed;
    }
  }
}

namespace objheap {

Path LinkResolveLoadPath(ConstPStr name, Path ownerPath, Path linkPath) {
  if (!linkPath || !FIsAPath(linkPath) || FIsEmptyPath(linkPath)) {
    uInt8 bare[256];
    PStrCpy(bare, name);
    return FMakePath(nullptr, kPathRelative, bare, nullptr);
  }
  Path out = FEmptyPath(nullptr);
  if (!out) return nullptr;
  MgErr err = kErrNone;
  if (!FIsAbsPath(linkPath) && FDepth(linkPath) > 1 && ownerPath && FIsAbsPath(ownerPath)) {
    PathHolder folder(FEmptyPath(nullptr));
    err = folder.get() ? FDirName(ownerPath, folder.get()) : kErrMemFull;
    if (err == kErrNone) err = FAddPath(folder.get(), linkPath, out);
  } else {
    err = FPathCpy(out, linkPath);
    if (err == kErrNone) (void)FResolveSymPath(out);
  }
  if (err != kErrNone) FDestroyPath(&out);
  return out;
}

void LinkLoadAlert(int32 item, ConstPStr name, Path path) {
  if (LoadProgressSilent()) return;
  uInt8 format[256] = {0}, text[256] = {0};
  const ResRefnum chain = EngineResChain();
  if (!chain || RGetIndString(chain, format, kLoadAlerts, item) != kErrNone) format[0] = 0;
  if (path) PPrintfp(text, format, path);
  else PPrintfp(text, format, name);
  char message[256];
  PToCStr(text, message);
  OneButtonAlert(message, "OK");
}

int32 LinkReportLoading(ConstPStr name, Path path, uInt32 linkClass, int32 loadFlags) {
  if ((loadFlags & kLoadNoProgress) || !AppHasCoreLib()) return -1;
  return ProgressNote(name, path, linkClass);
}

}  // namespace objheap

#undef OH_SOURCE
