// The title of a VI's window: its custom title or its name, "__" in front
// for the menus' literal form, and the suffixes that tell a remote panel
// apart (string list 27001 of the engine's resources).
#include <cstring>

#include "zr/app.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/server.h"
#include "zr/strings.h"
#include "zr/vi.h"

namespace {
constexpr int32 kRemoteTitleStrings = 27001;
constexpr int32 kRemoteCopySuffix = 12;
constexpr int32 kNotControllingSuffix = 13;
constexpr int32 kRemoteControlledSuffix = 14;

constexpr uInt32 kControlTitleCode3 = 0x200000;
constexpr uInt32 kControlTitleCode4 = 0x100000;

void AppendRemoteString(PStr title, int32 item) {
  uInt8 text[256];
  const ResRefnum chain = EngineResChain();
  if (chain && RGetIndString(chain, text, kRemoteTitleStrings, item) == kErrNone) (void)PStrCat(title, text);
}

// The custom title kept as a Pascal string in a handle; its length byte is
// trusted only as far as the handle holds it.
void CopyCustomTitle(UHandle custom, PStr title) {
  const int32 size = AZGetHandleSize(custom);
  int32 length = size > 0 ? (*custom)[0] : 0;
  if (length > size - 1) length = size > 0 ? size - 1 : 0;
  title[0] = uInt8(length);
  std::memcpy(title + 1, *custom + 1, size_t(length));
}
}  // namespace

void MakeVIWindowTitle(const VI *vi, int32, PStr title, Bool32 plain) {
  if (title[0] == 0) {
    if (vi->customTitle && AZGetHandleSize(vi->customTitle) > 1 && (*vi->customTitle)[0] != 0)
      CopyCustomTitle(vi->customTitle, title);
    else
      PStrCpy(title, VIName(vi));
  }
  if (!plain) {
    uInt8 literal[256];
    CToPStr("__", literal);
    (void)PStrCat(literal, title);
    PStrCpy(title, literal);
  }
  if (VIIsRemoteCopy(vi)) {
    AppendRemoteString(title, kRemoteCopySuffix);
    if (!VIIsRemoteCopyRemoteCtl(vi)) AppendRemoteString(title, kNotControllingSuffix);
  } else if (VIFindRemoteObserver(vi, nullptr)) {
    AppendRemoteString(title, kRemoteControlledSuffix);
  }
}

void RetitleVIWindow(const VI *vi) {
  if (!vi->panelWindow) return;
  int32 code = vi->kindCode;
  if (vi->kind == kVIKindControl)
    code = (vi->viFlags & kControlTitleCode3) ? 3 : (vi->viFlags & kControlTitleCode4) ? 4 : 5;
  uInt8 title[256] = {0};
  MakeVIWindowTitle(vi, code, title, 1);
  WSetTitle(vi->panelWindow, title);
}
