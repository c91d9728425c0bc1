// The flat path "PTH0" on a byte sink or source, with its three numbers
// (body length, kind, count) in the order of the stream's Endianizer. Both
// directions go through the memory form: the writer lays out the
// big-endian bytes with FFlattenPath and re-orders the numbers, the reader
// re-orders them back and lets FUnFlattenPathBytes check the whole path.
#include <cstring>
#include <vector>

#include "files/paths/path_internal.h"
#include "zr/bin_data.h"

using zr_path::kFlatHeader;

namespace {
// Re-orders the numbers of a flat path from one table's order to another's.
void Reorder(uInt8 *flat, uInt32 body, const Endianizer *from, const Endianizer *to) {
  const uInt32 length = from->Get32(flat + 4);
  to->Out32(&length, flat + 4);
  if (body < uInt32(zr_path::kHeaderSize)) return;
  for (int32 at : {8, 10}) {
    const uInt16 word = from->Get16(flat + at);
    to->Out16(&word, flat + at);
  }
}
}  // namespace

int32 FFlattenPathToStream(Path path, OutputBuf *sink, const Endianizer *table, MgErr *error) {
  *error = kErrNone;
  const int32 size = FFlattenPath(path, nullptr);
  if (!sink) return size;
  UPtr room = sink->Reserve(uInt32(size), error);
  if (*error) return 0;
  if (room) {
    FFlattenPath(path, room);
    if (table != &kBigEndianizer) Reorder(room, uInt32(size - kFlatHeader), &kBigEndianizer, table);
  }
  return size;
}

MgErr FUnFlattenPathFromStream(InputBuf *source, const Endianizer *table, Path *path) {
  MgErr err = kErrNone;
  const uInt8 *header = source->GetBytes(kFlatHeader, &err, nullptr);
  if (err || !header) return err ? err : kErrBadData;
  if (memcmp(header, "PTH0", 4) != 0) return kErrBadData;
  const uInt32 body = table->Get32(header + 4);
  // A NULL path still carries four bytes for its body.
  const uInt32 taken = body < uInt32(zr_path::kHeaderSize) ? uInt32(zr_path::kHeaderSize) : body;
  if (taken > zr_path::kMaxFlatBody) return kErrBadData;
  // The source may reuse its bytes on the next take: keep the header
  // first. Nothing the size of the body is allocated before the source
  // shows that it holds that many bytes.
  uInt8 headerCopy[kFlatHeader];
  memcpy(headerCopy, header, kFlatHeader);
  return zr_path::Guarded([&]() -> MgErr {
    const uInt8 *rest = source->GetBytes(taken, &err, nullptr);
    if (err || !rest) return err ? err : kErrBadData;
    std::vector<uInt8> flat(kFlatHeader + taken);
    memcpy(flat.data(), headerCopy, kFlatHeader);
    memcpy(flat.data() + kFlatHeader, rest, taken);
    if (table != &kBigEndianizer) Reorder(flat.data(), body, table, &kBigEndianizer);
    int32 used = 0;
    return FUnFlattenPathBytes(flat.data(), int32(flat.size()), path, &used);
  });
}
