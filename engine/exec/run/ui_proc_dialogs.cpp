// The dialog procedures done on the main thread for running VIs: file
// dialogs (with and without a replace prompt), one- and two-button alerts
// and the datalog conversion prompt. Each reads its node's inputs, shows
// the dialog and writes its outputs only while the request is still valid,
// since the calling VI may have gone away while the dialog was up. The
// request is read from the node before the dialog, never after it.
#include <cstring>

#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/files.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/ui_proc_post.h"
#include "zr/vi_library_cache.h"

const int32 kFileDialogModeFlags[kFileDialogModes] = {0x168, 0xEA, 0x6A, 0x150, 0xD2, 0x52, 0x149, 0xCF, 0x4F, 0x7B};
const int32 kFileDialogSelectionFlags[3] = {0x548, 0x448, 0x4C8};

// Item item of engine string list id formatted with the path's text (a
// Pascal string, %p); the list's error when it has no such item, and
// kErrNoSuchRes for an empty one.
MgErr EngineListTextWithPath(int32 id, int32 item, Path path, char *out, int32 size) {
  uInt8 format[256];
  if (!EngineResChain()) return kErrNoSuchRes;
  if (MgErr err = RGetIndString(EngineResChain(), format, id, item)) return err;
  if (format[0] == 0) return kErrNoSuchRes;
  uInt8 pathText[256];
  char c[256] = "";
  if (path) (void)FPathToCText(path, c, int32(sizeof c));
  const size_t n = std::strlen(c) < 255 ? std::strlen(c) : 255;
  pathText[0] = uInt8(n);
  std::memcpy(pathText + 1, c, n);
  uInt8 text[256];
  PPrintfp(text, format, pathText);
  const int32 len = text[0] < size - 1 ? text[0] : size - 1;
  std::memcpy(out, text + 1, size_t(len));
  out[len] = 0;
  return kErrNone;
}

namespace {
constexpr int32 kTextMax = 1024;

// A long string as a C string (empty for none).
void CText(LStrHandle s, char *out, int32 size) {
  out[0] = 0;
  if (!s || !*s) return;
  const int32 n = LStrLen(*s) < size - 1 ? LStrLen(*s) : size - 1;
  if (n > 0) std::memcpy(out, LStrBuf(*s), size_t(n));
  out[n > 0 ? n : 0] = 0;
}

// A long string as a Pascal string (cut at 255 bytes).
void PText(LStrHandle s, PStr out) {
  out[0] = 0;
  if (!s || !*s) return;
  const int32 n = LStrLen(*s) < 255 ? LStrLen(*s) : 255;
  if (n > 0) std::memcpy(out + 1, LStrBuf(*s), size_t(n));
  out[0] = uInt8(n > 0 ? n : 0);
}

bool ListTextWithPath(int32 id, int32 item, Path path, char *out, int32 size) {
  return EngineListTextWithPath(id, item, path, out, size) == kErrNone;
}

Path CopyPath(Path source) {
  Path copy = FEmptyPath(nullptr);
  if (copy && FPathCpy(copy, source) != kErrNone) FDestroyPath(&copy);
  return copy;
}

// The dialog flags of a node.
int32 DialogFlags(const FileDialogNode *node) {
  if (node->useModeTable) return kFileDialogModeFlags[node->mode] | kFileDialogModeBit;
  const int32 old = node->oldSelectionMode;
  return kFileDialogSelectionFlags[old >= 0 && old <= 2 ? old : 0];
}

// Whether the chosen file exists: on disk, or as a file of the VI library
// its folder part names.
uInt8 ChosenExists(Path chosen) {
  if (FExists(chosen) != 0) return 1;
  Path folder = FEmptyPath(nullptr);
  uInt8 name[256];
  bool inArchive = false;
  if (folder && FDirName(chosen, folder) == kErrNone && FExists(folder) != 0 && FNamePtr(chosen, name) == kErrNone) {
    uInt32 type = 0;
    inArchive = FileInArchive(folder, name, &type) == kErrNone;
  }
  FDestroyPath(&folder);
  return inArchive ? 1 : 0;
}

// A node the dialog cannot be shown for answers error 1 and is done: a
// non-zero answer of a procedure means "pending", and nothing would ever
// fire the occurrence its clump then waits on.
int32 RefuseFileDialog(FileDialogNode *node, const UIProcRequest *request) {
  if (RefCallTargetValid(request)) node->error = kErrArg;
  return 0;
}
}  // namespace

int32 FileDialogProc(UIProcNode *common) {
  auto *node = reinterpret_cast<FileDialogNode *>(common);
  const UIProcRequest *request = common->request;
  if (!node->chosenPath) return RefuseFileDialog(node, request);
  Path notAPath = FNotAPath(*node->chosenPath);
  if (notAPath) *node->chosenPath = notAPath;
  if (node->mode < 0 || node->mode >= kFileDialogModes) return RefuseFileDialog(node, request);
  if (node->startPath && !FIsAPathOrNotAPath(node->startPath)) return RefuseFileDialog(node, request);
  Path start = node->startPath ? CopyPath(node->startPath) : FNotAPath(nullptr);
  Path chosen = FEmptyPath(nullptr);
  uInt8 prompt[256];
  PText(node->prompt, prompt);
  const MgErr err = chosen ? FileDialog(prompt, DialogFlags(node), start, chosen) : kErrMemFull;
  if (RefCallTargetValid(request)) {
    node->error = err;
    if (err == kErrNone && FPathCpy(*node->chosenPath, chosen) == kErrNone) node->exists = ChosenExists(chosen);
  }
  FDestroyPath(&start);
  FDestroyPath(&chosen);
  return 0;
}

int32 FileDialogReplaceProc(UIProcNode *common) {
  auto *node = reinterpret_cast<FileDialogNode *>(common);
  if (!node->startPath || !node->chosenPath) return FileDialogProc(common);
  const UIProcRequest *request = common->request;
  MgErr err = kErrNone;
  if (node->oldSelectionMode == 2 && FExists(node->startPath) != 0) {
    char message[kTextMax] = "";
    (void)ListTextWithPath(kReplacePromptList, kReplacePromptItem, node->startPath, message, kTextMax);
    if (TwoButtonAlert(message, nullptr, nullptr) != 1) err = kErrCancelled;
  }
  if (!RefCallTargetValid(request)) return 0;
  node->error = err;
  if (err != kErrNone) return 0;
  if (!*node->chosenPath) *node->chosenPath = FEmptyPath(nullptr);
  node->error = *node->chosenPath ? FPathCpy(*node->chosenPath, node->startPath) : kErrMemFull;
  return 0;
}

int32 OneButtonAlertProc(UIProcNode *common) {
  auto *node = reinterpret_cast<AlertNode *>(common);
  char message[kTextMax], button[256];
  CText(node->message, message, kTextMax);
  CText(node->button1, button, int32(sizeof button));
  OneButtonAlert(message, button[0] ? button : nullptr);
  return 0;
}

int32 TwoButtonAlertProc(UIProcNode *common) {
  auto *node = reinterpret_cast<AlertNode *>(common);
  const UIProcRequest *request = common->request;
  char message[kTextMax], button1[256], button2[256];
  CText(node->message, message, kTextMax);
  CText(node->button1, button1, int32(sizeof button1));
  CText(node->button2, button2, int32(sizeof button2));
  const int32 first = TwoButtonAlert(message, button1[0] ? button1 : nullptr, button2[0] ? button2 : nullptr);
  if (node->answer && RefCallTargetValid(request)) *node->answer = first == 1 ? 1 : 0;
  return 0;
}

int32 DatalogPromptProc(UIProcNode *common) {
  auto *node = reinterpret_cast<DatalogPromptNode *>(common);
  const UIProcRequest *request = common->request;
  if (node->kind != 0) {
    DWarn("unknown dialog %d", int(node->kind));
    return 0;
  }
  char message[kTextMax], button[256];
  int32 answer = 0;
  if (ListTextWithPath(kDatalogPromptList, kDatalogPromptMessage, node->path, message, kTextMax) &&
      ListTextWithPath(kDatalogPromptList, kDatalogPromptButton, nullptr, button, int32(sizeof button))) {
    Bool32 silent = 0;
    (void)CfgGetDefaultC(kCfgBool, "silentDatalogConvert", &silent);
    answer = silent ? 1 : TwoButtonAlert(message, button, nullptr) == 1 ? 1 : 0;
  }
  if (RefCallTargetValid(request)) node->answer = answer;
  return 0;
}
