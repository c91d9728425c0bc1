// Loading the external libraries and functions that call-library nodes
// name. A function's linker name is "library:function" followed by two
// flag characters; its public holds a reference to its library's public,
// and binding that reference looks the function's address up.
#include <cstdio>
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/extcode.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/server.h"
#include "zr/vi_search_path.h"

#define OH_SOURCE "linker"

namespace {
constexpr uInt8 kAnyExtension[] = "\002.*";
constexpr uInt8 kLibraryExtension[] = "\003.so";
constexpr uInt8 kRecursiveMark[] = "\001*";
// What a function record holds in its address word until its library
// binds it.
constexpr uInt32 kFunctionUnbound = 1;
constexpr int32 kPromptList = 11501;
constexpr int32 kLibraryPrompt = 27;
constexpr int32 kAnyFileFilter = -1;

bool EndsWith(ConstPStr name, ConstPStr tail) {
  return name[0] >= tail[0] && std::memcmp(name + 1 + name[0] - tail[0], tail + 1, tail[0]) == 0;
}

// A name ending in ".*" takes the platform's library extension: false
// when the result would not fit a name.
bool WithLibraryExtension(ConstPStr name, PStr out) {
  PStrCpy(out, name);
  if (!EndsWith(name, kAnyExtension)) return true;
  if (name[0] - kAnyExtension[0] + kLibraryExtension[0] > 255) return false;
  out[0] = uInt8(name[0] - kAnyExtension[0]);
  return PStrCat(out, kLibraryExtension) == name[0] - kAnyExtension[0] + kLibraryExtension[0];
}

// The path with its last component given the library extension when it
// ends in ".*".
MgErr FixPathExtension(Path path) {
  uInt8 last[256], fixed[256];
  if (!path || FDepth(path) < 1 || FNamePtr(path, last) != kErrNone || !EndsWith(last, kAnyExtension)) return kErrNone;
  if (!WithLibraryExtension(last, fixed)) return kErrArg;
  const MgErr err = FDirName(path, path);
  return err ? err : FAppendName(path, fixed);
}

// One search-path folder: the library file in it, loaded.
MgErr LoadFromFolder(Path entry, ConstPStr name, ExtLibModule *module, Path *found) {
  PathHolder folder(FEmptyPath(nullptr));
  if (!folder.get() || FPathCpy(folder.get(), entry) != kErrNone) return kErrMemFull;
  (void)FResolveSymPath(folder.get());
  uInt8 last[256];
  // A recursive entry ("folder/*") is searched at its own folder.
  if (FIsAbsPath(folder.get()) && FNamePtr(folder.get(), last) == kErrNone && PStrCmp(last, kRecursiveMark) == 0 &&
      FDirName(folder.get(), folder.get()) != kErrNone)
    return kErrNotFound;
  if (!FIsAbsPath(folder.get()) || FAppendName(folder.get(), name) != kErrNone || FExists(folder.get()) != 1)
    return kErrNotFound;
  const MgErr err = LoadExternalLibByPath(folder.get(), module, nullptr);
  if (err == kErrNone) {
    *found = FEmptyPath(nullptr);
    if (!*found || FPathCpy(*found, folder.get()) != kErrNone) FDestroyPath(found);
  }
  return err;
}

// The VI search path, with the folders the user found files in at
// "<foundvi>"; a folder that holds the library but cannot load it ends
// the search with that error.
MgErr LoadFromSearchPath(ConstPStr name, ExtLibModule *module, Path *found) {
  const int32 foundAt = VISearchPathFoundVIPosition();
  for (int32 i = 0; i < VISearchPathCount(); ++i) {
    if (i == foundAt) continue;  // the found folders are not known outside the VI search
    const MgErr err = LoadFromFolder(VISearchPathEntry(i), name, module, found);
    if (err != kErrNotFound) return err;
  }
  return kErrNotFound;
}

void ShowLoadError(ConstPStr name, ConstPStr errorText) {
  char cname[256], text[256], message[600];
  PToCStr(name, cname);
  PToCStr(errorText, text);
  std::snprintf(message, sizeof message, "%s: %s", cname, text);
  if (!LoadProgressSilent()) OneButtonAlert(message, "OK");
}

// The user is asked for the library with the file dialog until he chooses
// a file that loads (status 1, its folder joins the found folders) or
// gives up. A file that is no library asks again; another load error is
// shown and ends the search. After a cancel the load progress may still
// answer: 4 asks again, 3, 5 and 6 are returned; no answer fails.
int32 LoadFromUser(ConstPStr library, Path start, ExtLibModule *module, Path *found) {
  if (AppNoDialogMode()) return kLoadStatusFailed;
  uInt8 format[256], prompt[256];
  if (RGetIndString(EngineResChain(), format, kPromptList, kLibraryPrompt) != kErrNone) {
    OH_PRINTF("resource error");
    format[0] = 0;
  }
  PPrintfp(prompt, format, library);
  const bool silent = LoadProgressSilent() != 0;
  PathHolder chosen(FEmptyPath(nullptr));
  if (!chosen.get()) return kLoadStatusFailed;
  for (;;) {
    if (FileDialog(prompt, kAnyFileFilter, start, chosen.get()) != kErrNone) {
      const int32 answer = silent ? -1 : LoadProgressPollAfterCancel(start, kLinkLibrary);
      if (answer == kLoadAnswerBrowse) continue;
      return answer < 0 ? kLoadStatusFailed : answer;
    }
    uInt8 errorText[256] = {0};
    const MgErr err = LoadExternalLibByPath(chosen.get(), module, errorText);
    if (err == kExtErrWrongFormat || err == kErrNotFound) continue;
    if (err != kErrNone) {
      ShowLoadError(library, errorText);
      return kLoadStatusFailed;
    }
    PathHolder folder(FEmptyPath(nullptr));
    if (folder.get() && FDirName(chosen.get(), folder.get()) == kErrNone &&
        findvi::AddFoundVIFolder(folder.get()) != kErrNone)
      OH_PRINTF("found folder not remembered");
    *found = FEmptyPath(nullptr);
    if (!*found || FPathCpy(*found, chosen.get()) != kErrNone) FDestroyPath(found);
    return kLoadStatusPresent;
  }
}

// The library name of a function's linker name: the text before its
// first ':'; false without one.
bool LibraryNameOf(ConstPStr name, PStr library) {
  int32 colon = 1;
  while (colon <= name[0] && name[colon] != ':') ++colon;
  if (colon > name[0] || colon == 1) return false;
  library[0] = uInt8(colon - 1);
  std::memcpy(library + 1, name + 1, size_t(colon - 1));
  return true;
}

// The library's path: the folder of the function's link path plus the
// library name; NULL without a link path or when it cannot be made.
Path LibraryPathOf(ConstPStr library, Path linkPath) {
  if (!linkPath || !FIsAPath(linkPath) || FIsEmptyPath(linkPath)) return nullptr;
  Path path = FEmptyPath(nullptr);
  if (!path || FDirName(linkPath, path) != kErrNone || FAppendName(path, library) != kErrNone) {
    OH_PRINTF("error manipulating extfunc path");
    FDestroyPath(&path);
  }
  return path;
}
}  // namespace

namespace objheap {

int32 LinkLoadLibrary(ConstPStr name, Path ownerPath, Path linkPath, const TypeDesc *qualifier) {
  uInt8 library[256];
  if (!WithLibraryExtension(name, library)) return kLoadStatusFailed;
  const bool hasPath = linkPath && FIsAPath(linkPath) && !FIsEmptyPath(linkPath);
  PathHolder path(LinkResolveLoadPath(library, ownerPath, hasPath ? linkPath : nullptr));
  if (!path.get() || FixPathExtension(path.get()) != kErrNone) return kLoadStatusFailed;
  const int32 answer = LinkReportLoading(library, path.get(), kLinkLibrary, 0);
  if (answer == kLoadStatusStop || answer == kLoadStatusGoOn) return answer;

  ExtLibModule module = nullptr;
  uInt8 errorText[256] = {0};
  char cname[256];
  PToCStr(library, cname);
  int32 status = kLoadStatusFailed;
  MgErr err = kErrNotFound;
  Path foundAt = nullptr;
  if (FIsAbsPath(path.get())) {
    err = LoadExternalLibByPath(path.get(), &module, errorText);
    if (err == kErrNone) status = kLoadStatusLoaded;
  } else {
    err = LoadExternalLib(cname, &module, errorText);
    if (err == kErrNone) status = kLoadStatusPresent;
  }
  if (err == kErrNotFound && !IsMissingVIName(library)) {
    err = LoadFromSearchPath(library, &module, &foundAt);
    // Not in the search path: the system's own search, unless the path
    // named nothing but the library.
    if (err == kErrNotFound && FDepth(path.get()) > 1) err = LoadExternalLib(cname, &module, errorText);
    if (err == kErrNone) status = kLoadStatusPresent;
  }
  if (err == kErrNotFound && !IsMissingVIName(library)) {
    status = LoadFromUser(library, path.get(), &module, &foundAt);
    if (status == kLoadStatusStop || status == kLoadStatusGoOn) return status;
    err = status == kLoadStatusPresent ? kErrNone : kErrCancelled;
  } else if (err != kErrNone && err != kErrNotFound) {
    ShowLoadError(library, errorText);
  }
  if (err != kErrNone && status != kLoadAnswerSkip && TargetHostConnected()) {
    // The host connected through the target protocol runs the library's
    // code: a library that did not load here is still accepted, without a
    // module, so its functions stay unbound. A file that is not there is
    // named by a relative path of its name.
    err = kErrNone;
    FDestroyPath(&foundAt);
    if (FIsAbsPath(path.get()) && FExists(path.get())) {
      status = kLoadStatusLoaded;
    } else {
      status = kLoadStatusPresent;
      foundAt = FMakePath(nullptr, kPathRelative, library, nullptr);
    }
  }
  if (err != kErrNone) {
    findvi::AddMissingVIName(library);
    FDestroyPath(&foundAt);
    return status == kLoadAnswerSkip ? status : kLoadStatusFailed;
  }
  UHandle record = DSNewHClr(sizeof(ExtLibModule));
  Path publicPath = foundAt ? foundAt : (FIsAbsPath(path.get()) ? path.get() : nullptr);
  const MgErr made = record ? LinkCreatePublic(record, library, kLinkLibrary, qualifier, publicPath, nullptr) : kErrMemFull;
  FDestroyPath(&foundAt);
  if (record) std::memcpy(*record, &module, sizeof module);
  if (made != kErrNone) {
    UnloadExternalLib(module);
    if (record) DSDisposeHandle(record);
    return kLoadStatusFailed;
  }
  return status;
}

int32 LinkLoadFunction(ConstPStr name, Path ownerPath, Path linkPath, const TypeDesc *qualifier) {
  uInt8 library[256], named[256];
  int32 status = kLoadStatusFailed;
  if (LibraryNameOf(name, named) && WithLibraryExtension(named, library)) {
    PathHolder libraryPath(LibraryPathOf(library, linkPath));
    if (LinkObj *existing = FindLinkObj(library, kLinkLibrary, nullptr))
      status = libraryPath.get() && existing->path && FPathEqual(existing->path, libraryPath.get()) ? kLoadStatusLoaded
                                                                                                   : kLoadStatusPresent;
    else
      status = LinkLoadLibrary(library, ownerPath, libraryPath.get(), nullptr);
  }
  LinkObj *libraryPublic = LoadStatusSucceeded(status) ? FindLinkObj(library, kLinkLibrary, nullptr) : nullptr;
  if (!libraryPublic) {
    LinkSetUnboundFunction();
    return LoadStatusSucceeded(status) ? kLoadStatusFailed : status;
  }
  UHandle record = DSNewHClr(8);
  if (!record) return kLoadStatusFailed;
  std::memcpy(*record + 4, &kFunctionUnbound, 4);
  LinkObj *function = nullptr;
  if (LinkCreatePublic(record, name, kLinkFunction, qualifier, nullptr, &function) != kErrNone) {
    DSDisposeHandle(record);
    return kLoadStatusFailed;
  }
  // The reference binds the function's address, and its clients' slots
  // with it; a library left without functions goes with the last one.
  const int32 relationOnly = kLinkRelationOnly;
  LinkRef *toLibrary = nullptr;
  if (LinkNewRef(function, kLinkLibrary, library, &relationOnly, 1, nullptr, nullptr, &toLibrary) != kErrNone) {
    LinkDisposeUnusedTarget(function);
    return kLoadStatusFailed;
  }
  LinkResolveWaiting(LinkerNameBucket(library), libraryPublic);
  return status;
}

}  // namespace objheap

#undef OH_SOURCE
