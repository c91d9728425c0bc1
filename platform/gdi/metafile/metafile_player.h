// Playing an enhanced metafile onto a device context: what the files of the
// player share.
//
// The player keeps the metafile's own mapping (mapping mode, window and
// viewport, a world transform of scale and translation) and never sets it
// on the target context: each coordinate goes from the record's logical
// space through that mapping to the metafile's device space (pixels of
// the reference device), and from there through the frame's mapping onto
// the rectangle to the target's logical space, where the calls are made.
// Pen widths and font heights scale with the same mapping.
//
// Metafile bytes come from outside. Every read of a record is checked
// against the record's size, every array against the bytes left in the
// record before anything is made for it, every object index against the
// header's count. A record that fails a check, or whose drawing the target
// refuses, ends playback.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/gdi/metafile/metafile_internal.h"

namespace platform::gdi_detail::emf_play {

// SAVEDC records nested deeper than this end playback.
constexpr int kMaxSaveDepth = 64;
// Mapped coordinates are kept within this of zero: drawing that far out is
// past the shape limit, and refused there.
constexpr double kCoordinateReach = double(1 << 30);
// The device pixels a record's lines and outlines may pass in all (each
// segment counted along its longer axis, and the pen's width for each):
// the rasterisers work along the whole of a path, whether the target's
// clip shows it or not, so this bounds what one record can ask of them.
constexpr int64_t kMaxPathPixels = int64_t(1) << 20;

// Mapping modes of the metafile's records: units of a tenth and a
// hundredth of a millimetre, of a hundredth and a thousandth of an inch,
// of a twentieth of a point (y growing upwards in all five), and isotropic
// mapping, which keeps the two axes' scales equal.
constexpr int kMapLoMetric = 2;
constexpr int kMapHiMetric = 3;
constexpr int kMapLoEnglish = 4;
constexpr int kMapHiEnglish = 5;
constexpr int kMapTwips = 6;
constexpr int kMapIsotropic = 7;

// Text alignment (EMR_SETTEXTALIGN): the reference point's place on the
// text's cell.
constexpr uint32_t kAlignRight = 2;
constexpr uint32_t kAlignCenter = 6;
constexpr uint32_t kAlignHorizontal = 6;
constexpr uint32_t kAlignBottom = 8;
constexpr uint32_t kAlignBaseline = 24;
constexpr uint32_t kAlignVertical = 24;

// A record's bytes. Each read checks that its bytes lie inside the record;
// one that does not answers 0 and marks the record bad.
class Record {
 public:
  explicit Record(const EnhRecord &r) : bytes_(r.bytes), size_(r.size), type_(r.type) {}
  uint32_t Type() const { return type_; }
  uint32_t Size() const { return size_; }
  bool Bad() const { return bad_; }
  // True when `count` items of `each` bytes from `offset` lie inside.
  bool Holds(uint64_t offset, uint64_t count, uint64_t each) const {
    return count <= size_ && offset <= size_ && count * each <= size_ - offset;
  }
  // The bytes at an offset that Holds checked.
  const uint8_t *At(uint32_t offset) const { return bytes_ + offset; }
  uint32_t U32(uint32_t offset);
  int32_t S32(uint32_t offset) { return int32_t(U32(offset)); }
  uint16_t U16(uint32_t offset);
  int16_t S16(uint32_t offset) { return int16_t(U16(offset)); }
  uint8_t U8(uint32_t offset);
  float F32(uint32_t offset);
  POINT Point(uint32_t offset) { return {S32(offset), S32(offset + 4)}; }
  POINT Point16(uint32_t offset) { return {S16(offset), S16(offset + 2)}; }
  RECT Rect(uint32_t offset) { return {S32(offset), S32(offset + 4), S32(offset + 8), S32(offset + 12)}; }

 private:
  bool Inside(uint32_t offset, uint32_t bytes) {
    if (Holds(offset, 1, bytes)) return true;
    bad_ = true;
    return false;
  }
  const uint8_t *bytes_;
  uint32_t size_, type_;
  bool bad_ = false;
};

// A bitmap a record carries: four fields (offset and size of the header
// block, offset and size of the rows), each part inside the record.
struct RecordDib {
  const uint8_t *info = nullptr;
  uint32_t infoSize = 0;
  const uint8_t *bits = nullptr;
  uint32_t bitsSize = 0;
  bool Present() const { return infoSize != 0; }
};
// Reads the fields from `fieldsAt`; a header block of size 0 means none.
// False when a part reaches past the record.
bool ReadRecordDib(Record &r, uint32_t fieldsAt, RecordDib *out);

struct DPoint {
  double x, y;
};

// A transform of scale and translation: x' = sx x + dx, y' = sy y + dy.
struct Scaling {
  double sx = 1, sy = 1, dx = 0, dy = 0;
  DPoint Apply(DPoint p) const { return {sx * p.x + dx, sy * p.y + dy}; }
};

// A world transform as records give it, rows of [x y 1] times the matrix.
struct Xform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};
// The transform at `offset` of a record (six 32-bit floats).
Xform ReadXform(Record &r, uint32_t offset);
// The scaling of a transform: false when it rotates, shears, collapses an
// axis or is not finite.
bool ScalingOf(const Xform &x, Scaling *out);

// The metafile's mapping from record coordinates to its device space.
struct PageMapping {
  int mode = MM_TEXT;
  POINT windowOrigin{0, 0}, viewportOrigin{0, 0};
  SIZE windowExtent{1, 1}, viewportExtent{1, 1};  // never 0
  Xform world;
};

// What SAVEDC keeps beside the target's own saved state.
struct SavedPlayState {
  PageMapping mapping;
  bool hasClip = false;
  Region clip;
  uint32_t textAlign = 0;
};

class Player {
 public:
  // `framePixels` as EnhFramePixels gave it.
  Player(HDC dc, Dc &target, const EnhMetaFile &metafile, const RECT &rect, const RECT &framePixels);
  Player(const Player &) = delete;
  Player &operator=(const Player &) = delete;
  // Plays every record up to the end-of-file record; false at the first
  // bad one. The target's state is as before when it returns.
  bool Play();

 private:
  bool PlayRecord(Record &r);
  void ResetTarget();

  // metafile_play_transform.cpp
  bool MappingRecord(Record &r);
  void SetMode(int mode);
  void KeepIsotropic();
  void UpdateTransform();
  POINT Target(POINT logical) const;  // record coordinates to the target's
  POINT TargetOf(DPoint logical) const;
  DPoint MetaDevice(DPoint logical) const;         // record coordinates to the metafile's device space
  DPoint TargetOfDevice(DPoint device) const;      // the metafile's device space to the target's logical space
  RECT TargetRect(const RECT &logical) const;      // corners mapped, not reordered
  RECT MetaDeviceRect(const RECT &logical) const;  // normalised
  int TargetWidth(int width) const;                // a pen's width: 0 and 1 stay thin
  int TargetHeight(int height) const;              // a font's height
  double ScaleX() const { return toTarget_.sx < 0 ? -toTarget_.sx : toTarget_.sx; }
  double ScaleY() const { return toTarget_.sy < 0 ? -toTarget_.sy : toTarget_.sy; }
  bool Mirrors() const { return (toTarget_.sx < 0) != (toTarget_.sy < 0); }

  // metafile_play_objects.cpp
  bool ObjectRecord(Record &r);
  bool CreatePenRecord(Record &r);
  bool CreateBrushRecord(Record &r);
  bool CreateFontRecord(Record &r);
  bool PaletteRecord(Record &r);
  bool Keep(uint32_t index, HGDIOBJ object);  // false when `object` is 0
  bool CreationIndex(Record &r, uint32_t offset, uint32_t *index);
  HGDIOBJ ObjectAt(uint32_t index) const;  // 0 when none
  void Discard(HGDIOBJ object);
  void DeleteObjects();

  // metafile_play_shapes.cpp
  bool ShapeRecord(Record &r);
  bool PolyRecord(Record &r);
  bool PolyPolyRecord(Record &r);
  bool RegionPaintRecord(Record &r);
  bool ReadPoints(Record &r, uint32_t offset, uint32_t count, bool small, std::vector<POINT> *out);
  bool ReadRegion(Record &r, uint32_t offset, uint32_t bytes, std::vector<RECT> *boxes);
  bool PointsWithin(const POINT *points, size_t count) const;
  // The points within the shape limit, and the paths of `counts[i]` points
  // each (closed: back to their first) within kMaxPathPixels.
  bool PathsWithin(const POINT *points, const int *counts, int paths, bool closed) const;

  // metafile_play_state.cpp
  bool StateRecord(Record &r);
  bool ClipRecord(Record &r);
  bool SaveState();
  bool RestoreState(int32_t which);
  void FindReach();
  bool ApplyClip();  // false when the target refuses the clip
  Region TargetDeviceRegion(const Region &metaDevice) const;

  // metafile_play_blits.cpp
  bool BlitRecord(Record &r);
  bool BitBltRecord(Record &r);
  bool MaskBltRecord(Record &r);
  bool AlphaBlendRecord(Record &r);
  bool StretchDibRecord(Record &r);
  bool DibToDeviceRecord(Record &r);
  bool DestinationRect(int32_t x, int32_t y, int32_t width, int32_t height, RECT *out) const;

  // metafile_play_text.cpp
  bool TextRecord(Record &r);

  HDC dc_;
  Dc &target_;
  const EnhMetaFile &metafile_;
  int baseLevel_ = 0;  // the target's save depth before playback
  bool hadClip_ = false;
  Region startClip_;  // the target's clip when playback began (device coordinates)
  RECT reach_{};      // its box, with a margin (logical coordinates)

  PageMapping mapping_;
  RECT rect_, frame_;  // the rectangle, and the frame's pixels on the reference device
  Scaling world_;      // the world transform
  // The scales and offsets of the whole: record coordinates to the
  // metafile's device space, to the target's logical space, and the frame's
  // mapping between. Points are mapped stage by stage (see MetaDevice), so
  // that each stage rounds as the drawing layer's own mapping does.
  Scaling toDevice_, toTarget_, frameMap_;
  bool hasClip_ = false;
  Region clip_;  // the metafile's clip, in its device space
  uint32_t textAlign_ = 0;
  std::vector<SavedPlayState> saved_;

  std::map<uint32_t, HGDIOBJ> objects_;  // by the metafile's index
  std::vector<HGDIOBJ> discarded_;       // deleted by the metafile while the target held them
};
}  // namespace platform::gdi_detail::emf_play
