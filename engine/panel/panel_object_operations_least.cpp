// The least form of operations on panel objects, which the front-panel object
// methods replace.
// Operations performed on panel objects by number. The panel objects
// perform none of their own yet, so the two that every panel load asks
// for have nothing to do: the font check (21), while no font is ever
// substituted, and the post-load step (55), while no panel is drawn.
#include "zr/panel_core.h"

MgErr PanelObjectOperation(ObjHeap /*heap*/, int32 /*object*/, int32 operation) {
  switch (operation) {
    case kPanelOpFontCheck:
    case kPanelOpPostLoad:
      return kErrNone;
    default:
      return kErrNotSupported;
  }
}
