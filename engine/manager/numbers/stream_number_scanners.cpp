// The number scanners over a byte stream: the same forms as the text
// scanners, read byte by byte from the stream's position, at most width
// bytes. What a form reads and does not use is given back by moving the
// stream back, so a number of any length needs no buffer.
#include "manager/numbers/number_text_internal.h"
#include "zr/number_text.h"
#include "zr/streams.h"

namespace {

class StreamSource {
 public:
  StreamSource(ByteStream *stream, int32 width) : stream_(stream), width_(width) {}
  int32 Peek() {
    if (peeked_ == kUnknown) {
      uInt8 byte;
      peeked_ = used_ < width_ && stream_->PeekByte(&byte) == kErrNone ? byte : -1;
    }
    return peeked_;
  }
  void Next() {
    uInt8 byte;
    if (stream_->ReadByte(&byte) == kErrNone) ++used_;
    peeked_ = kUnknown;
  }
  int32 Position() const { return used_; }
  void Restore(int32 position) {
    if (position != used_ && stream_->Skip(position - used_) == kErrNone) used_ = position;
    peeked_ = kUnknown;
  }

 private:
  static constexpr int32 kUnknown = -2;
  ByteStream *stream_;
  int32 width_;
  int32 used_ = 0;
  int32 peeked_ = kUnknown;
};

int64 Scan(ByteStream *stream, int32 width, int32 typeCode, numscan::IntForm form) {
  StreamSource src(stream, width);
  return numscan::ScanInteger(src, form, typeCode);
}

}  // namespace

int64 StreamScanDec(ByteStream *stream, int32 width, int32 typeCode) {
  return Scan(stream, width, typeCode, numscan::IntForm::kDecimal);
}

int64 StreamScanUnsigned(ByteStream *stream, int32 width, int32 typeCode) {
  return Scan(stream, width, typeCode, numscan::IntForm::kUnsigned);
}

int64 StreamScanHex(ByteStream *stream, int32 width, int32 typeCode) {
  return Scan(stream, width, typeCode, numscan::IntForm::kHex);
}

int64 StreamScanOct(ByteStream *stream, int32 width, int32 typeCode) {
  return Scan(stream, width, typeCode, numscan::IntForm::kOctal);
}

int64 StreamScanBin(ByteStream *stream, int32 width, int32 typeCode) {
  return Scan(stream, width, typeCode, numscan::IntForm::kBinary);
}

int32 StreamNumberText(ByteStream *stream, int32 width, uInt8 separator) {
  StreamSource src(stream, width);
  (void)numscan::ParseDecimal(src, separator, nullptr);
  const int32 length = src.Position();
  src.Restore(0);
  return length;
}

int32 StreamScanFloat(ByteStream *stream, int32 width, int32 typeWord, void *out, uInt8 separator) {
  StreamSource src(stream, width);
  long double value;
  const bool found = numscan::ScanExtended(src, separator, (typeWord & ~0xFFFF) != 0, &value);
  if (NumTypeClass(typeWord) != kNumClassNone) StoreExtendedAs(typeWord & 0xF, out, value, 0);
  return found;
}
