// Converting a Windows metafile into an enhanced one: what the files of the
// converter share.
//
// The converter reads the records one by one and makes the matching calls
// of the drawing layer on a recording context, which keeps them as
// enhanced records. Where the layer has no call of the record's kind it is
// built from calls the layer has:
//   - mapping modes other than MM_TEXT and MM_ANISOTROPIC become
//     MM_ANISOTROPIC with extents of the same effect (isotropic: the
//     viewport extent shrunk on one axis so both scales agree; metric and
//     English modes and twips: a window of one inch in the mode's units on
//     a viewport of one inch in reference pixels, y upwards), so the
//     converter keeps the metafile's own mode and extents beside the
//     context's;
//   - the clip rectangle records, and regions, work on a clip the converter
//     keeps in device coordinates and selects with SelectClipRgn;
//   - a polygon of several parts fills the region of its parts with the
//     brush, then strokes each part.
// Regions of the metafile are in its logical coordinates, as the layer's
// region calls take them; a clip region is mapped to device coordinates
// when it is selected.
//
// The bytes come from outside: the reader checks each record's size
// against the metafile, and each handler checks its parameter words before
// it reads them, counts and nested lists included. A record too short for
// what it says it holds, or nesting of SAVEDC past kMaxWmfSaveDepth, makes
// the metafile bad: no metafile is made of it. A record that names an
// object that is not there, or whose call the layer refuses, is passed
// over, as it would draw nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_wmf_format.h"

namespace platform::gdi_detail::wmf {
// SAVEDC records nested deeper than this make the metafile bad: the
// enhanced metafile's player takes no deeper nesting.
constexpr int kMaxWmfSaveDepth = 64;

// Mapping modes of Windows metafiles beyond MM_TEXT and MM_ANISOTROPIC.
constexpr int kWmfLoMetric = 2;
constexpr int kWmfHiMetric = 3;
constexpr int kWmfLoEnglish = 4;
constexpr int kWmfHiEnglish = 5;
constexpr int kWmfTwips = 6;
constexpr int kWmfIsotropic = 7;

// The metafile's own mapping: its mode and the extents it set.
struct WmfMapping {
  int mode = MM_TEXT;
  SIZE windowExt{1, 1}, viewportExt{1, 1};
};

// What SAVEDC keeps of the converter's own state.
struct WmfSaved {
  WmfMapping mapping;
  bool hasClip = false;
  Region clip;  // device coordinates
};

// An entry of the metafile's object table.
struct WmfObject {
  enum class Kind : uint8_t { kEmpty, kPen, kBrush, kFont, kPalette, kRegion, kNothing };
  Kind kind = Kind::kEmpty;  // kNothing: made by a record, but the layer made no object of it
  HGDIOBJ handle = 0;
  std::vector<RECT> rects;  // regions: logical rectangles
};

class WmfConverter {
 public:
  // `dc` is the recording context; `objects` the header's slot count;
  // `whole` the device rectangle a clip excluded from stands for when
  // there is none.
  WmfConverter(HDC dc, uint16_t objects, const RECT &whole) : dc_(dc), slots_(objects), whole_(whole) {}
  ~WmfConverter() { DeleteObjects(); }
  WmfConverter(const WmfConverter &) = delete;
  WmfConverter &operator=(const WmfConverter &) = delete;

  // Sets up the picture's mapping: its mode, and extents of `pixels`
  // reference pixels for the window and viewport both.
  void Begin(int mode, SIZE pixels);
  // Makes the calls of one record; false when the record is bad.
  [[nodiscard]] bool Play(const WmfRecord &r);
  // Deletes the objects the records made: once the recording context is
  // gone, as it holds those it selects.
  void DeleteObjects();

 private:
  Dc &Context() const { return *FindDc(dc_); }

  // metafile_wmf_state.cpp
  bool SetMapModeRecord(const WmfRecord &r);
  bool ExtentRecord(const WmfRecord &r);
  bool OriginRecord(const WmfRecord &r);
  bool SaveRecord();
  bool RestoreRecord(const WmfRecord &r);
  bool ClipRectRecord(const WmfRecord &r);
  void ApplyMapping();
  void SelectClip();

  // metafile_wmf_objects.cpp
  bool CreateRecord(const WmfRecord &r);
  bool SelectRecord(const WmfRecord &r);
  bool DeleteRecord(const WmfRecord &r);
  bool RegionRecord(const WmfRecord &r);
  // The object of a slot a record names, or null.
  const WmfObject *Object(uint32_t slot, WmfObject::Kind kind) const;
  // The logical rectangles mapped to device coordinates.
  Region InDevice(const std::vector<RECT> &rects) const;
  // Makes the region (null: none) the clip.
  void ClipTo(const WmfObject *region);
  bool Place(WmfObject object);

  // metafile_wmf_draw.cpp
  bool ShapeRecord(const WmfRecord &r);
  bool PolyRecord(const WmfRecord &r);
  bool PolyPolygonRecord(const WmfRecord &r);
  bool TextRecord(const WmfRecord &r);
  bool ExtTextRecord(const WmfRecord &r);
  bool BlitRecord(const WmfRecord &r);

  HDC dc_;
  uint16_t slots_;
  RECT whole_;
  std::vector<WmfObject> objects_;  // grows with the slots taken, up to slots_
  std::vector<HGDIOBJ> leftover_;   // deleted while selected: deleted at the end
  WmfMapping mapping_;
  bool hasClip_ = false;
  Region clip_;
  std::vector<WmfSaved> saved_;
};

// A region object of the region (0 when the table is full), for the calls
// that take one; the caller deletes it.
HRGN RegionHandle(Region region);
// A packed device-independent bitmap's header block size (header, masks
// and colour table); false when its header is bad or past `size`.
[[nodiscard]] bool PackedDibInfoSize(const uint8_t *dib, size_t size, size_t *infoSize);
}  // namespace platform::gdi_detail::wmf
