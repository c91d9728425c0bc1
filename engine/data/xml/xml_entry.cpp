// The doors to the XML form: sizing a value's text, writing it into a
// string handle, and reading a text back into a value with clean-up after
// a failure.
#include <cstring>

#include "data/xml/xml_data.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/typed_data.h"

namespace {
// Caller flag that reaches the reader as its flag 1.
constexpr int32 kCallerFlagOldLayout = 0x400000;
}  // namespace

int32 XMLFlatSize(const TypeDesc *td, const void *data, int32) {
  XMLDataWriter counter(nullptr, 0);
  counter.WriteData(td, data);
  return counter.Error() ? -1 : counter.Count();
}

// The flags select nothing: the XML form has one layout.
MgErr XMLFlattenData(LStrHandle *text, const TypeDesc *td, const void *data, int32) {
  if (!text) return kErrArg;
  XMLDataWriter counter(nullptr, 0);
  counter.WriteData(td, data);
  if (MgErr err = counter.Error()) return err;
  const int32 size = counter.Count();
  UHandle h = reinterpret_cast<UHandle>(*text);
  if (MgErr err = DSSetHandleSizeOrNew(&h, size + 4)) return err;
  *text = reinterpret_cast<LStrHandle>(h);
  uInt8 *area = LStrBuf(**text);
  if (!data) {
    std::memset(area, 0, size_t(size));
    (**text)->cnt = 0;
    return kErrNone;
  }
  XMLDataWriter writer(area, size);
  const int32 written = writer.WriteData(td, data);
  (**text)->cnt = written;
  // A part that could not be written (a path whose text could not be
  // made) leaves the text short: its error, not the size mismatch, says
  // why.
  if (MgErr err = writer.Error()) return err;
  if (written == size) return kErrNone;
  if (written < size)
    DWarn("XML Sizing function doesn't match written amount");
  else
    DPrintf("XML Sizing function doesn't match written amount");
  return kErrArg;
}

MgErr XMLUnflattenData(LStrHandle text, void *data, const TypeDesc *td, int32 length, int32 flags) {
  const uInt8 *bytes = text && *text ? LStrBuf(*text) : nullptr;
  const int32 held = text && *text ? (*text)->cnt : 0;
  if (length < 0 || length > held) length = held;
  MgErr err;
  try {
    XMLDataReader reader(bytes, length, kFlattenVersion, (flags & kCallerFlagOldLayout) ? 1 : 0);
    err = reader.ReadData(td, data);
  } catch (...) {
    ZRExcept caught;
    err = ZRExcept::FromCurrent(&caught)->Error();
  }
  if (err && data) {
    uInt8 *value = static_cast<uInt8 *>(data);
    DeflateData(td, value, value + DataSize(td));
    (void)InflateDefData(td, value);  // the read's error is the one reported
  }
  return err;
}
