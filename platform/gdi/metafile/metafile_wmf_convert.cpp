// SetWinMetaFileBits: a Windows metafile's records played onto a recording
// context through the picture's mapping, record by record.
//
// The picture's frame. With MM_ANISOTROPIC or MM_ISOTROPIC and positive
// extents, the frame is (0, 0, xExt, yExt) in hundredths of a millimetre.
// Its edges are inclusive, as the enhanced format has them: it spans
// round(xExt * dpi / 2540) + 1 reference pixels, and the viewport covers
// them all; the metafile's window extent then sets its logical space
// (until it sets one, a logical unit is a reference pixel). With an extent
// that is not positive (or no picture) the picture is the metafile's first
// window extent taken as reference pixels, and without one the frame is
// the bounds of what the records draw. Other modes start with that mode
// and no frame.
#include <cstdlib>

#include "platform/fonts.h"
#include "platform/gdi/metafile/metafile_wmf.h"
#include "platform/metafile.h"

namespace platform::gdi_detail {
namespace wmf {
namespace {
// Hundredths of a millimetre an inch.
constexpr int64_t kFrameUnitsPerInch = 2540;

// n * numerator / denominator for n >= 0, rounded to the nearest (halves
// up), at most 2^30: a length of the frame in pixels or hundredths of a
// millimetre.
int32_t RoundedLength(int64_t n, int64_t numerator, int64_t denominator) {
  const int64_t scaled = (n * numerator * 2 + denominator) / (2 * denominator);
  return int32_t(std::min<int64_t>(scaled, int64_t(1) << 30));
}

// The first window extent the records set, or false when none does before
// their end.
bool FirstWindowExtent(const uint8_t *bits, const WmfHeader &header, SIZE *extent) {
  WmfRecords records(bits, header);
  WmfRecord r;
  while (records.Next(&r) == WmfRecords::Step::kRecord) {
    if (r.Function() != META_SETWINDOWEXT || !r.Has(2) || r.S16(0) == 0 || r.S16(1) == 0) continue;
    *extent = {std::abs(int(r.S16(1))), std::abs(int(r.S16(0)))};
    return true;
  }
  return false;
}

bool PictureModeValid(int mode) { return mode >= MM_TEXT && mode <= MM_ANISOTROPIC; }
// Modes whose picture has a size: the frame's.
bool ScalesToFrame(int mode) { return mode == MM_ANISOTROPIC || mode == kWmfIsotropic; }
}  // namespace

void WmfConverter::Begin(int mode, SIZE pixels) {
  mapping_.mode = mode;
  mapping_.windowExt = mapping_.viewportExt = pixels;
  ApplyMapping();
}

bool WmfConverter::Play(const WmfRecord &r) {
  switch (r.Function()) {
    case META_SETBKCOLOR:
      if (!r.Has(2)) return false;
      SetBkColor(dc_, r.U32(0));
      return true;
    case META_SETTEXTCOLOR:
      if (!r.Has(2)) return false;
      SetTextColor(dc_, r.U32(0));
      return true;
    case META_SETBKMODE:
      if (!r.Has(1)) return false;
      SetBkMode(dc_, r.U16(0));
      return true;
    case META_SETROP2:
      if (!r.Has(1)) return false;
      SetROP2(dc_, r.U16(0));
      return true;
    case META_SETPOLYFILLMODE:
      if (!r.Has(1)) return false;
      SetPolyFillMode(dc_, r.U16(0));
      return true;
    case META_SETSTRETCHBLTMODE:
      if (!r.Has(1)) return false;
      SetStretchBltMode(dc_, r.U16(0));
      return true;
    case META_SETTEXTCHAREXTRA:
      if (!r.Has(1)) return false;
      SetTextCharacterExtra(dc_, r.S16(0));
      return true;
    case META_SETMAPMODE: return SetMapModeRecord(r);
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTEXT: return ExtentRecord(r);
    case META_SETWINDOWORG:
    case META_SETVIEWPORTORG:
    case META_OFFSETWINDOWORG: return OriginRecord(r);
    case META_SAVEDC: return SaveRecord();
    case META_RESTOREDC: return RestoreRecord(r);
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT: return ClipRectRecord(r);
    case META_MOVETO:
    case META_LINETO:
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_ROUNDRECT:
    case META_ARC:
    case META_PIE:
    case META_PATBLT:
    case META_SETPIXEL: return ShapeRecord(r);
    case META_POLYGON:
    case META_POLYLINE: return PolyRecord(r);
    case META_POLYPOLYGON: return PolyPolygonRecord(r);
    case META_TEXTOUT: return TextRecord(r);
    case META_EXTTEXTOUT: return ExtTextRecord(r);
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB: return BlitRecord(r);
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEFONTINDIRECT:
    case META_CREATEPALETTE:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEREGION: return CreateRecord(r);
    case META_SELECTOBJECT:
    case META_SELECTPALETTE:
    case META_REALIZEPALETTE: return SelectRecord(r);
    case META_DELETEOBJECT: return DeleteRecord(r);
    case META_SELECTCLIPREGION:
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_INVERTREGION:
    case META_PAINTREGION: return RegionRecord(r);
    default: return true;  // escapes and records of no drawing here
  }
}
}  // namespace wmf
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

HENHMETAFILE SetWinMetaFileBits(uint32_t size, const uint8_t *bits, HDC reference, const METAFILEPICT *picture) {
  WmfHeader header;
  const int mode = picture ? picture->mm : MM_ANISOTROPIC;
  if (!ReadWmfHeader(bits, size, &header) || !wmf::PictureModeValid(mode) || (reference && !FindDc(reference)))
    return 0;

  // The reference device's resolution places the frame in pixels.
  const HDC probe = reference ? reference : CreateCompatibleDC(0);
  const int dpiX = GetDeviceCaps(probe, LOGPIXELSX), dpiY = GetDeviceCaps(probe, LOGPIXELSY);
  const RECT device{0, 0, GetDeviceCaps(probe, HORZRES), GetDeviceCaps(probe, VERTRES)};
  if (!reference) DeleteDC(probe);
  if (dpiX <= 0 || dpiY <= 0) return 0;

  RECT frame{};
  bool hasFrame = false;
  SIZE pixels{1, 1};
  if (wmf::ScalesToFrame(mode)) {
    if (picture && picture->xExt > 0 && picture->yExt > 0) {
      frame = {0, 0, picture->xExt, picture->yExt};
      pixels = {wmf::RoundedLength(picture->xExt, dpiX, wmf::kFrameUnitsPerInch) + 1,
                wmf::RoundedLength(picture->yExt, dpiY, wmf::kFrameUnitsPerInch) + 1};
      hasFrame = true;
    } else if (wmf::FirstWindowExtent(bits, header, &pixels)) {
      frame = {0, 0, wmf::RoundedLength(pixels.cx - 1, wmf::kFrameUnitsPerInch, dpiX),
               wmf::RoundedLength(pixels.cy - 1, wmf::kFrameUnitsPerInch, dpiY)};
      hasFrame = true;
    }
  }
  const HDC dc = CreateEnhMetaFileA(reference, nullptr, hasFrame ? &frame : nullptr, nullptr);
  if (!dc) return 0;
  const RECT pictureRect{0, 0, hasFrame ? pixels.cx : 0, hasFrame ? pixels.cy : 0};
  const RECT whole{0, 0, std::max(device.right, pictureRect.right), std::max(device.bottom, pictureRect.bottom)};
  wmf::WmfConverter converter(dc, header.objects, whole);
  converter.Begin(mode, pixels);
  WmfRecords records(bits, header);
  WmfRecord r;
  WmfRecords::Step step = WmfRecords::Step::kBad;
  bool good = true;
  while (good && (step = records.Next(&r)) == WmfRecords::Step::kRecord) good = converter.Play(r);
  good = good && step == WmfRecords::Step::kEnd;
  const HENHMETAFILE metafile = good ? CloseEnhMetaFile(dc) : 0;
  if (!good) DeleteDC(dc);
  converter.DeleteObjects();
  return metafile;
}
}  // namespace platform
