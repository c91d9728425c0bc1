// The two names of each predefined font: the display name users see
// ("App Font", "Sys Font", "Dlg Font") and the table's internal one ("0",
// "1", "2").
#include "ui/fonts/font_table.h"
#include "zr/debug.h"
#include "zr/strings.h"

namespace {
const uInt8 *const kDisplayNames[] = {
    reinterpret_cast<const uInt8 *>("\x08"
                                    "App Font"),
    reinterpret_cast<const uInt8 *>("\x08"
                                    "Sys Font"),
    reinterpret_cast<const uInt8 *>("\x08"
                                    "Dlg Font"),
};

int32 DisplayKind(ConstPStr name) {
  for (int32 kind = 0; kind < 3; ++kind)
    if (PStrCaseEqual(name, kDisplayNames[kind])) return kind;
  return -1;
}
}  // namespace

int32 TDiagramFontNameToZR(ConstPStr name, PStr out) {
  if (!name || !out) {
    DPrintf("Bad param to TDiagramFontNameToZR");
    return -1;
  }
  const int32 kind = DisplayKind(name);
  if (kind < 0) {
    PStrCpy(out, name);
    return -1;
  }
  out[0] = 1;
  out[1] = uInt8('0' + kind);
  return kind;
}

int32 TZRFontNameToDiagram(ConstPStr name, PStr out) {
  if (!name || !out) {
    DPrintf("Bad param to TZRFontNameToDiagram");
    return -1;
  }
  const int32 kind = FontPredefinedKind(name);
  PStrCpy(out, kind < 0 ? name : kDisplayNames[kind]);
  return kind;
}
