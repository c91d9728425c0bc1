// The value operations of the variant table: numbers and Booleans convert
// into and out of the variant's own numeric type; a variant holding a
// variant passes them to the inner one.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "data/variants/variant_internal.h"
#include "zr/data_copy.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/typed_data.h"
#include "zr/variant_flat.h"

namespace {

// Reads and writes the value that a variant holds, choosing the way by its type code. A fitting
// number, Boolean or string is converted or copied in place in the data block, so the variant
// keeps its type; numbers, Booleans and paths asked of a variant that holds a variant go to the
// inner one through SetInner or GetInner, and there a set does replace the type. A value that fits
// neither way answers kQJWrongType. Strings and flex data travel through the client's FlexBuffer,
// whose length is set before its write pointer is fetched.
uInt8 Code(const ZrVariant *v) { return TDCode(v->GetTD()); }

// The range check comes first and the class check then drops codes within it that are not numbers.
// Data must exist too, because ConvertNum reads or writes it directly.
bool HoldsNumber(const ZrVariant *v) {
  const uInt8 code = Code(v);
  return code >= TypeCode::I8 && code <= TypeCode::CXTUnit && NumTypeClass(code) != kNumClassNone && v->data;
}

// True means that the data block holds a slot for an inner variant; the slot itself may still be
// null, which SetInner and GetInner handle.
bool HoldsVariant(const ZrVariant *v) { return Code(v) == TypeCode::ZrVariant && v->data; }

// The inner variant takes the value in the built-in type of that number;
// left empty, it is destroyed.
int32 SetInner(ZrVariant *v, int32 builtin, const void *value) {
  ZrVariant **slot = reinterpret_cast<ZrVariant **>(v->data);
  if (!*slot) {
    *slot = ZrVariantNew();
    if (!*slot) return kErrMemFull;
  }
  const MgErr err = (*slot)->SetContents(value, BuiltinTD(builtin), 0);
  // If the set failed on a variant made just above, this destroys it again and the slot goes back
  // to null.
  ZrVariantNormalizeSlot(slot);
  return err;
}

// The inner variant read into the built-in type; a failure leaves the
// type's default in the output.
int32 GetInner(const ZrVariant *v, int32 builtin, void *out) {
  // Stands in for a null inner slot, so that reading it gives the same result as reading an empty
  // variant. It owns nothing and needs no destroy.
  ZrVariant empty;
  ZrVariantInit(&empty);
  const ZrVariant *inner = *reinterpret_cast<ZrVariant *const *>(v->data);
  const TypeDesc *td = BuiltinTD(builtin);
  const MgErr err = (inner ? inner : &empty)->GetContents(out, td);
  if (err) (void)ResetToDefaultData(td, out);  // the read's error is the one reported
  return err;
}

// The one code serves as the source type for ConvertNum and as the built-in type number for
// SetInner. An I32 set on a variant holding a DBL is stored as a DBL; set on a variant holding a
// variant, it makes the inner one an I32.
int32 SetNumber(ZrVariant *v, int32 code, const void *value) {
  if (HoldsNumber(v)) {
    ConvertNum(code, value, Code(v), v->data);
    return 0;
  }
  return HoldsVariant(v) ? SetInner(v, code, value) : kQJWrongType;
}

// On kQJWrongType the output is not written; a failed inner read leaves the type's default there.
int32 GetNumber(const ZrVariant *v, int32 code, void *out) {
  if (HoldsNumber(v)) {
    ConvertNum(Code(v), v->data, code, out);
    return 0;
  }
  return HoldsVariant(v) ? GetInner(v, code, out) : kQJWrongType;
}

// The string handle of a variant of string type; substrings hold text the
// variant does not own and are not written through here.
LStrHandle *StringSlot(ZrVariant *v) {
  // Gives the address of the handle inside the data block, so that VariantSetString can put in a
  // new handle or null.
  return Code(v) == TypeCode::String && v->data ? reinterpret_cast<LStrHandle *>(v->data) : nullptr;
}

}  // namespace

// Numbers are not converted to or from Booleans: a variant holding an I32 answers kQJWrongType.
int32 ZR_STDCALL VariantSetBool(ZrVariant *v, uInt8 value) {
  if (Code(v) == TypeCode::Boolean && v->data) {
    v->data[0] = value ? 1 : 0;
    return 0;
  }
  return HoldsVariant(v) ? SetInner(v, kBuiltinBoolean, &value) : kQJWrongType;
}

// The output is written whatever the outcome, and is 0 for a wrong type, unlike the plain number
// reads below.
int32 ZR_STDCALL VariantGetBool(ZrVariant *v, uInt8 *out) {
  uInt8 value = 0;
  int32 status = kQJWrongType;
  if (Code(v) == TypeCode::Boolean && v->data) {
    value = v->data[0] ? 1 : 0;
    status = 0;
  } else if (HoldsVariant(v)) {
    status = GetInner(v, kBuiltinBoolean, &value);
  }
  *out = value;
  return status;
}

int32 ZR_STDCALL VariantSetI32(ZrVariant *v, int32 value) { return SetNumber(v, TypeCode::I32, &value); }
int32 ZR_STDCALL VariantGetI32(ZrVariant *v, int32 *out) { return GetNumber(v, TypeCode::I32, out); }
int32 ZR_STDCALL VariantSetU32(ZrVariant *v, uInt32 value) { return SetNumber(v, TypeCode::U32, &value); }
int32 ZR_STDCALL VariantGetU32(ZrVariant *v, uInt32 *out) { return GetNumber(v, TypeCode::U32, out); }
int32 ZR_STDCALL VariantSetDBL(ZrVariant *v, double value) { return SetNumber(v, TypeCode::DBL, &value); }
int32 ZR_STDCALL VariantGetDBL(ZrVariant *v, double *out) { return GetNumber(v, TypeCode::DBL, out); }

int32 ZR_STDCALL VariantSetCSG(ZrVariant *v, float real, float imaginary) {
  // A complex number is handed on as two adjacent parts, real first.
  const float value[2] = {real, imaginary};
  return SetNumber(v, TypeCode::CSG, value);
}

int32 ZR_STDCALL VariantGetCSG(ZrVariant *v, float *real, float *imaginary) {
  float value[2] = {0, 0};
  const int32 status = GetNumber(v, TypeCode::CSG, value);
  // Clears whatever a failed read left, so both outputs are 0 with any error status.
  if (status) value[0] = value[1] = 0;
  *real = value[0];
  *imaginary = value[1];
  return status;
}

int32 ZR_STDCALL VariantSetCDB(ZrVariant *v, double real, double imaginary) {
  const double value[2] = {real, imaginary};
  return SetNumber(v, TypeCode::CDB, value);
}

int32 ZR_STDCALL VariantGetCDB(ZrVariant *v, double *real, double *imaginary) {
  double value[2] = {0, 0};
  const int32 status = GetNumber(v, TypeCode::CDB, value);
  if (status) value[0] = value[1] = 0;
  *real = value[0];
  *imaginary = value[1];
  return status;
}

int32 ZR_STDCALL VariantSetString(ZrVariant *v, FlexBuffer *buffer) {
  LStrHandle *slot = StringSlot(v);
  if (!slot) return kQJWrongType;
  const int32 n = buffer->operations->Length(buffer);
  // An empty text is stored as a null handle, which VariantGetString reads back as length 0.
  if (n <= 0) {
    if (*slot) {
      if (const MgErr err = DSDisposeHandle(reinterpret_cast<UHandle>(*slot))) return err;
      *slot = nullptr;
    }
    return 0;
  }
  // Fetched before the slot is touched, so a buffer without bytes leaves the old string as it was.
  const uInt8 *bytes = buffer->operations->ReadPointer(buffer);
  if (!bytes) return kQJFail;
  if (!*slot) {
    *slot = reinterpret_cast<LStrHandle>(DSNewHClr(4 + size_t(n)));
    if (!*slot) return kErrMemFull;
  } else if ((**slot)->cnt != n) {
    // The block is the 4-byte count plus the text, so five characters need 9 bytes. The count is
    // changed only after the resize has worked, and a text of equal length reuses the block.
    if (const MgErr err = DSSetHSzClr(reinterpret_cast<UHandle>(*slot), 4 + n)) return err;
  }
  (**slot)->cnt = n;
  std::memcpy(LStrBuf(**slot), bytes, size_t(n));
  return 0;
}

int32 ZR_STDCALL VariantGetString(ZrVariant *v, FlexBuffer *buffer) {
  LStrHandle *slot = StringSlot(v);
  if (!slot) return kQJWrongType;
  if (!*slot) {
    buffer->operations->SetLength(buffer, 0, 1);
    return 0;
  }
  const int32 n = (**slot)->cnt;
  // The buffer must have its new length before the write pointer is asked for, and a refused
  // length ends the copy.
  const int32 status = buffer->operations->SetLength(buffer, n, 1);
  if (status == 0 && n > 0) {
    uInt8 *out = buffer->operations->WritePointer(buffer);
    if (!out) return kQJFail;
    std::memcpy(out, LStrBuf(**slot), size_t(n));
  }
  return status;
}

int32 ZR_STDCALL VariantGetPath(ZrVariant *v, Path *out) {
  if (Code(v) == TypeCode::Path && v->data) {
    *out = *reinterpret_cast<Path *>(v->data);
    return FPathToPath(out);
  }
  if (HoldsVariant(v)) {
    *out = nullptr;
    // The output was set to null first, so the read and the reset after a failure don't meet
    // leftover bytes in place of a path.
    return GetInner(v, kBuiltinPath, out);
  }
  return kQJWrongType;
}

// Numbers with and without a unit share a code, as do strings and substrings, so a code can't be
// turned back into one stored type.
int32 VariantFlexType(uInt8 code) {
  switch (code) {
    case TypeCode::I8: return 0x0100;
    case TypeCode::I16: return 0x0200;
    case TypeCode::I32: return 0x0300;
    case TypeCode::U8: return 0x0101;
    case TypeCode::U16: return 0x0201;
    case TypeCode::U32: return 0x0301;
    case TypeCode::SGL: case TypeCode::SGLUnit: return 0x0302;
    case TypeCode::DBL: case TypeCode::DBLUnit: return 0x0402;
    case TypeCode::EXT: case TypeCode::EXTUnit: return 0x0500;
    case TypeCode::CSG: case TypeCode::CSGUnit: return 0x0403;
    case TypeCode::CDB: case TypeCode::CDBUnit: return 0x0501;
    case TypeCode::CXT: case TypeCode::CXTUnit: return 0x0600;
    case TypeCode::boolU16Code: case TypeCode::Boolean: return 0x0102;
    case TypeCode::String: case TypeCode::SubString: return 0x0900;
    case TypeCode::Path: return 0x0905;
    case TypeCode::Array: case TypeCode::SubArray: return 0x0800;
    case TypeCode::Cluster: return 0x0801;
    case TypeCode::ZrVariant: return 0x0902;
    default: return 0;
  }
}

// Flex data through the client's buffer: the buffer's bytes describe the
// value that v then holds (as a variant in v), or receive the description
// of v's value.
int32 ZR_STDCALL VariantSetFlexData(ZrVariant *v, FlexBuffer *buffer) {
  // A statement of its own, because C++ leaves open in which order the arguments of a call are
  // evaluated.
  const int32 length = buffer->operations->Length(buffer);
  return SetFlexData(v, buffer->operations->ReadPointer(buffer), length);
}

int32 ZR_STDCALL VariantGetFlexData(ZrVariant *v, FlexBuffer *buffer) {
  LStrHandle flex = nullptr;
  // The handle made here belongs to this function. Later failures go into status instead of
  // returning, so that the single dispose at the end is reached.
  int32 status = GetFlexData(v, &flex);
  if (!status) {
    const int32 n = LStrLen(*flex);
    status = buffer->operations->SetLength(buffer, n, 1);
    uInt8 *out = status ? nullptr : buffer->operations->WritePointer(buffer);
    if (!status && !out) status = kQJFail;
    if (out) std::memcpy(out, LStrBuf(*flex), size_t(n));
  }
  if (flex) DSDisposeHandle(reinterpret_cast<UHandle>(flex));
  return status;
}
