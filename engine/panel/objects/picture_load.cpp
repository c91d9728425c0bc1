// Load and Unload of the Picture control: the off-screen image of the
// rendered picture is made again when the picture is drawn, so a loaded
// control starts without one.
#include "panel/objects/panel_load_internal.h"

using namespace panelload;

MgErr PictureLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelPicture))) return kErrNone;
  DataObjectBaseLoad(heap, object);
  PanelRecord<PanelPicture>(heap, object)->cache = 0;
  return kErrNone;
}

MgErr PictureUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelPicture))) return kErrNone;
  if (const ImageID cache = PanelRecord<PanelPicture>(heap, object)->cache) (void)IRelease(cache);
  PanelRecord<PanelPicture>(heap, object)->cache = 0;
  return kErrNone;
}
