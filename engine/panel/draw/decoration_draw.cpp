// The Draw of decorations: a picture drawn into the decoration's bounds in
// its two colours (the blink colours in the blink-colour phase), with the
// tab background painted behind it where a colour asks for it; a list of
// pictures shows the one its value names.
#include <cstring>

#include "panel/draw/panel_draw_internal.h"
#include "zr/data_sharing.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/panel_methods.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr int32 kAnimatedImageKind = 18;
// Animated pictures are animated only when the configuration says so; the
// animation list reads its setting when it is built.
constexpr bool kAnimatePictures = false;
constexpr int32 kStripWidth = 4;
// The decoration that shows a bound control's data-sharing connection.
constexpr int16 kPartConnectionLight = 96;

// Pins a value index to 0..count-1.
int32 PinIndex(int32 index, int32 count) { return index < 0 ? 0 : index >= count ? count - 1 : index; }

// The number of pictures of a MultiCosmetic or BigMultiCosmetic, bounded
// by the entries the object holds.
int32 DecoPictureCount(ObjHeap heap, int32 object, int32 entrySize) {
  const int32 stored = PanelRecord<PanelMultiCosmetic>(heap, object)->count;
  const int32 room = (GetObjSize(heap, object) - int32(offsetof(PanelMultiCosmetic, images))) / entrySize;
  return stored < 0 ? 0 : stored < room ? stored : room;
}

// The index a value names (a u16), pinned.
int32 DecoValueIndex(const void *data, int32 count) {
  uInt16 value;
  std::memcpy(&value, data, sizeof value);
  return PinIndex(int32(value), count);
}

// The item a connection light shows for the data-sharing binding of the
// first data controller above it: 0 while connecting or idle (states 1
// and 5), 1 connected (2 and 3), 2 failed (4), and 2 when no client can
// say while the VI runs; -1 when nothing says (no binding, no state).
int32 ConnectionLightItem(ObjHeap heap, int32 decoration) {
  VI *vi = ObjHeapOwnerVI(heap);
  const int32 controller = WalkOwners(heap, decoration, "connection light",
                                      [&](int32 owner, int32) { return IsDataController(heap, owner); });
  const FluxportBinding *binding = vi && controller ? FindFluxportBinding(vi, -1, controller) : nullptr;
  if (!binding) return -1;
  int32 state = 0;
  const int32 err = FluxportConnectionState(binding, &state);
  if (err == kFluxportNotAvailable) return ExecStateIsRunning(vi->execState) ? 2 : -1;
  if (err != 0) return -1;
  switch (state) {
    case 1:
    case 5: return 0;
    case 2:
    case 3: return 1;
    case 4: return 2;
    default: return -1;
  }
}

}  // namespace

Bool32 CosmeticNeedsDraw(ObjHeap heap, int32 decoration) {
  const PanelCosmetic *c = PanelRecord<PanelCosmetic>(heap, decoration);
  const Rect b = c->part.bounds;
  if (c->colors[1] != kTransparentColour || (c->imageTag >> 16) != -kFrameImage412) return WNeedsDraw(&b) != 0;
  const Rect strips[] = {
      {b.top, b.left, int16(b.top + kStripWidth), b.right},
      {int16(b.bottom - kStripWidth), b.left, b.bottom, b.right},
      {b.top, b.left, b.bottom, int16(b.left + kStripWidth)},
      {b.top, int16(b.right - kStripWidth), b.bottom, b.right},
  };
  for (const Rect &strip : strips)
    if (WNeedsDraw(&strip)) return true;
  return false;
}

// The picture and the selection frame of a decoration, in the state.
void paneldraw::CosmeticDrawInState(ObjHeap heap, int32 decoration, int32 state) {
  PanelCosmetic *c = PanelRecord<PanelCosmetic>(heap, decoration);
  if (c->imageTag != 0) {
    DColor fore = state == kDrawBlinkColours ? gBlinkColors[0] : c->colors[0];
    DColor back = state == kDrawBlinkColours ? gBlinkColors[1] : c->colors[1];
    bool tabPainted = false;
    if (fore == kTabBackgroundColour || back == kTabBackgroundColour) {
      DColor behind = 0;
      const Rect bounds = c->part.bounds;
      tabPainted = DrawTabBackgroundBehind(heap, decoration, &bounds, &behind) != 0;
      c = PanelRecord<PanelCosmetic>(heap, decoration);
      if (fore == kTabBackgroundColour) fore = behind;
      if (back == kTabBackgroundColour) back = behind;
    }
    const ImageID image = ImageOfTag(c->imageTag);
    if (image && !tabPainted) {
      const Rect bounds = c->part.bounds;
      ObjHeap oldHeap = nullptr;
      int32 oldObject = 0;
      SwapDrawObj(heap, decoration, &oldHeap, &oldObject, 1);
      (void)IDraw(image, nullptr, &bounds, fore, back, 0x000000, 0xFFFFFF);
      SwapDrawObj(oldHeap, oldObject, nullptr, nullptr, 1);
    }
    if (kAnimatePictures && image && IGetType(image) == kAnimatedImageKind) ALAddAnimationToList(heap, decoration);
  }
  if (((*heap)->flags & kPanelHeapShowsSelection) && IsObjSelected(heap, decoration))
    (void)oDrawSelFrame(heap, decoration, 0, 0, 0);
}

int32 CosmeticMethDraw(ObjHeap heap, int32 decoration, ObjArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, decoration, sizeof(PanelCosmetic))) return 0;
  int32 state = int32(stateArg);
  CheckDrawState(heap, &state);
  if (Hidden(heap, decoration) || !CosmeticNeedsDraw(heap, decoration)) return 0;
  CosmeticDrawInState(heap, decoration, state);
  return 0;
}

int32 MultiCosmeticMethDraw(ObjHeap heap, int32 decoration, ObjArg data, ObjArg list, ObjArg stateArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, decoration, sizeof(PanelMultiCosmetic))) return 0;
  int32 state = int32(stateArg);
  CheckDrawState(heap, &state);
  if (!WNeedsDraw(&Rec(heap, decoration)->bounds)) return 0;
  Rec(heap, decoration)->flags &= ~kPartStaleDisplay;
  const int32 count = DecoPictureCount(heap, decoration, sizeof(int32));
  if (data && count > 0) {
    PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap, decoration);
    const int32 index = DecoValueIndex(DataArg(data), count);
    m->current = int16(index);
    m->cosmetic.imageTag = (&m->images[0])[index];
  }
  return CosmeticMethDraw(heap, decoration, 0, list, state, 0, 0);
}

int32 BigMultiCosmeticMethDraw(ObjHeap heap, int32 decoration, ObjArg data, ObjArg list, ObjArg stateArg, ObjArg,
                               ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, decoration, sizeof(PanelBigMultiCosmetic))) return 0;
  int32 state = int32(stateArg);
  CheckDrawState(heap, &state);
  const int32 count = DecoPictureCount(heap, decoration, sizeof(PanelBigPicture));
  int32 index = data && count > 0 ? DecoValueIndex(DataArg(data), count) : -1;
  if (Rec(heap, decoration)->partId == kPartConnectionLight && count > 0) {
    const int32 shown = ConnectionLightItem(heap, decoration);
    if (shown >= 0) index = PinIndex(shown, count);
  }
  if (index >= 0) {
    PanelBigMultiCosmetic *m = PanelRecord<PanelBigMultiCosmetic>(heap, decoration);
    const PanelBigPicture &item = (&m->pictures[0])[index];
    m->current = int16(index);
    m->cosmetic.part.bounds = item.bounds;
    m->cosmetic.imageTag = item.image;
    m->cosmetic.colors[0] = state == kDrawBlinkColours ? gBlinkColors[0] : uInt32(item.word12);
    m->cosmetic.colors[1] = state == kDrawBlinkColours ? gBlinkColors[1] : uInt32(item.word16);
  }
  if (!WNeedsDraw(&Rec(heap, decoration)->bounds)) return 0;
  Rec(heap, decoration)->flags &= ~kPartStaleDisplay;
  return CosmeticMethDraw(heap, decoration, 0, list, state, 0, 0);
}
