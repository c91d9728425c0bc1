// Playing an enhanced metafile: the checks before the first record, the
// walk over the records, and the target's state around it.
#include <cstring>

#include "platform/fonts.h"
#include "platform/gdi/metafile/metafile_player.h"
#include "platform/little_endian.h"

namespace platform::gdi_detail::emf_play {
namespace {
// The bytes every record of a type holds before any array of its own.
uint32_t FixedSize(uint32_t type) {
  // Play compares this with the record's size before any handler runs. The sizes include the 8
  // bytes of type and size, so 12 means one 32-bit field and 16 means two. An unlisted type gets
  // 8, which NextEnhRecord has already ensured.
  switch (type) {
    case EMR_SAVEDC:
    case EMR_REALIZEPALETTE: return 8;
    case EMR_SETMAPMODE:
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_SETMAPPERFLAGS:
    case EMR_SETICMMODE:
    case EMR_RESTOREDC:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_SELECTPALETTE: return 12;
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SETBRUSHORGEX:
    case EMR_MOVETOEX:
    case EMR_LINETO:
    case EMR_OFFSETCLIPRGN:
    case EMR_CREATEPALETTE:
    case EMR_EXTSELECTCLIPRGN: return 16;
    case EMR_SETPIXELV:
    case EMR_SETPALETTEENTRIES: return 20;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT: return 24;
    case EMR_CREATEPEN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN:
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: return 28;
    case EMR_SETWORLDTRANSFORM:
    case EMR_ROUNDRECT:
    case EMR_FILLRGN:
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: return 32;
    case EMR_MODIFYWORLDTRANSFORM: return 36;
    case EMR_ARC:
    case EMR_PIE:
    case EMR_FRAMERGN: return 40;
    case EMR_EXTCREATEPEN: return 52;
    case EMR_SETDIBITSTODEVICE:
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: return 76;
    case EMR_STRETCHDIBITS: return 80;
    // EMR_STRETCHBLT is 8 bytes longer because it has its own source width and height at 100 and
    // 104; BitBltRecord reads those only for that type.
    case EMR_BITBLT: return 100;
    case EMR_EXTCREATEFONTINDIRECTW: return 104;
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND: return 108;
    case EMR_MASKBLT: return 128;
    default: return 8;
  }
}
}  // namespace

// An offset that Inside refuses reads as zero without touching the bytes, so a handler can run on;
// Play asks Bad() once it returns.
uint32_t Record::U32(uint32_t offset) { return Inside(offset, 4) ? LoadLittle32(bytes_ + offset) : 0; }
uint16_t Record::U16(uint32_t offset) { return Inside(offset, 2) ? LoadLittle16(bytes_ + offset) : 0; }
uint8_t Record::U8(uint32_t offset) { return Inside(offset, 1) ? bytes_[offset] : 0; }
float Record::F32(uint32_t offset) { return Inside(offset, 4) ? LoadLittleFloat(bytes_ + offset) : 0.0f; }

Player::Player(HDC dc, Dc &target, const EnhMetaFile &metafile, const RECT &rect, const RECT &framePixels)
    : dc_(dc), target_(target), metafile_(metafile), rect_(rect), frame_(framePixels) {
  // The frame is inclusive and the rectangle's right edge exclusive, hence the + 1. A frame of 10
  // to 109 played into 0 to 200 gives sx = 200 / 100 = 2 and dx = 0 - 10 * 2 = -20, so column 10
  // lands on 0 and column 110 on 200. EnhFramePixels has refused boxes below one pixel, which
  // keeps the divisor at 1 or more.
  frameMap_.sx = (double(rect.right) - rect.left) / (double(framePixels.right) - framePixels.left + 1);
  frameMap_.sy = (double(rect.bottom) - rect.top) / (double(framePixels.bottom) - framePixels.top + 1);
  frameMap_.dx = rect.left - framePixels.left * frameMap_.sx;
  frameMap_.dy = rect.top - framePixels.top * frameMap_.sy;
}

// The records draw from the state a recording context starts with, so a
// picture looks the same on every context; the palette and the mapping
// are the caller's.
void Player::ResetTarget() {
  // These calls overwrite the caller's own settings, so Play must have saved the context first.
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  // Without a system font the context keeps the font it has.
  if (const HGDIOBJ font = GetStockObject(SYSTEM_FONT)) SelectObject(dc_, font);
  SetTextColor(dc_, RGB(0, 0, 0));
  SetBkColor(dc_, RGB(255, 255, 255));
  SetBkMode(dc_, OPAQUE);
  SetROP2(dc_, R2_COPYPEN);
  SetPolyFillMode(dc_, ALTERNATE);
  SetStretchBltMode(dc_, BLACKONWHITE);
  SetTextCharacterExtra(dc_, 0);
}

bool Player::Play() {
  // Saved before anything is changed, so that the RestoreDC below can undo both ResetTarget and
  // the records. On 0 there is no level to return to, and playing stops with the context
  // untouched.
  baseLevel_ = SaveDC(dc_);
  if (baseLevel_ == 0) return false;
  // The caller's clip is noted before a record can change it.
  hadClip_ = target_.state.hasClip;
  startClip_ = target_.state.clip;
  FindReach();
  ResetTarget();
  UpdateTransform();
  // The current position starts at the picture's origin mapped onto the target, not where the
  // caller left it.
  const POINT start = Target(POINT{0, 0});
  MoveToEx(dc_, start.x, start.y, nullptr);

  const EnhHeaderInfo &info = metafile_.info;
  // The walk begins behind the header record.
  uint32_t offset = info.headerSize;
  // Set only on reaching the end-of-file record. When a record fails, playing stops and returns
  // false, but what earlier records drew stays on the target.
  bool played = false;
  for (;;) {
    EnhRecord raw;
    // A metafile that ends without its end-of-file record is cut short.
    if (NextEnhRecord(metafile_.bytes.data(), info, &offset, &raw) != EnhStep::kRecord) break;
    if (raw.type == EMR_EOF) {
      played = true;
      break;
    }
    Record record(raw);
    // The order matters: the size is checked before the handler reads fields, and Bad() is asked
    // last because it reports on the reads the handler made.
    if (record.Size() < FixedSize(record.Type()) || !PlayRecord(record) || record.Bad()) break;
  }
  // Restoring comes before DeleteObjects, since the context may still have the metafile's pens,
  // brushes or fonts selected, and a selected object must not be deleted.
  RestoreDC(dc_, baseLevel_);
  DeleteObjects();
  return played;
}

bool Player::PlayRecord(Record &r) {
  // A false result ends the whole picture, not just this record. A type added to a group here also
  // needs its size in FixedSize, or its handler is promised no more than 8 bytes.
  switch (r.Type()) {
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SETMAPMODE:
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: return MappingRecord(r);
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_CREATEPALETTE:
    case EMR_SETPALETTEENTRIES:
    case EMR_SELECTPALETTE:
    case EMR_REALIZEPALETTE: return ObjectRecord(r);
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
    case EMR_MOVETOEX:
    case EMR_LINETO:
    case EMR_SETPIXELV:
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_PIE:
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: return ShapeRecord(r);
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_SETBRUSHORGEX:
    case EMR_SETMAPPERFLAGS:
    case EMR_SETICMMODE:
    case EMR_SAVEDC:
    case EMR_RESTOREDC: return StateRecord(r);
    case EMR_OFFSETCLIPRGN:
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXTSELECTCLIPRGN: return ClipRecord(r);
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_MASKBLT:
    case EMR_ALPHABLEND:
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: return BlitRecord(r);
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: return TextRecord(r);
    default:
      // Comments, a second header, and records this player does not draw
      // (chords, arcs that move the position, paths, ...) are passed over.
      return true;
  }
}
}  // namespace platform::gdi_detail::emf_play

namespace platform {
using namespace gdi_detail;

bool PlayEnhMetaFile(HDC dc, HENHMETAFILE handle, const RECT *rect) {
  Dc *target = FindDc(dc);
  const EnhMetaFile *metafile = Find<EnhMetaFile>(handle);
  RECT frame;
  // All of this is checked before the context is touched. Because it precedes the test for an
  // empty rectangle, a bad handle or header fails whatever the rectangle is.
  if (!target || !metafile || !rect || !EnhFramePixels(metafile->info.header, &frame) ||
      !EnhBoundsFit(metafile->info.header.rclBounds))
    return false;
  // Nothing of a picture shows in an empty rectangle.
  if (rect->left == rect->right || rect->top == rect->bottom) return true;
  // A rectangle with right < left is not empty; it reaches the player and gives a negative scale.
  emf_play::Player player(dc, *target, *metafile, *rect, frame);
  return player.Play();
}

uint32_t GetEnhMetaFilePaletteEntries(HENHMETAFILE handle, uint32_t count, PALETTEENTRY *entries) {
  // Zero is a valid answer, for a metafile without palette entries, so failure needs a value of
  // its own.
  constexpr uint32_t kFailed = 0xFFFFFFFF;
  const EnhMetaFile *metafile = Find<EnhMetaFile>(handle);
  if (!metafile) return kFailed;
  uint32_t offset = metafile->info.headerSize;
  EnhRecord record;
  do {
    // Running out of records before the end-of-file record is a failure, as it is in Play.
    if (NextEnhRecord(metafile->bytes.data(), metafile->info, &offset, &record) != EnhStep::kRecord) return kFailed;
  } while (record.type != EMR_EOF);
  if (record.size < kEofBaseSize) return kFailed;
  const uint32_t n = LoadLittle32(record.bytes + kEofPaletteEntries);
  const uint32_t at = LoadLittle32(record.bytes + kEofPaletteOffset);
  // Answered before the offset is looked at, so without entries the offset may hold anything.
  if (n == 0) return 0;
  // The entries lie between the fixed fields and the size repeated at the end.
  const uint32_t room = record.size - 4;
  // Testing at > room first keeps the subtraction from wrapping, and dividing the room avoids a
  // product of n that could overflow. In a 28-byte record with entries at 16, room is 24 and (24 -
  // 16) / 4 = 2, so two entries pass and three fail.
  if (at < kEofPaletteOffset + 4 || at > room || n > (room - at) / 4) return kFailed;
  // A null buffer asks for the full number of entries, whatever count says.
  if (!entries) return n;
  const uint32_t written = std::min(n, count);
  for (uint32_t i = 0; i < written; ++i) {
    const uint8_t *e = record.bytes + at + 4 * i;
    entries[i] = PALETTEENTRY{e[0], e[1], e[2], e[3]};
  }
  return written;
}
}  // namespace platform
