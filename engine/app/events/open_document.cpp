// Documents to open (kinds -18 and 68). The event owns the document's
// path; every branch below ends with the path either handed on to a
// routine that takes it over (OpenInstrument, an event record of the event
// structures) or disposed here, exactly once.
//
// A relative path is taken from the current folder when it names an
// existing file there, else from the library folder. A document of kind -18
// is first offered to the event structures registered for the
// application's open-document event; they post it again as kind 68 when
// they let it pass. A VI, or a VI library's top-level VIs, open as the
// shell opens them (zr/headless.h), which reports what fails to open. A
// VI or control template (type from the file, else from its extension)
// sets the loader's template open mode first: 3 (templates open as
// templates) when bit 3 of the document's open flags is set, else 1.
#include "app/events/main_event_route.h"
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_records.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/headless.h"
#include "zr/linker_load.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/special_folders.h"
#include "zr/vi.h"
#include "zr/vi_search_path.h"

namespace {
constexpr int32 kNoProgress = -2;
constexpr int16 kDocOpenTemplatesAsTemplates = 0x8;
constexpr int32 kOpenModeTemplates = 3;
constexpr int32 kOpenModeRunOnly = 1;
constexpr uInt32 kTemplateVI = FourCharTag("sVIN");
constexpr uInt32 kTemplateControl = FourCharTag("sVCC");
constexpr int32 kNativeNameMax = 4096;

// The path made absolute against base; false when it cannot be.
bool AbsoluteFrom(Path base, Path relative, Path out) { return base && FAddPath(base, relative, out) == kErrNone; }

// Makes a relative path absolute: from the current folder when the file
// is there, else from the library folder. False when it cannot be made.
bool MakeAbsolute(Path path) {
  Path cwd = nullptr;
  if (FCurrentDirPath(&cwd) != kErrNone || !cwd) {
    DPrintf("weOpenDoc: relPath: Couldn't get working dir");
    FDestroyPath(&cwd);
    return false;
  }
  Path candidate = FEmptyPath(nullptr);
  bool made = candidate && AbsoluteFrom(cwd, path, candidate);
  FDestroyPath(&cwd);
  if (!made || FExists(candidate) != 1) {
    Path lib = FEmptyPath(nullptr);
    made = lib && candidate && FGetLibDir(lib) == kErrNone && AbsoluteFrom(lib, path, candidate);
    FDestroyPath(&lib);
  }
  if (made) made = FPathCpy(path, candidate) == kErrNone;
  FDestroyPath(&candidate);
  return made;
}

// Rewrites every component in the file system's own spelling (a name
// that differs only in letter case is matched by the file layer).
void CorrectSpelling(Path path) {
  char native[kNativeNameMax];
  if (FPathToNativeText(path, native, sizeof native, 0) != kErrNone) return;
  Path spelled = nullptr;
  if (FNativeTextToPath(native, &spelled) == kErrNone && spelled) (void)FPathCpy(path, spelled);
  FDestroyPath(&spelled);
}

// Offers the document to the registered event structures: true when some
// structure is registered (the event record then owns the path).
bool OfferToEventStructures(const WEventRec *event, Path *path) {
  if (!EventOracle::IsEventRegistered(0, kEvSrcUI, kEvTypeOpenDocument_, kEvLevelApp, 0)) return false;
  Route("EventOracle::DispatchEvent", event, reinterpret_cast<intptr_t>(*path), [path] {
    PathEventRec rec{};
    InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeOpenDocument_, kEvLevelApp);
    rec.path = *path;
    *path = nullptr;
    const EventRef ref = EventRef::Adopt(new (std::nothrow) PathEvent(rec));
    if (ref) (void)EventOracle::DispatchEvent(ref, 0, -1);
  });
  return true;
}

// The file type of the document: the resource file's own, else the type
// its extension stands for (0 when neither is known).
uInt32 DocumentType(Path path) {
  uInt32 type = 0, creator = 0;
  if (RFileTypeAndCreator(path, &type, &creator) == kErrNone && type) return type;
  return HasRezExt(path);
}

void SetTemplateOpenMode(Path path, int16 docFlags) {
  const uInt32 type = DocumentType(path);
  if (type != kTemplateVI && type != kTemplateControl) return;
  SetAppOpenMode((docFlags & kDocOpenTemplatesAsTemplates) ? kOpenModeTemplates : kOpenModeRunOnly);
}

int32 OpenFlags(int16 docFlags) { return 1 + 2 * (docFlags & 3) + 256 * ((docFlags >> 2) & 1); }
}  // namespace

void HandleOpenDocument(WEventRec *event) {
  Path path = static_cast<Path>(event->GetPtr(kOpenDocPathOffset));
  event->SetPtr(kOpenDocPathOffset, nullptr);  // the path is this handler's now
  if (!path) return;
  if (!FIsAbsPath(path) && !MakeAbsolute(path)) {
    FDestroyPath(&path);
    return;
  }
  (void)FResolveSymPath(path);
  const bool library = IsVIFileOfType(path, kResTypeLibrary, nullptr) != 0;
  CorrectSpelling(path);
  if (event->kind == kEvtOpenDocument && OfferToEventStructures(event, &path)) {
    FDestroyPath(&path);  // still ours when the seam took the offer
    return;
  }
  const int16 docFlags = event->GetI16(kOpenDocModeOffset);
  const int32 progress = event->GetI32(kOpenDocWindowRefOffset) != kNoProgress ? LoadProgressBegin() : 0;
  const int32 flags = OpenFlags(docFlags);
  if (library) {
    Route("OpenLibraryTopLevelVIs", event, reinterpret_cast<intptr_t>(path),
          [&] { (void)OpenShellLibrary(path, flags); });  // a failure is reported there
  } else {
    SetTemplateOpenMode(path, docFlags);
    Route("OpenInstrument", event, reinterpret_cast<intptr_t>(path),
          [&] { (void)OpenShellVI(&path, nullptr, flags); });  // takes the path over
  }
  LoadProgressEnd(progress);
  FDestroyPath(&path);  // null once OpenInstrument took it over
}
