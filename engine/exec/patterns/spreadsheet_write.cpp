// Arrays to spreadsheet text. Elements of the last dimension are separated
// by the delimiter and each row ends in CR LF; arrays of three or more
// dimensions are written page by page (a page is the last two dimensions),
// each after a header line "[i1, i2, ..., 0, 0]" and followed by an empty
// line. The same walk first bounds the bytes (each element by the format
// engine's preflight), the string is sized once, the walk writes them, and
// the string is cut to what was written.
#include <algorithm>
#include <cstring>
#include <vector>

#include "exec/patterns/patterns_internal.h"

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/number_text.h"
#include "zr/strings.h"

namespace {

const uInt8 kLineEnd[] = {'\r', '\n'};

class SheetWriter {
 public:
  SheetWriter(const ArrayView *array, int32 dims, const TypeDesc *element, const uInt8 *format, int32 formatLength,
              const uInt8 *delimiter, int32 delimiterLength)
      : array_(array), dim_(ArrayViewDims(array)), dims_(dims), element_(element), format_(format), formatLength_(formatLength),
        delimiter_(delimiter), delimiterLength_(delimiterLength) {}

  // Walks the array, bounding the length (out NULL) or writing to out,
  // which holds room bytes: the length, or -1 when an element's text
  // passes what is left of room or passes what a string can hold.
  int64 Walk(uInt8 *out, int64 room);

 private:
  void Put(const uInt8 *bytes, int32 n) {
    if (length_ < 0) return;
    if (out_ && n) std::memcpy(out_ + length_, bytes, size_t(n));
    length_ += n;
  }
  void PutElement(const uInt8 *element) {
    if (length_ < 0) return;
    const int32 n = out_ ? WriteElementText(element_, element, format_, formatLength_, out_ + length_,
                                            int32(std::min<int64>(room_ - length_, 0x7FFFFFFF)))
                         : ElementTextBound(element_, element, format_, formatLength_);
    length_ = n < 0 ? -1 : length_ + n;
  }
  void PutRow(const uInt8 *row);
  void PutHeader(const std::vector<int32> &index);

  const ArrayView *array_;
  const ArrayDimension *dim_;
  int32 dims_;
  const TypeDesc *element_;
  const uInt8 *format_;
  int32 formatLength_;
  const uInt8 *delimiter_;
  int32 delimiterLength_;
  uInt8 *out_ = nullptr;
  int64 room_ = 0;
  int64 length_ = 0;
};

void SheetWriter::PutRow(const uInt8 *row) {
  const ArrayDimension last = dim_[dims_ - 1];
  for (int32 i = 0; i < last.count; ++i) {
    if (i) Put(delimiter_, delimiterLength_);
    PutElement(row + int64(i) * last.stride);
  }
  Put(kLineEnd, 2);
}

void SheetWriter::PutHeader(const std::vector<int32> &index) {
  Put(reinterpret_cast<const uInt8 *>("["), 1);
  for (int32 d = 0; d < dims_; ++d) {
    char number[12];
    const int32 n = IntToDecStr(d < dims_ - 2 ? index[size_t(d)] : 0, number);
    if (d) Put(reinterpret_cast<const uInt8 *>(", "), 2);
    Put(reinterpret_cast<const uInt8 *>(number), n);
  }
  Put(reinterpret_cast<const uInt8 *>("]"), 1);
  Put(kLineEnd, 2);
}

int64 SheetWriter::Walk(uInt8 *out, int64 room) {
  out_ = out;
  room_ = room;
  length_ = 0;
  if (dims_ == 1) {
    PutRow(array_->data);
    return length_;
  }
  const ArrayDimension rows = dim_[dims_ - 2];
  std::vector<int32> index(size_t(dims_), 0);
  for (;;) {
    const uInt8 *page = array_->data;
    for (int32 d = 0; d < dims_ - 2; ++d) page += int64(index[size_t(d)]) * dim_[d].stride;
    if (dims_ > 2) PutHeader(index);
    for (int32 r = 0; r < rows.count; ++r) PutRow(page + int64(r) * rows.stride);
    if (dims_ > 2) Put(kLineEnd, 2);
    // The next page, last leading index fastest.
    int32 d = dims_ - 3;
    while (d >= 0 && ++index[size_t(d)] == dim_[d].count) index[size_t(d--)] = 0;
    if (d < 0 || length_ < 0) return length_;
  }
}

}  // namespace

MgErr ArrayToSpreadsheetString(const ArrayView *array, const TypeDesc *arrayType, int32 formatLength,
                               const uInt8 *format, LStrHandle *out, int32 delimiterLength, const uInt8 *delimiter) {
  const int32 dims = TDCount(arrayType);
  const TypeDesc *element = TDPArrayElement(arrayType);
  int64 count = 1;
  for (int32 d = 0; d < dims; ++d) {
    if (ArrayViewDims(array)[d].count < 0) return kErrMemFull;
    count *= ArrayViewDims(array)[d].count;
    if (count > 0x7FFFFFFF) return kErrMemFull;
  }
  static const uInt8 kTab[] = {'\t'};
  if (!delimiter || delimiterLength <= 0) {
    delimiter = kTab;
    delimiterLength = 1;
  }
  const uInt8 *stringFormat = reinterpret_cast<const uInt8 *>("%s"), *numberFormat = reinterpret_cast<const uInt8 *>("%g");
  if (!format || formatLength <= 0) {
    format = TDCode(TDPSkipNames(element)) == 0x30 ? stringFormat : numberFormat;
    formatLength = 2;
  }
  int64 bound = 0;
  SheetWriter writer(array, dims, element, format, formatLength, delimiter, delimiterLength);
  if (dims > 0 && count > 0) bound = writer.Walk(nullptr, 0);
  if (bound < 0 || bound > 0x7FFFFFFF - 4) return kErrMemFull;
  if (DSSetHandleSizeOrNew(reinterpret_cast<UHandle *>(out), int32(bound) + 4)) return kErrMemFull;
  int64 length = 0;
  if (bound > 0 && (length = writer.Walk(LStrBuf(**out), bound)) < 0) DAbort("preflight wrong size");
  (**out)->cnt = int32(length);
  // Cut to what was written; a smaller size is always granted.
  if (length < bound) (void)DSSetHandleSize(reinterpret_cast<UHandle>(*out), int32(length) + 4);
  return kErrNone;
}
