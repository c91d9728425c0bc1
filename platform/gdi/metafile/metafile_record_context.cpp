// Recording contexts: made with the reference device's answers, the
// records kept, and closed into a metafile whose header sums them up.
#include <unistd.h>

#include "platform/font_internal.h"
#include "platform/gdi/metafile/metafile_files.h"
#include "platform/gdi/metafile/metafile_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
namespace record_context {
namespace {
// A description longer than this is refused unread: its two NULs are
// looked for no further.
constexpr size_t kMaxDescriptionBytes = 4096;

// Fills `device` with one answer for each capability index and the sizes derived from them, so the
// recording never has to ask the reference again. On false, part of `device` may already be
// written, and the caller must not use it.
bool ReadReference(HDC reference, ReferenceDevice *device) {
  // No reference: a context of the primary screen answers.
  const HDC asked = reference ? reference : CreateCompatibleDC(0);
  // This one test covers both a bad handle from the caller and a context that could not be made.
  if (!FindDc(asked)) return false;
  for (int i = 0; i < kDeviceCapsCount; ++i) device->caps[size_t(i)] = GetDeviceCaps(asked, i);
  // Only the context made here is deleted, and before the sizes are judged, so a refusal below
  // leaves none behind.
  if (!reference) DeleteDC(asked);
  const auto &caps = device->caps;
  const int64_t width = caps[HORZRES], height = caps[VERTRES], dpiX = caps[LOGPIXELSX], dpiY = caps[LOGPIXELSY];
  // The resolutions are divisors just below, and the pixel sizes become divisors when the text
  // records work out their scales, so zero must stop here.
  if (width <= 0 || height <= 0 || dpiX <= 0 || dpiY <= 0) return false;
  device->pixels = {int32_t(width), int32_t(height)};
  // 25.4 millimetres an inch, rounded to the nearest.
  device->millimetres = {int32_t((width * 254 + 5 * dpiX) / (10 * dpiX)),
                         int32_t((height * 254 + 5 * dpiY) / (10 * dpiY))};
  // 1920 pixels at 96 dots an inch give 508 millimetres and 508000 micrometres. The 64-bit
  // operands keep the products from overflowing.
  device->micrometres = {int32_t((width * 25400 + dpiX / 2) / dpiX), int32_t((height * 25400 + dpiY / 2) / dpiY)};
  return true;
}

// The description up to and with its two NULs, in UTF-16; false when they
// are not within the bound.
bool DescriptionOf(const char *text, std::u16string *out) {
  // The scan stops at the first pair of NULs and reads nothing beyond it. "A", NUL, "B", NUL, NUL
  // ends at i = 3, so five bytes are decoded and the single NUL between the parts is kept.
  for (size_t i = 0; i + 1 < kMaxDescriptionBytes; ++i) {
    if (text[i] != '\0' || text[i + 1] != '\0') continue;
    std::u32string codes;
    font_detail::DecodeCodePage(font_detail::ActiveCodePage(), text, i + 2, &codes);
    *out = Utf16Of(codes);
    return true;
  }
  return false;
}
}  // namespace
}  // namespace record_context

MetaRecorder::MetaRecorder(const ReferenceDevice &device, const RECT *frame, const std::u16string &description,
                           FILE *file, std::string fileName)
    : device_(device),
      hasFrame_(frame != nullptr),
      frame_(frame ? *frame : RECT{}),
      file_(file),
      fileName_(std::move(fileName)) {
  descriptionUnits_ = uint32_t(description.size());
  // The description is padded to a multiple of four bytes so the next record starts aligned: five
  // units take 10 bytes and reserve 12. The unpadded count goes into the header.
  headerSize_ = uint32_t(kEnhHeaderSize + Padded4(2 * description.size()));
  bytes_.assign(headerSize_, 0);
  FieldWriter text(bytes_.data() + kEnhHeaderSize);
  for (char16_t unit : description) text.U16(uint16_t(unit));
  // Registration comes last: from here on, deleting an object may append a record, which needs the
  // header's space to be in place already.
  RegisterRecorder(this);
}

void MetaRecorderDeleter::operator()(MetaRecorder *recorder) const { delete recorder; }

// Leaving the list first keeps object deletion from reaching a recorder that is being torn down. A
// file name still set here means no metafile took the file over.
MetaRecorder::~MetaRecorder() {
  UnregisterRecorder(this);
  if (file_) fclose(file_);
  if (!fileName_.empty()) LetHeldFile(fileName_, true);
}

// Room for the closing record and its palette is always counted in, so Finish needs no check of
// its own. The two addends are also tested alone, because a huge one could wrap the sum.
bool MetaRecorder::Fits(uint64_t more, uint64_t morePalette) const {
  if (finished_) return false;
  const uint64_t total = uint64_t(bytes_.size()) + more + EofSize(palette_.size()) + 4 * morePalette;
  return more <= kMaxEnhMetaFileBytes && morePalette <= kMaxEnhMetaFileBytes && total <= kMaxEnhMetaFileBytes;
}

// `size` is the whole record, including the eight bytes of type and size written here, so callers
// fill in from offset 8. The pointer is good only until the next Add, which may move the buffer.
// Null means full or finished, with nothing changed.
uint8_t *MetaRecorder::Add(EnhRecordType type, size_t size) {
  if (!Fits(size)) return nullptr;
  const size_t at = bytes_.size();
  bytes_.resize(at + size);
  FieldWriter(bytes_.data() + at).U32(type).U32(uint32_t(size));
  ++records_;
  return bytes_.data() + at;
}

void MetaRecorder::Touch(const RECT &bounds) {
  if (NoBounds(bounds)) return;
  if (NoBounds(bounds_)) {
    bounds_ = bounds;
    return;
  }
  bounds_ = {std::min(bounds_.left, bounds.left), std::min(bounds_.top, bounds.top),
             std::max(bounds_.right, bounds.right), std::max(bounds_.bottom, bounds.bottom)};
}

// The closing record goes in before the header is written, because the header states the total
// bytes and records. The buffer is moved out at the end, and `finished_` makes Fits refuse
// whatever comes later.
std::vector<uint8_t> MetaRecorder::Finish() {
  finished_ = true;
  const size_t eof = EofSize(palette_.size());
  const size_t at = bytes_.size();
  bytes_.resize(at + eof);
  FieldWriter end(bytes_.data() + at);
  // The entries start 16 bytes in, after these four values. The size is repeated at the very end:
  // three entries make 16 + 12 + 4 = 32 bytes.
  end.U32(EMR_EOF).U32(uint32_t(eof)).U32(uint32_t(palette_.size())).U32(16);
  for (const PALETTEENTRY &e : palette_) end.U8(e.peRed).U8(e.peGreen).U8(e.peBlue).U8(e.peFlags);
  end.U32(uint32_t(eof));
  ++records_;

  // The frame of the bounds; of one pixel at the origin when nothing was
  // drawn, so that the picture still has a size.
  const SIZE &px = device_.pixels, &um = device_.micrometres;
  RECT frame = frame_;
  if (!hasFrame_ && !NoBounds(bounds_))
    frame = {PixelsToFrame(bounds_.left, px.cx, um.cx), PixelsToFrame(bounds_.top, px.cy, um.cy),
             PixelsToFrame(bounds_.right, px.cx, um.cx), PixelsToFrame(bounds_.bottom, px.cy, um.cy)};
  // Slots are counted by the highest ever taken, plus slot 0, not by those still in use.
  FieldWriter(bytes_.data())
      .U32(EMR_HEADER)
      .U32(headerSize_)
      .Rect(bounds_)
      .Rect(frame)
      .U32(kEnhSignature)
      .U32(kEnhVersion)
      .U32(uint32_t(bytes_.size()))
      .U32(records_)
      .U16(uint16_t(slotCount_ + 1))
      .U16(0)
      .U32(descriptionUnits_)
      .U32(descriptionUnits_ ? uint32_t(kEnhHeaderSize) : 0)
      .U32(uint32_t(palette_.size()))
      .S32(px.cx)
      .S32(px.cy)
      .S32(device_.millimetres.cx)
      .S32(device_.millimetres.cy)
      .U32(0)  // no pixel format
      .U32(0)
      .U32(0)  // no OpenGL records
      .S32(um.cx)
      .S32(um.cy);
  return std::move(bytes_);
}

// Gives up ownership, so the destructor does not close the stream a second time.
FILE *MetaRecorder::TakeFile() {
  FILE *file = file_;
  file_ = nullptr;
  return file;
}

int RecordingDeviceCaps(const Dc &dc, int index) {
  return index >= 0 && index < kDeviceCapsCount ? dc.recorder->Device().caps[size_t(index)] : 0;
}

RECT RecordingDeviceRect(const Dc &dc) {
  const SIZE &pixels = dc.recorder->Device().pixels;
  return {0, 0, pixels.cx, pixels.cy};
}

std::u16string Utf16Of(const std::u32string &codes) {
  std::u16string out;
  out.reserve(codes.size());
  for (char32_t c : codes) {
    if (c < 0x10000) {
      out.push_back(char16_t(c));
      continue;
    }
    // Twenty bits are split over two units: 0x1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
    out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
    out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
  return out;
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

HDC CreateEnhMetaFileA(HDC reference, const char *file, const RECT *frame, const char *description) {
  ReferenceDevice device;
  std::u16string text;
  if (!record_context::ReadReference(reference, &device) ||
      (description && !record_context::DescriptionOf(description, &text)))
    return 0;
  FILE *stream = nullptr;
  std::string fullName;
  // The file is opened only after the reference and description are accepted, so a refused call
  // does not touch it.
  if (file && !(stream = OpenMetaFileForWriting(file, true, &fullName))) return 0;
  const int bits = device.caps[BITSPIXEL];
  std::unique_ptr<MetaRecorder, MetaRecorderDeleter> recorder(
      new MetaRecorder(device, frame, text, stream, std::move(fullName)));
  return AddRecordingDc(std::move(recorder), bits);
}

HENHMETAFILE CloseEnhMetaFile(HDC handle) {
  Dc *dc = FindDc(handle);
  if (!dc || !dc->recorder) return 0;
  MetaRecorder &recorder = *dc->recorder;
  std::vector<uint8_t> bytes;
  FILE *file;
  {
    // The lock covers only the finishing; the slower writing to disk happens after it is released.
    auto hold = recorder.Hold();
    bytes = recorder.Finish();
    file = recorder.TakeFile();
  }
  HENHMETAFILE metafile = 0;
  if (!file || WriteMetaFile(file, bytes)) metafile = AddEnhMetaFile(std::move(bytes), recorder.FileName());
  // The metafile holds the file now; without one the recorder removes it.
  if (metafile) recorder.GiveUpFile();
  // The context goes whether or not a metafile was made, and last, because `recorder` belongs to
  // it.
  RemoveObject(handle);
  return metafile;
}
}  // namespace platform
