// Fuzzes the datalog reader: the input is written as a file and opened;
// the open check judges it, and a file it accepts has every record read,
// one by one and all at once, and is converted when it asks to be. Every
// input must be refused or read without a crash, a sanitizer report, a
// leak or an allocation beyond what the file justifies; the answers stay
// among those of damaged files (71, 6 and 4), and an array read of records
// that are arrays answers 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exec/files/datalog_internal.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/thread.h"
#include "zr/typed_data.h"

namespace {

bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    return FMgrInit() == kErrNone && !ScratchFolder().empty();
  }();
  return started;
}

void CheckAnswer(const char *what, MgErr err) {
  if (err != kErrNone && err != kErrEOF && err != kErrIO && err != kErrNotDatalog && err != kErrMemFull)
    CheckFailed(what, std::to_string(err));
}

// A caller reading records one at a time holds one value of the record
// type. The harness makes it only where there is a record to read and the
// file justifies a value of that size, by the rule the array reader
// applies to the values it makes: a stored type may describe a datum far
// larger than a file without records.
bool JustifiesOneValue(File file, const TypeDesc *recordType, int32 readerFlags, int32 count) {
  datalog::Layout layout;
  return count > 0 && datalog::LoadLayout(file, recordType, readerFlags, &layout) == kErrNone &&
         datalog::RecordsWithRoom(layout, recordType) > 0;
}

// Every record, one at a time, then all of them into one array.
void ReadEveryRecord(File file, const TypeDesc *recordType, int32 readerFlags) {
  int32 count = 0;
  CheckAnswer("end of file", DatalogEOF(file, &count));
  const int32 size = DataSize(recordType);
  if (JustifiesOneValue(file, recordType, readerFlags, count)) {
    UPtr value = DSNewPClr(size_t(size));
    if (!value) return;
    for (int32 k = 0; k < count; ++k) {
      int32 current = 0;
      const MgErr err = DatalogRead(file, &current, recordType, 0, k, readerFlags, value);
      DeflateData(recordType, value, value + size);
      CheckAnswer("read", err);
      if (err) break;
    }
    DSDisposePtr(value);
  }
  // The records as an array of the record type.
  const int32 n = TDSize(recordType);
  std::vector<uInt8> arrayType(size_t(10 + n));
  const uInt16 head[3] = {uInt16(10 + n), TypeCode::Array, 1};
  std::memcpy(arrayType.data(), head, 6);
  const int32 variable = -1;
  std::memcpy(arrayType.data() + 6, &variable, 4);
  std::memcpy(arrayType.data() + 10, recordType, size_t(n));
  UHandle array = nullptr;
  int32 current = 0;
  const int32 all = -1;
  const MgErr err = DatalogReadRecords(file, &current, recordType, 0, 0, 1, &all, readerFlags, &array);
  if (TDCode(TDPSkipNames(recordType)) == TypeCode::Array) {
    // No array holds arrays, so records of an array type cannot become the
    // elements of one: the read answers 1 before it makes anything (6 when
    // the layout or the index it walks first is damaged).
    if ((err != kErrArg && err != kErrIO) || array) CheckFailed("array read of array records", std::to_string(err));
  } else {
    CheckAnswer("array read", err);
  }
  DeflateData(arrayType.data(), &array, &array + 1);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the file manager or a scratch folder did not start", "");
  if (size > 1 << 20) return;
  const std::string name = ScratchFolder() + "/in.log";
  FILE *out = std::fopen(name.c_str(), "wb");
  if (!out) return;
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) return;
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), &path) != kErrNone) return;
  File file = nullptr;
  if (FMOpen(&file, path, kAccessReadWrite, kDenyNone) == kErrNone) {
    uInt32 version = 0;
    Bool32 convert = 0;
    const MgErr checked = DatalogOpenCheck(file, nullptr, &version, &convert);
    CheckAnswer("open check", checked);
    if (checked == kErrNone) {
      datalog::StoredType stored;
      uInt8 probe[datalog::kProbeSize];
      if (datalog::ReadAt(file, 0, datalog::kProbeSize, probe) == kErrNone &&
          datalog::LoadStoredType(file, version, int32(probe[16]) << 8 | probe[17], &stored) == kErrNone) {
        bool measure = false;
        (void)datalog::WrittenVersion(stored.RecordType(), &measure);
        ReadEveryRecord(file, stored.RecordType(), datalog::ReaderFlags(version, measure));
      }
      int32 current = 0;
      if (convert) {
        const MgErr err = DatalogConvert(path, &file, &current, kAccessReadWrite, kDenyNone);
        if (err != kErrDatalogTooNew) CheckAnswer("convert", err);
      }
    }
    if (file) (void)FMClose(file);  // read and converted files alike
  }
  FDestroyPath(&path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
