// Spreadsheet text to arrays. Rows end at CR, LF or CR LF and fields are
// separated by the delimiter; a 1-D array reads the whole text as one row.
// The column count is the most fields of any row. Arrays of three or more
// dimensions read pages: a header line "[i1, i2, ...]" whose leading
// indices place the page, its rows, and an empty line. The array is made
// new at its final size, every field scanned into its element (missing
// fields keep the default), and only then does it replace the old array.
#include <cstring>
#include <vector>

#include "exec/patterns/patterns_internal.h"

#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

struct Span {
  const uInt8 *bytes;
  int32 length;
};

std::vector<Span> Lines(const uInt8 *text, int32 length) {
  std::vector<Span> lines;
  for (int32 at = 0; at < length;) {
    int32 stop = at;
    while (stop < length && text[stop] != '\r' && text[stop] != '\n') ++stop;
    lines.push_back({text + at, stop - at});
    at = stop + (stop + 1 < length && text[stop] == '\r' && text[stop + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::vector<Span> Fields(Span line, const uInt8 *delimiter, int32 delimiterLength) {
  std::vector<Span> fields;
  int32 start = 0;
  for (int32 at = 0; at + delimiterLength <= line.length;) {
    if (std::memcmp(line.bytes + at, delimiter, size_t(delimiterLength)) == 0) {
      fields.push_back({line.bytes + start, at - start});
      at += delimiterLength;
      start = at;
    } else {
      ++at;
    }
  }
  fields.push_back({line.bytes + start, line.length - start});
  return fields;
}

bool IsHeader(Span line) {
  int32 i = 0;
  while (i < line.length && (line.bytes[i] == ' ' || line.bytes[i] == '\t')) ++i;
  return i < line.length && line.bytes[i] == '[';
}

// The decimal indices of a page header, at most count of them.
std::vector<int32> HeaderIndices(Span line, int32 count) {
  std::vector<int32> indices;
  int32 i = 0;
  while (i < line.length && line.bytes[i] != '[') ++i;
  for (++i; i < line.length && int32(indices.size()) < count;) {
    while (i < line.length && (line.bytes[i] == ' ' || line.bytes[i] == ',')) ++i;
    int32 value = 0;
    bool digits = false;
    for (; i < line.length && line.bytes[i] >= '0' && line.bytes[i] <= '9'; ++i, digits = true)
      value = value < 100000000 ? value * 10 + (line.bytes[i] - '0') : value;
    if (!digits) break;
    indices.push_back(value);
  }
  return indices;
}

struct Page {
  std::vector<int32> index;  // leading indices, empty when it had no header
  std::vector<Span> rows;
};

std::vector<Page> Pages(const std::vector<Span> &lines, int32 leading) {
  std::vector<Page> pages;
  bool open = false;
  for (const Span &line : lines) {
    if (line.length == 0) {
      open = false;
      continue;
    }
    if (!open) {
      pages.push_back({});
      open = true;
      if (IsHeader(line)) {
        pages.back().index = HeaderIndices(line, leading);
        continue;
      }
    }
    pages.back().rows.push_back(line);
  }
  return pages;
}

}  // namespace

MgErr SpreadsheetStringToArray(int32 textLength, const uInt8 *text, int32 formatLength, const uInt8 *format,
                               const TypeDesc *arrayType, UHandle *array, int32 delimiterLength,
                               const uInt8 *delimiter) {
  uInt8 *const arrayEnd = reinterpret_cast<uInt8 *>(array + 1);
  if (!text || textLength <= 0) {
    DeflateData(arrayType, array, arrayEnd);
    *array = nullptr;
    return kErrNone;
  }
  static const uInt8 kTab[] = {'\t'};
  if (!delimiter || delimiterLength <= 0) {
    delimiter = kTab;
    delimiterLength = 1;
  }
  const int32 dims = TDCount(arrayType);
  const TypeDesc *element = TDPArrayElement(arrayType);
  if (!format || formatLength <= 0) {
    format = reinterpret_cast<const uInt8 *>(TDCode(TDPSkipNames(element)) == 0x30 ? "%s" : "%g");
    formatLength = 2;
  }
  if (dims < 1) return kErrNone;
  const int32 leading = dims > 2 ? dims - 2 : 0;
  std::vector<Page> pages;
  if (dims == 1) {
    pages.push_back({{}, {Span{text, textLength}}});
  } else if (dims == 2) {
    pages.push_back({{}, Lines(text, textLength)});
  } else {
    pages = Pages(Lines(text, textLength), leading);
  }

  // Sizes: rows per page from the first page, columns from every row.
  std::vector<int64> size(size_t(dims), 0);
  std::vector<std::vector<std::vector<Span>>> fields(pages.size());
  int64 columns = 0, rowsPerPage = pages.empty() ? 0 : int64(pages[0].rows.size());
  for (size_t p = 0; p < pages.size(); ++p)
    for (const Span &row : pages[p].rows) {
      fields[p].push_back(Fields(row, delimiter, delimiterLength));
      if (int64(fields[p].back().size()) > columns) columns = int64(fields[p].back().size());
    }
  size[size_t(dims - 1)] = columns;
  if (dims >= 2) size[size_t(dims - 2)] = rowsPerPage;
  for (int32 d = 0; d < leading; ++d) size[size_t(d)] = d == 0 ? int64(pages.size()) : 1;
  for (const Page &page : pages)
    for (size_t d = 0; d < page.index.size(); ++d)
      if (int64(page.index[d]) + 1 > size[d]) size[d] = int64(page.index[d]) + 1;

  const int32 elementSize = DataSize(element);
  int64 count = 1;
  for (int64 s : size) {
    count *= s;
    if (count > 0x7FFFFFFF) return kErrMemFull;
  }
  if (elementSize < 0 || count * elementSize > kMaxArrayBytes) return kErrMemFull;
  UHandle made = DSNewHClr(size_t(4 * int64(dims) + count * elementSize));
  if (!made) return kErrMemFull;
  for (int32 d = 0; d < dims; ++d) reinterpret_cast<int32 *>(*made)[d] = int32(size[size_t(d)]);
  MgErr err = kErrNone;
  uInt8 *data = *made + 4 * dims;
  for (int64 i = 0; i < count && !err; ++i) err = InflateDefData(element, data + i * elementSize);

  // Each page at its header's place, or at its own number.
  const int64 pageElements = dims >= 2 ? rowsPerPage * columns : columns;
  for (size_t p = 0; p < pages.size() && !err; ++p) {
    int64 place = 0;
    for (int32 d = 0; d < leading; ++d) {
      const int64 at = d < int32(pages[p].index.size()) ? pages[p].index[size_t(d)] : (d == 0 ? int64(p) : 0);
      place = place * size[size_t(d)] + at;
    }
    for (size_t r = 0; r < fields[p].size() && int64(r) < (dims >= 2 ? rowsPerPage : 1) && !err; ++r)
      for (size_t c = 0; c < fields[p][r].size() && !err; ++c) {
        const int64 at = place * pageElements + int64(r) * columns + int64(c);
        err = ScanElementText(element, data + at * elementSize, format, formatLength, fields[p][r][c].bytes,
                              fields[p][r][c].length);
      }
  }
  if (err) {
    DeflateData(arrayType, &made, &made + 1);
    return err;
  }
  DeflateData(arrayType, array, arrayEnd);
  *array = made;
  return kErrNone;
}
