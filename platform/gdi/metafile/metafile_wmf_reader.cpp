// Reading a Windows metafile's header and walking its records, each size
// checked against the metafile before a record is handed out.
#include "platform/gdi/metafile/metafile_wmf_format.h"

namespace platform::gdi_detail {
namespace {
constexpr uint16_t kWmfInMemory = 1, kWmfOnDisk = 2;
constexpr uint16_t kWmfHeaderSizeWords = kWmfHeaderBytes / 2;
constexpr uint16_t kWmfVersion1 = 0x0100, kWmfVersion3 = 0x0300;
// A record's size and function.
constexpr uint32_t kWmfRecordHeaderWords = 3;
}  // namespace

bool ReadWmfHeader(const uint8_t *bits, size_t size, WmfHeader *header) {
  if (!bits || size < kWmfHeaderBytes || size > kMaxWinMetaFileBytes) return false;
  const uint16_t type = LoadLittle16(bits + kWmfType), version = LoadLittle16(bits + kWmfVersion);
  if ((type != kWmfInMemory && type != kWmfOnDisk) || LoadLittle16(bits + kWmfHeaderWords) != kWmfHeaderSizeWords ||
      (version != kWmfVersion1 && version != kWmfVersion3))
    return false;
  // Doubled in 64 bits: a count of 0x80000000 words would wrap to 0 in 32. Once it is within size,
  // which is at most kMaxWinMetaFileBytes, the cast below loses nothing.
  const uint64_t bytes = uint64_t(LoadLittle32(bits + kWmfSizeWords)) * 2;
  if (bytes < kWmfHeaderBytes || bytes > size) return false;
  header->bytes = uint32_t(bytes);
  header->objects = LoadLittle16(bits + kWmfObjects);
  return true;
}

WmfRecords::Step WmfRecords::Next(WmfRecord *record) {
  // at_ starts at the header's end and moves only by sizes checked against end_, so the
  // subtraction can't wrap. Nothing left is a normal end, while 1 to 5 stray bytes are a bad
  // record.
  if (end_ - at_ < kWmfRecordHeaderWords * 2) return at_ == end_ ? Step::kEnd : Step::kBad;
  const uint64_t words = LoadLittle32(bits_ + at_);
  const uint16_t function = LoadLittle16(bits_ + at_ + 4);
  // The minimum of 3 words also makes each step move forward; a size of 0 would hand out the same
  // record forever.
  if (words < kWmfRecordHeaderWords || words * 2 > end_ - at_) return Step::kBad;
  // Tested after the size, so an end record of bad size is kBad. at_ stays put, and a further call
  // answers kEnd again.
  if (function == META_EOF) return Step::kEnd;
  *record = WmfRecord(function, bits_ + at_ + 6, uint32_t(words - kWmfRecordHeaderWords));
  at_ += size_t(words) * 2;
  return Step::kRecord;
}
}  // namespace platform::gdi_detail
