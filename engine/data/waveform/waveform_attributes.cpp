// The attribute slots of the waveform interface: named values kept in the
// waveform's attributes variant, which a set creates when the waveform
// has none. Names are C strings; values travel in the built-in String,
// I32, DBL and Boolean types and in 1-D arrays of the element kinds'
// numbers.
#include <algorithm>
#include <array>
#include <cstring>

#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "data/waveform/waveform_internal.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/typed_data.h"

namespace {

// Stores, reads and removes named values on a waveform. Each slot turns its C argument into an
// engine value with a type descriptor, then goes through SetAttribute or GetAttribute, which find
// the attributes variant in the waveform and pass the name on as bytes and a length. Removal goes
// to the variant directly. Strings and arrays travel in temporary handles that the slot disposes
// of itself, and engine errors are returned as HRESULT codes.
int32 NameLength(const char *name) { return int32(std::strlen(name)); }
const uInt8 *NameBytes(const char *name) { return reinterpret_cast<const uInt8 *>(name); }

MgErr SetAttribute(WaveformCom *self, const char *name, const TypeDesc *td, const void *value) {
  WaveformComObject *o = ObjectOf(self);
  const WaveformParts parts = PartsOf(o->kind, o->data);
  // parts.attributes is the address of the field that holds the variant, not the variant itself;
  // it is null for a kind without such a field.
  if (!parts.attributes || !name) return kErrArg;
  ZrVariant *attributes = LoadField<ZrVariant *>(parts.attributes);
  if (!attributes) {
    attributes = ZrVariantNew();
    if (!attributes) return kErrMemFull;
    // Stored before the attribute is set, so the waveform holds the new variant even if that next
    // step fails.
    StoreField(parts.attributes, attributes);
  }
  return attributes->SetAttribute(NameBytes(name), NameLength(name), td, value, nullptr);
}

MgErr GetAttribute(WaveformCom *self, const char *name, const TypeDesc *td, void *value) {
  WaveformComObject *o = ObjectOf(self);
  const WaveformParts parts = PartsOf(o->kind, o->data);
  if (!parts.attributes || !name) return kErrArg;
  const ZrVariant *attributes = LoadField<const ZrVariant *>(parts.attributes);
  // A read does not create the variant: a waveform without one reports an error, and value stays
  // as it was.
  if (!attributes) return kErrArg;
  return attributes->GetAttribute(NameBytes(name), NameLength(name), td, value);
}

// A 1-D array of the numbers of an analog element kind.
struct NumericArrayTD {
  alignas(2) std::array<uInt8, 14> bytes{0x0E, 0x00, TypeCode::Array, 0x00, 0x01, 0x00, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00};
  // Only byte 12, the element's type code, differs from one kind to another.
  explicit NumericArrayTD(int32 code) { bytes[12] = uInt8(code); }
  // Points into this object, which must therefore outlive each use of the descriptor; the array
  // slots keep it in a local until they return.
  const TypeDesc *td() const { return bytes.data(); }
};

}  // namespace

int32 RemoveAttributeSlot(WaveformCom *self, const char *name) {
  WaveformComObject *o = ObjectOf(self);
  const WaveformParts parts = PartsOf(o->kind, o->data);
  if (!parts.attributes || !name) return kHrFailed;
  ZrVariant *attributes = LoadField<ZrVariant *>(parts.attributes);
  // With no variant there is nothing to remove, and that is reported as a failure.
  if (!attributes) return kHrFailed;
  return HResultOfMgErr(attributes->DeleteAttribute(NameBytes(name), NameLength(name)));
}

int32 SetStringAttributeSlot(WaveformCom *self, const char *name, const char *value) {
  LStrHandle text = nullptr;
  MgErr err = LStrHandleCatCStr(&text, value, 0);
  if (!err) err = SetAttribute(self, name, BuiltinTD(kBuiltinString), &text);
  // Reached on success and failure alike, so the temporary string is not leaked when the name or
  // the waveform is refused.
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return HResultOfMgErr(err);
}

int32 GetStringAttributeSlot(WaveformCom *self, const char *name, char *buffer, int32 size) {
  if (!buffer || size <= 0) return kHrFailed;
  LStrHandle text = nullptr;
  const MgErr err = GetAttribute(self, name, BuiltinTD(kBuiltinString), &text);
  // One byte is kept for the terminator: a size of 8 takes at most 7 characters. A longer value is
  // cut without an error.
  const int32 n = err || !text ? 0 : std::min(LStrLen(*text), size - 1);
  if (n > 0) std::memcpy(buffer, LStrBuf(*text), size_t(n));
  // Written after an error too, so the caller gets an empty string and not old buffer contents.
  buffer[n] = 0;
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return HResultOfMgErr(err);
}

int32 SetI32AttributeSlot(WaveformCom *self, const char *name, int32 value) {
  return HResultOfMgErr(SetAttribute(self, name, BuiltinTD(TypeCode::I32), &value));
}

int32 GetI32AttributeSlot(WaveformCom *self, const char *name, int32 *value) {
  if (!value) return kHrFailed;
  return HResultOfMgErr(GetAttribute(self, name, BuiltinTD(TypeCode::I32), value));
}

int32 SetDBLAttributeSlot(WaveformCom *self, const char *name, double value) {
  return HResultOfMgErr(SetAttribute(self, name, BuiltinTD(TypeCode::DBL), &value));
}

int32 GetDBLAttributeSlot(WaveformCom *self, const char *name, double *value) {
  if (!value) return kHrFailed;
  return HResultOfMgErr(GetAttribute(self, name, BuiltinTD(TypeCode::DBL), value));
}

int32 SetBooleanAttributeSlot(WaveformCom *self, const char *name, int32 value) {
  // The engine's Boolean is one byte, so the value is first reduced to 0 or 1; storing 256 as a
  // bare byte would give 0.
  const uInt8 b = value ? 1 : 0;
  return HResultOfMgErr(SetAttribute(self, name, BuiltinTD(kBuiltinBoolean), &b));
}

int32 GetBooleanAttributeSlot(WaveformCom *self, const char *name, int32 *value) {
  if (!value) return kHrFailed;
  uInt8 b = 0;
  const MgErr err = GetAttribute(self, name, BuiltinTD(kBuiltinBoolean), &b);
  // The value goes through a local byte, because the caller's int32 is wider than what the read
  // fills in. *value is unchanged on failure.
  if (!err) *value = b ? 1 : 0;
  return HResultOfMgErr(err);
}

int32 SetNumericArrayAttributeSlot(WaveformCom *self, const char *name, int32 kind, const void *buffer,
                                   int32 count) {
  const int32 code = TypeCodeOfKind(kind);
  // A type code of 0 marks a kind that has no numeric element type. An empty array is allowed and
  // may come with a null buffer.
  if (!code || count < 0 || (count > 0 && !buffer)) return kHrFailed;
  const NumericArrayTD arrayTd(code);
  UHandle values = nullptr;
  // The handle gets its length and space first, then the numbers are copied in behind the 4-byte
  // count: 3 DBL values take 24 bytes.
  MgErr err = VectorSetCount(BuiltinTD(code), &values, count);
  if (!err && values && count > 0)
    std::memcpy(*values + 4, buffer, size_t(count) * size_t(DataSize(BuiltinTD(code))));
  if (!err) err = SetAttribute(self, name, arrayTd.td(), &values);
  DSDisposeHandle(values);
  return HResultOfMgErr(err);
}

// Called with a null buffer, it reports how many elements are held. With a buffer, *count is the
// room on entry and the number copied on return: 10 held and room for 4 gives 4.
int32 GetNumericArrayAttributeSlot(WaveformCom *self, const char *name, int32 kind, void *buffer, int32 *count) {
  const int32 code = TypeCodeOfKind(kind);
  if (!code || !count || (buffer && *count < 0)) return kHrFailed;
  const NumericArrayTD arrayTd(code);
  UHandle values = nullptr;
  const MgErr err = GetAttribute(self, name, arrayTd.td(), &values);
  if (!err) {
    const int32 held = values ? LoadField<int32>(*values) : 0;
    if (buffer) {
      *count = std::min(held, *count);
      // Also guards a null handle, which counts as 0 elements and has nothing to copy from.
      if (*count > 0) std::memcpy(buffer, *values + 4, size_t(*count) * size_t(DataSize(BuiltinTD(code))));
    } else {
      *count = held;
    }
  }
  DSDisposeHandle(values);
  return HResultOfMgErr(err);
}
