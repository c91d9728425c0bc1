// Whether a path names a VI file of a wanted type, and the dialog loop
// that asks the user for a missing file. The prompts and error texts come
// from the engine's string lists: 11501 (prompts) and 299 (why a chosen
// file was refused).
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/editor.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/printf.h"
#include "zr/server.h"
#include "zr/shortcuts.h"
#include "zr/vi_library_cache.h"
#include "zr/vi_search_path.h"

#define OH_SOURCE "findvi"

namespace {
constexpr int32 kPromptList = 11501;
constexpr int32 kRefusalList = 299;

// Item item of the engine's string list id formatted with up to two
// texts; a missing item is logged and leaves the text empty.
void ListText(int32 id, int32 item, PStr out, ConstPStr first, ConstPStr second) {
  uInt8 format[256];
  out[0] = 0;
  if (RGetIndString(EngineResChain(), format, id, item) != kErrNone) {
    OH_PRINTF("resource error");
    return;
  }
  static const uInt8 kEmpty[] = "";
  PPrintfp(out, format, first ? first : kEmpty, second ? second : kEmpty);
}

bool IsVIOrAny(uInt32 type) { return type == kFindAnyVIType || type == kResTypeVI; }

void TypeText(uInt32 type, PStr out) {
  out[0] = 4;
  std::memcpy(out + 1, &type, 4);
}

void Prompt(uInt32 type, ConstPStr name, PStr out) {
  uInt8 typeText[256];
  TypeText(type, typeText);
  int32 item;
  if (name && name[0]) {
    item = IsVIOrAny(type) ? 19 : type == kResTypeControl ? 20 : 9;
    ListText(kPromptList, item, out, item == 9 ? typeText : name, item == 9 ? name : nullptr);
    return;
  }
  item = IsVIOrAny(type) ? (AppOpenMode() == 1 ? 32 : 6)
         : type == kResTypeControl       ? 14
         : type == kFindSubroutineType   ? 3
                                         : 15;
  ListText(kPromptList, item, out, typeText, nullptr);
}

int32 Filter(uInt32 type) {
  if (type == kFindAnyVIType) return AppOpenMode() == 1 ? 0x88 : 0x89;
  if (type == kResTypeVI) return 137;
  if (type == kResTypeControl) return 139;
  if (type == kFindSubroutineType) return 130;
  return -1;
}

// Tells why the chosen file was refused; true when the user tries again.
bool RefusedTryAgain(Path chosen, uInt32 type, MgErr err) {
  uInt8 fileName[256] = {0}, typeText[256], text[256];
  (void)FNamePtr(chosen, fileName);
  TypeText(type, typeText);
  const int32 item = err == kErrDenied ? 6
                     : IsVIOrAny(type) ? 1
                     : type == kResTypeControl ? 3
                     : type == kFindSubroutineType ? 2
                                                  : 4;
  ListText(kRefusalList, item, text, fileName, item == 4 ? typeText : nullptr);
  char message[257];
  std::memcpy(message, text + 1, text[0]);
  message[text[0]] = '\0';
  return TwoButtonAlert(message, nullptr, nullptr) == 1;
}

// Replaces a chosen shell shortcut by its target.
void ResolveChosenShortcut(Path chosen) {
  char text[kShortcutPathMax];
  if (FPathToCText(chosen, text, int32(sizeof text)) <= 0 || !Win32ResolveShortCut(text)) return;
  Path target = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), &target) == kErrNone)
    (void)FPathCpy(chosen, target);
  FDestroyPath(&target);
}

}  // namespace

bool VIFileTypeMatches(uInt32 wanted, uInt32 actual) {
  return actual == wanted || (wanted == kFindAnyVIType && (actual == kResTypeVI || actual == kResTypeControl));
}

MgErr VIFileType(Path path, uInt32 *type) {
  uInt8 name[256];
  PathHolder folder(FEmptyPath(nullptr));
  if (!folder.get()) return kErrMemFull;
  if (MgErr err = FNamePtr(path, name)) return err;
  if (MgErr err = FDirName(path, folder.get())) return err;
  if (IsBuiltApp()) {
    // FileInArchive asks the application's library first.
    PathHolder app(FEmptyPath(nullptr));
    if (app.get() && FAppExePath(app.out()) == kErrNone && FileInArchive(app.get(), name, type) == kErrNone)
      return kErrNone;
  }
  const int32 folderKind = FExists(folder.get());
  if (folderKind == 0) return kErrNotFound;
  if (folderKind == 2) {
    uInt32 creator = 0;
    return RFileTypeAndCreator(path, type, &creator);
  }
  return FileInArchive(folder.get(), name, type);
}

Bool32 IsVIFileOfType(Path path, uInt32 type, MgErr *errOut) {
  MgErr ignored = kErrNone;
  MgErr &err = errOut ? *errOut : ignored;
  uInt32 actual = 0;
  if ((err = VIFileType(path, &actual)) != kErrNone) return 0;
  if (VIFileTypeMatches(type, actual)) return 1;
  err = kErrNotFound;
  return 0;
}

int32 AskUserToFindVIFile(Path path, uInt32 type, ConstPStr name) {
  uInt8 prompt[256];
  Prompt(type, name, prompt);
  PathHolder chosen(FEmptyPath(nullptr));
  if (!chosen.get()) return kFindCancelled;
  // Nobody is there to answer while the engine serves a host or a
  // VI-server operation runs.
  while (!RTIsEmbeddedTarget() && VIServerOpsRunning() == 0 &&
         FileDialog(prompt, Filter(type), path, chosen.get()) == kErrNone) {
    MgErr err = kErrNone;
    if (IsVIFileOfType(chosen.get(), type, &err)) {
      ResolveChosenShortcut(chosen.get());
      return FPathCpy(path, chosen.get()) == kErrNone ? kFindFound : kFindCancelled;
    }
    if (!RefusedTryAgain(chosen.get(), type, err)) break;
  }
  return kFindCancelled;
}

#undef OH_SOURCE
