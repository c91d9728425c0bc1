// Fuzzes the reading of arrays from byte-stream files: the input chooses
// the element type, the number of dimensions, the data form (4.x or
// current, arrays of variable size), the position the read starts at and
// the counts, and the rest is the file. Every input must be read or
// refused without a crash, a sanitizer report, a leak or an allocation the
// file does not justify (blocks past 1 MiB are sized from the file first).
// The answer must be one the read gives (0, end of file 4, bad argument 1
// only for counts or an element it refuses, no memory 2); no size may pass
// its count; the handle must hold what its sizes count; and arrays of
// numbers must hold, element by element, the big-endian numbers of the
// file from the position on, zeros where the file ended, with the file
// left just after the last whole element.
//
// Input: element selector byte; a byte with the dimensions (1 + bits 0-1),
// the 4.x form (bit 2), variable-size arrays (bit 3) and the start position
// (bits 4-7); one big-endian i32 count per dimension; the file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exec/files/file_prims_array_read.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/thread.h"
#include "zr/typed_data.h"

namespace {

// The file, made and opened once: each input replaces its bytes through a
// descriptor of its own, so that the cost of an input is the read's.
struct Scratch {
  int fd = -1;
  File file = nullptr;
};

const Scratch *Started() {
  static const Scratch *scratch = []() -> const Scratch * {
    static Scratch made;
    if (MemInit() != kErrNone) return nullptr;
    ThInit();
    if (FMgrInit() != kErrNone || ScratchFolder().empty()) return nullptr;
    const std::string name = ScratchFolder() + "/in.bin";
    made.fd = open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    Path path = nullptr;
    if (made.fd < 0 ||
        FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), &path) != kErrNone)
      return nullptr;
    const MgErr err = FMOpen(&made.file, path, kAccessRead, kDenyNone);
    FDestroyPath(&path);
    return err == kErrNone ? &made : nullptr;
  }();
  return scratch;
}

bool Replace(int fd, const uint8_t *bytes, size_t size) {
  return ftruncate(fd, 0) == 0 && pwrite(fd, bytes, size, 0) == ssize_t(size);
}

// Element descriptors in memory: {u16 size, code, flags, body}.
struct Element {
  std::vector<uInt8> td;
  int32 flatSize;  // bytes of one big-endian number in the file, 0 for other kinds
};

const std::vector<Element> &Elements() {
  static const std::vector<Element> elements = {
      {{4, 0, TypeCode::I8, 0}, 1},
      {{4, 0, TypeCode::I16, 0}, 2},
      {{4, 0, TypeCode::I32, 0}, 4},
      {{4, 0, TypeCode::I64, 0}, 8},
      {{4, 0, TypeCode::U16, 0}, 2},
      {{4, 0, TypeCode::SGL, 0}, 4},
      {{4, 0, TypeCode::DBL, 0}, 8},
      {{4, 0, TypeCode::EXT, 0}, 0},
      {{4, 0, TypeCode::CDB, 0}, 0},
      {{4, 0, TypeCode::Boolean, 0}, 0},
      {{8, 0, TypeCode::String, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {{8, 0, TypeCode::Path, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
      // cluster {I16, DBL}
      {{14, 0, TypeCode::Cluster, 0, 2, 0, 4, 0, TypeCode::I16, 0, 4, 0, TypeCode::DBL, 0}, 0},
      // cluster {string, I32}
      {{18, 0, TypeCode::Cluster, 0, 2, 0, 8, 0, TypeCode::String, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, TypeCode::I32, 0},
       0},
      // an array of I32, which the read refuses as an element
      {{14, 0, TypeCode::Array, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, TypeCode::I32, 0}, 0},
  };
  return elements;
}

std::vector<uInt8> ArrayType(const std::vector<uInt8> &element, int32 dims) {
  const int32 size = 6 + 4 * dims + int32(element.size());
  std::vector<uInt8> td = {uInt8(size), uInt8(size >> 8), TypeCode::Array, 0, uInt8(dims), 0};
  for (int32 d = 0; d < dims; ++d) td.insert(td.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  td.insert(td.end(), element.begin(), element.end());
  return td;
}

// The numbers of the file, read plainly: element k is the k-th run of
// flatSize bytes from the start, most significant byte first.
void CheckNumbers(UHandle array, int32 dims, const Element &element, const uint8_t *file, int64 start, int64 end,
                  int64 wanted, int32 position, MgErr answer) {
  const int32 size = element.flatSize;
  const int64 have = std::min(wanted, (end - start) / size);
  int64 count = 1;
  for (int32 d = 0; d < dims; ++d) count *= reinterpret_cast<int32 *>(*array)[d];
  if (count < have) CheckFailed("fewer elements than the file holds", std::to_string(count));
  if ((answer == kErrNone) != (have == wanted)) CheckFailed("end of file answered wrongly", std::to_string(answer));
  const uInt8 *data = *array + 4 * dims;
  for (int64 k = 0; k < count; ++k)
    for (int32 b = 0; b < size; ++b) {
      const uInt8 want = k < have ? file[start + k * size + (size - 1 - b)] : 0;
      if (data[k * size + b] != want) CheckFailed("an element is not the file's number", std::to_string(k));
    }
  if (position != start + have * size) CheckFailed("the file is not left after the last element", std::to_string(position));
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  const Scratch *scratch = Started();
  if (!scratch) CheckFailed("the file manager or the scratch file did not start", "");
  if (size < 2 || size > 1 << 16) return;
  const Element &element = Elements()[bytes[0] % Elements().size()];
  const int32 dims = 1 + (bytes[1] & 3);
  const int32 flags = (bytes[1] & 4 ? kFlatOld450 : 0) | (bytes[1] & 8 ? kFlatArraysVariable : 0);
  if (size < 2 + 4 * size_t(dims)) return;
  std::vector<int32> counts(static_cast<size_t>(dims));
  for (int32 d = 0; d < dims; ++d) {
    const uint8_t *c = bytes + 2 + 4 * d;
    counts[size_t(d)] = int32(uInt32(c[0]) << 24 | uInt32(c[1]) << 16 | uInt32(c[2]) << 8 | c[3]);
  }
  const uint8_t *file = bytes + 2 + 4 * dims;
  const int64 fileSize = int64(size) - 2 - 4 * dims;
  const int64 start = std::min<int64>(bytes[1] >> 4, fileSize);

  bool validCounts = TDCode(element.td.data()) != TypeCode::Array;
  // The elements asked for, held below 2^40 (more than any file holds).
  constexpr int64 kMany = int64(1) << 40;
  int64 wanted = 1;
  for (int32 c : counts) {
    if (dims > 1 ? c < 1 : c < -1) validCounts = false;
    wanted = c <= 0 ? 0 : wanted > kMany / c ? kMany : wanted * c;
  }
  if (dims == 1 && counts[0] == -1) wanted = kMany;
  // Counts of fixed-size elements whose block is at most 1 MiB are read
  // without first asking how much the file holds, as the read allows: such
  // inputs only measure the allocator (which, under the emulator, runs out
  // of room for blocks of about 1 MiB made again and again), so they are
  // left out. Larger counts are sized from the file and stay in.
  const int64 block = wanted * DataSize(element.td.data());
  if (!TDHasHandles(element.td.data(), 0) && block > (1 << 16) && block <= (2 << 20)) return;
  if (!Replace(scratch->fd, file, size_t(fileSize))) return;
  File f = scratch->file;
  const std::vector<uInt8> type = ArrayType(element.td, dims);
  UHandle array = nullptr;
  MgErr answer = FMSeek(f, int32(start), kSeekFromStart);
  if (answer == kErrNone) answer = ReadArrayFromFile(f, type.data(), counts.data(), flags, &array);
  int32 position = -1;
  (void)FMTell(f, &position);

  if (answer != kErrNone && answer != kErrEOF && answer != kErrMemFull && !(answer == kErrArg && !validCounts))
    CheckFailed("an answer the read does not give", std::to_string(answer));
  if ((answer == kErrNone || answer == kErrEOF) && array) {
    const int32 *sizes = reinterpret_cast<const int32 *>(*array);
    int64 count = 1;
    for (int32 d = 0; d < dims; ++d) {
      if (sizes[d] < 0 || (counts[size_t(d)] >= 0 && sizes[d] > counts[size_t(d)]))
        CheckFailed("a size passes its count", std::to_string(sizes[d]));
      count *= sizes[d];
    }
    if (4 * dims + count * DataSize(TDPArrayElement(type.data())) > DSGetHandleSize(array))
      CheckFailed("the handle is smaller than its sizes say", std::to_string(count));
    if (element.flatSize) CheckNumbers(array, dims, element, file, start, fileSize, wanted, position, answer);
  }
  DeflateData(type.data(), &array, &array + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
