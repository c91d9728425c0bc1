// Device contexts: made, found, saved and restored, and the objects they
// select. A context holds every object its state names (the current state
// and each saved one), so none of them goes while it may be drawn with.
#include "platform/fonts.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"
#include "platform/metafile.h"

namespace platform::gdi_detail {
namespace {
void HoldState(const DcState &s) {
  for (HGDIOBJ h : {s.pen, s.brush, s.bitmap, s.palette, s.font})
    if (h) HoldObject(h);
}

void LetState(const DcState &s) { LetObjects({s.pen, s.brush, s.bitmap, s.palette, s.font}); }

}  // namespace

HDC AddDc(std::unique_ptr<Dc> dc) {
  DcState &s = dc->state;
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.palette = GetStockObject(DEFAULT_PALETTE);
  HoldState(s);
  return AddObject(std::move(dc));
}

Dc::~Dc() {
  LetState(state);
  for (const DcState &s : saved) LetState(s);
}

Dc *FindDc(HDC handle) { return Find<Dc>(handle); }

const Region &RebuildSurfaceClip(Dc &dc) {
  // A recording context's device is its reference device.
  const RECT device = dc.surface    ? RECT{0, 0, dc.surface->width, dc.surface->height}
                      : dc.recorder ? RecordingDeviceRect(dc)
                                    : RECT{};
  // The first part is placed into the clip itself, so that the common
  // context, of a visible part and no clip region, copies one region.
  bool placedOne = false;
  for (const Region *part : {dc.hasVisible ? &dc.visible : nullptr, dc.state.hasClip ? &dc.state.clip : nullptr}) {
    if (!part) continue;
    if (!placedOne) {
      dc.surfaceClip = *part;
      dc.surfaceClip.Offset(dc.origin.x, dc.origin.y);
      placedOne = true;
      continue;
    }
    Region placed(*part);
    placed.Offset(dc.origin.x, dc.origin.y);
    dc.surfaceClip.Intersect(placed);
  }
  if (placedOne)
    dc.surfaceClip.IntersectRect(device);
  else
    dc.surfaceClip.SetRect(device);
  dc.clipStale = false;
  return dc.surfaceClip;
}

HDC CreateSurfaceDc(std::shared_ptr<Surface> surface, int bitsPerPixel, POINT origin, Region *visible) {
  if (!surface) return 0;
  auto dc = std::make_unique<Dc>();
  dc->surface = std::move(surface);
  dc->bitsPerPixel = bitsPerPixel > 0 ? bitsPerPixel : 32;
  dc->origin = origin;
  dc->hasVisible = visible != nullptr;
  if (visible) dc->visible.Swap(*visible);
  return AddDc(std::move(dc));
}

HDC AddRecordingDc(std::unique_ptr<MetaRecorder, MetaRecorderDeleter> recorder, int bitsPerPixel) {
  auto dc = std::make_unique<Dc>();
  dc->recorder = std::move(recorder);
  dc->bitsPerPixel = bitsPerPixel > 0 ? bitsPerPixel : 32;
  return AddDc(std::move(dc));
}

bool SetClip(Dc &dc, const Region *region) {
  if (dc.recorder && !RecordClip(dc, region)) return false;
  dc.state.hasClip = region != nullptr;
  if (region)
    dc.state.clip = *region;
  else
    dc.state.clip.Clear();
  dc.clipStale = true;
  return true;
}

}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

HDC CreateCompatibleDC(HDC other) {
  // The screen is asked only for a context of no other: asking it looks
  // the primary monitor up.
  int bits = 0;
  if (other) {
    const Dc *like = FindDc(other);
    if (!like) return 0;
    bits = like->bitsPerPixel;
  } else {
    bits = PrimaryScreen().bitsPerPixel;
  }
  auto dc = std::make_unique<Dc>();
  dc->memory = true;
  dc->bitsPerPixel = bits;
  dc->state.bitmap = StockBitmap();
  dc->surface = Find<Bitmap>(dc->state.bitmap)->surface;
  return AddDc(std::move(dc));
}

bool DeleteDC(HDC dc) { return FindDc(dc) && RemoveObject(dc); }

int SaveDC(HDC handle) {
  Dc *dc = FindDc(handle);
  if (!dc || (dc->recorder && !RecordSaveDc(*dc))) return 0;
  HoldState(dc->state);
  dc->saved.push_back(dc->state);
  return int(dc->saved.size());
}

bool RestoreDC(HDC handle, int which) {
  Dc *dc = FindDc(handle);
  if (!dc) return false;
  const int depth = int(dc->saved.size());
  const int level = which < 0 ? depth + 1 + which : which;
  if (level < 1 || level > depth) return false;
  if (dc->recorder && !RecordRestoreDc(*dc, level - depth - 1)) return false;
  LetState(dc->state);
  dc->state = std::move(dc->saved[size_t(level - 1)]);
  for (size_t i = size_t(level); i < dc->saved.size(); ++i) LetState(dc->saved[i]);
  dc->saved.resize(size_t(level - 1));
  if (dc->memory) dc->surface = Find<Bitmap>(dc->state.bitmap)->surface;
  dc->clipStale = true;
  return true;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  Dc *dc = FindDc(handle);
  if (!dc) return 0;
  // The pen, brush or font the context already has: nothing changes, and
  // the previous object is the object itself. (A recording context still
  // records the selection; a bitmap selected again takes its section's
  // writes.)
  const DcState &state = dc->state;
  if (object && !dc->recorder && (object == state.pen || object == state.brush || object == state.font)) return object;
  NoteWork();
  HGDIOBJ *slot = nullptr;
  switch (TypeOf(object)) {
    case GdiType::kPen: slot = &dc->state.pen; break;
    case GdiType::kBrush: slot = &dc->state.brush; break;
    case GdiType::kFont: slot = &dc->state.font; break;
    case GdiType::kRegion: return HGDIOBJ(SelectClipRgn(handle, object));
    case GdiType::kBitmap: {
      Bitmap *bitmap = Find<Bitmap>(object);
      // A bitmap is drawn on by one context at a time; the stock one by any.
      if (!dc->memory || (!bitmap->stock && bitmap->selections > 0 && object != dc->state.bitmap)) return 0;
      slot = &dc->state.bitmap;
      TakeMonoWrites(*bitmap->surface);
      dc->surface = bitmap->surface;
      dc->clipStale = true;
      break;
    }
    default: return 0;
  }
  if (dc->recorder && !RecordSelectObject(*dc, object)) return 0;
  const HGDIOBJ previous = *slot;
  if (!HoldObject(object)) return 0;
  if (previous) LetObject(previous);
  *slot = object;
  // A context that never had a font selected draws with the stock system
  // font, made only when it is first asked for.
  if (!previous && slot == &dc->state.font) return StockFont(SYSTEM_FONT);
  return previous;
}

bool SelectPenAndBrush(HDC handle, HGDIOBJ pen, HGDIOBJ brush) {
  Dc *dc = FindDc(handle);
  if (!dc || TypeOf(pen) != GdiType::kPen || TypeOf(brush) != GdiType::kBrush) return false;
  DcState &state = dc->state;
  // A recording context records each selection; an object already
  // selected changes nothing.
  if (dc->recorder || pen == state.pen || brush == state.brush)
    return SelectObject(handle, pen) && SelectObject(handle, brush);
  NoteWork();
  if (!ReplaceHeldPair({pen, brush}, {state.pen, state.brush})) return false;
  state.pen = pen;
  state.brush = brush;
  return true;
}

// Contexts and metafiles go by their own calls: DeleteEnhMetaFile lets the
// file of a metafile go too.
bool DeleteObject(HGDIOBJ object) {
  NoteWork();
  const GdiType type = TypeOf(object);
  if (type == GdiType::kNone || type == GdiType::kDc || type == GdiType::kEnhMetaFile || !RemoveObject(object))
    return false;
  ForgetRecordedObject(object);
  return true;
}

uint32_t GetObjectType(HGDIOBJ object) {
  switch (TypeOf(object)) {
    case GdiType::kPen: return Find<Pen>(object)->extended ? OBJ_EXTPEN : OBJ_PEN;
    case GdiType::kBrush: return OBJ_BRUSH;
    case GdiType::kDc: {
      const Dc *dc = Find<Dc>(object);
      return dc->recorder ? OBJ_ENHMETADC : dc->memory ? OBJ_MEMDC : OBJ_DC;
    }
    case GdiType::kPalette: return OBJ_PAL;
    case GdiType::kBitmap: return OBJ_BITMAP;
    case GdiType::kRegion: return OBJ_REGION;
    case GdiType::kFont: return OBJ_FONT;
    case GdiType::kEnhMetaFile: return OBJ_ENHMETAFILE;
    case GdiType::kMetaFile: return OBJ_METAFILE;
    case GdiType::kNone: return 0;
  }
  return 0;
}

HGDIOBJ GetCurrentObject(HDC handle, uint32_t type) {
  const Dc *dc = FindDc(handle);
  if (!dc) return 0;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_PAL: return dc->state.palette;
    case OBJ_BITMAP: return dc->state.bitmap;
    case OBJ_FONT: return dc->state.font ? dc->state.font : StockFont(SYSTEM_FONT);
    default: return 0;
  }
}

uint64_t GdiWorkCount() { return Work(); }

int GdiLiveObjects(uint32_t type) {
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return LiveObjects(GdiType::kPen);
    case OBJ_BRUSH: return LiveObjects(GdiType::kBrush);
    case OBJ_DC:
    case OBJ_MEMDC: return LiveObjects(GdiType::kDc);
    case OBJ_PAL: return LiveObjects(GdiType::kPalette);
    case OBJ_BITMAP: return LiveObjects(GdiType::kBitmap);
    case OBJ_REGION: return LiveObjects(GdiType::kRegion);
    case OBJ_FONT: return LiveObjects(GdiType::kFont);
    case OBJ_ENHMETAFILE: return LiveObjects(GdiType::kEnhMetaFile);
    case OBJ_METAFILE: return LiveObjects(GdiType::kMetaFile);
    default: return 0;
  }
}

int SelectClipRgn(HDC handle, HRGN region) {
  Dc *dc = FindDc(handle);
  const RegionObject *r = region ? Find<RegionObject>(region) : nullptr;
  if (!dc || (region && !r) || !SetClip(*dc, r ? &r->region : nullptr)) return ERROR;
  Region inDevice(SurfaceClip(*dc));
  inDevice.Offset(-dc->origin.x, -dc->origin.y);
  return inDevice.Kind();
}
}  // namespace platform
