// Fuzzes the reading of spreadsheet text into arrays: the input chooses
// the element type and the number of dimensions, a format and a delimiter,
// and the rest is the text. The text is read into a fresh array and again
// into that array (which the second read must replace without a leak).
// Checks: the handle holds the elements its sizes count; one- and
// two-dimensional arrays have the shape a plain count of the text's lines
// and fields gives; and numbers read with the default format and
// delimiter, written as text and read again, write the same text again.
//
// Input: element selector byte, dimensions byte (1 + value mod 4), the
// format up to a NUL, the delimiter up to a NUL, then the text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/patterns.h"
#include "zr/strings.h"
#include "zr/typed_data.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

// The array descriptor in memory: {u16 size, code, flags, u16 dims, i32 -1
// per dimension, element}.
std::vector<uInt8> ArrayType(uInt8 code, int32 dims) {
  std::vector<uInt8> element = {4, 0, code, 0};
  if (code == TypeCode::String || code == TypeCode::Path) element = {8, 0, code, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const int32 size = 6 + 4 * dims + int32(element.size());
  std::vector<uInt8> td = {uInt8(size), uInt8(size >> 8), TypeCode::Array, 0, uInt8(dims), 0};
  for (int32 d = 0; d < dims; ++d) td.insert(td.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  td.insert(td.end(), element.begin(), element.end());
  return td;
}

constexpr uInt8 kElements[] = {TypeCode::I8,  TypeCode::I16, TypeCode::I32, TypeCode::I64,     TypeCode::U8,
                               TypeCode::U16, TypeCode::U32, TypeCode::U64, TypeCode::SGL,     TypeCode::DBL,
                               TypeCode::EXT, TypeCode::CSG, TypeCode::CDB, TypeCode::Boolean, TypeCode::String,
                               TypeCode::Path};

bool IsRealOrInteger(uInt8 code) { return code >= TypeCode::I8 && code <= TypeCode::EXT; }

std::vector<int32> Sizes(UHandle array, int32 dims) {
  return std::vector<int32>(reinterpret_cast<int32 *>(*array), reinterpret_cast<int32 *>(*array) + dims);
}

void CheckHolds(UHandle array, const TypeDesc *type, int32 dims) {
  if (!array) return;
  int64 count = 1;
  for (int32 s : Sizes(array, dims)) {
    if (s < 0) CheckFailed("a negative dimension size", std::to_string(s));
    count *= s;
  }
  if (4 * dims + count * DataSize(TDPArrayElement(type)) > DSGetHandleSize(array))
    CheckFailed("the handle is smaller than its sizes say", std::to_string(count));
}

// Fields of one line, split at each delimiter from left to right.
int32 FieldCount(const std::string &line, const std::string &delimiter) {
  int32 fields = 1;
  for (size_t at = line.find(delimiter); at != std::string::npos; at = line.find(delimiter, at + delimiter.size()))
    ++fields;
  return fields;
}

// Lines end at CR, LF or CR LF; a last line without an end counts.
std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void CheckShape(UHandle array, int32 dims, const std::string &text, const std::string &delimiter) {
  if (dims > 2) return;
  std::vector<int32> want;
  if (dims == 1) {
    want = {FieldCount(text, delimiter)};
  } else {
    const std::vector<std::string> lines = LinesOf(text);
    int32 columns = 0;
    for (const std::string &line : lines) columns = std::max(columns, FieldCount(line, delimiter));
    want = {int32(lines.size()), columns};
  }
  if (Sizes(array, dims) != want) CheckFailed("the array's shape is not the text's", text);
}

// Page headers ask for pages at any index; those far out only measure the
// allocator and are left out, as are texts so long that their rows times
// their columns would.
bool SmallPages(const std::string &text) {
  for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
    int32 run = 0;
    for (size_t i = at + 1; i < text.size() && (text[i] == ' ' || text[i] == ',' || IsDigit(uInt8(text[i]))); ++i) {
      run = IsDigit(uInt8(text[i])) ? run + 1 : 0;
      if (run >= 4) return false;
    }
  }
  return true;
}

std::string Written(UHandle array, const TypeDesc *type, int32 dims) {
  std::vector<int32> view(1 + 2 * size_t(dims));
  const int32 elementSize = DataSize(TDPArrayElement(type));
  view[0] = int32(reinterpret_cast<uintptr_t>(*array + 4 * dims));
  int32 stride = elementSize;
  const std::vector<int32> sizes = Sizes(array, dims);
  for (int32 d = dims - 1; d >= 0; --d) {
    view[1 + 2 * size_t(d)] = sizes[size_t(d)];
    view[2 + 2 * size_t(d)] = stride;
    stride *= sizes[size_t(d)];
  }
  LStrHandle out = nullptr;
  if (ArrayToSpreadsheetString(reinterpret_cast<const ArrayView *>(view.data()), type, 0, nullptr, &out, 0,
                               nullptr) != kErrNone)
    CheckFailed("an array read does not write", "");
  std::string text = out ? std::string(reinterpret_cast<const char *>(LStrBuf(*out)), size_t(LStrLen(*out))) : "";
  if (out) DSDisposeHandle(reinterpret_cast<UHandle>(out));
  return text;
}

UHandle Read(const std::string &text, const TypeDesc *type, const std::string &format, const std::string &delimiter,
             UHandle array) {
  const MgErr err = SpreadsheetStringToArray(int32(text.size()), reinterpret_cast<const uInt8 *>(text.data()),
                                             int32(format.size()), reinterpret_cast<const uInt8 *>(format.data()),
                                             type, &array, int32(delimiter.size()),
                                             reinterpret_cast<const uInt8 *>(delimiter.data()));
  if (err != kErrNone) CheckFailed("a small text does not read", std::to_string(err));
  return array;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 2 || size > 1024) return;
  const uInt8 code = kElements[bytes[0] % sizeof kElements];
  const int32 dims = 1 + bytes[1] % 4;
  const std::string rest(reinterpret_cast<const char *>(bytes + 2), size - 2);
  const size_t formatEnd = std::min(rest.find('\0'), rest.size());
  const size_t delimiterEnd = std::min(rest.find('\0', formatEnd + 1), rest.size());
  const std::string format = rest.substr(0, formatEnd);
  const std::string delimiter = formatEnd < rest.size() ? rest.substr(formatEnd + 1, delimiterEnd - formatEnd - 1) : "";
  const std::string text = delimiterEnd < rest.size() ? rest.substr(delimiterEnd + 1) : "";
  if (!SmallPages(text)) return;
  const std::vector<uInt8> type = ArrayType(code, dims);

  // The text in a block of its own size, so that the sanitizer sees any
  // read past it.
  const std::string copy = text;
  UHandle array = Read(copy, type.data(), format, delimiter, nullptr);
  if (!array != text.empty()) CheckFailed("an array for no text, or none for a text", text);
  CheckHolds(array, type.data(), dims);
  if (array) CheckShape(array, dims, text, delimiter.empty() ? "\t" : delimiter);
  array = Read(copy, type.data(), format, delimiter, array);
  CheckHolds(array, type.data(), dims);

  if (array && format.empty() && delimiter.empty() && dims <= 2 && IsRealOrInteger(code)) {
    const std::string once = Written(array, type.data(), dims);
    UHandle again = Read(once, type.data(), "", "", nullptr);
    if (!again || Sizes(again, dims) != Sizes(array, dims)) CheckFailed("written text reads another shape", once);
    if (Written(again, type.data(), dims) != once) CheckFailed("numbers written and read write otherwise", once);
    DeflateData(type.data(), &again, &again + 1);
  }
  DeflateData(type.data(), &array, &array + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
