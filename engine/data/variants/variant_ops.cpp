// The operation table at the start of every variant, as the data-sharing
// client calls it: object first, stdcall, a 32-bit status. The slot order
// and argument lists are a binary interface with that library.
#include <cstring>

#include "data/variants/variant_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/variant.h"

namespace {

// Supplies the constant table that a variant's operations pointer refers to, where a function's
// position is its slot number. A call through a slot lands in a function here or in one of the
// value operations, which works on the variant's type and data and answers a status or, for the
// array and type queries, the number asked for. The table's address also serves as an identity:
// the copy slots compare it to tell an object of this kind from a foreign one. AddRef and Release
// share the reference count, and the Release that takes it from 1 to 0 destroys the object.
typedef int32 Status;

// Slots whose meaning is not defined answer fixed results; each keeps its
// place and argument count, since the callee removes the arguments.
template <Status kResult>
Status ZR_STDCALL Fixed0(ZrVariant *) {
  return kResult;
}
template <Status kResult>
Status ZR_STDCALL Fixed1(ZrVariant *, int32) {
  return kResult;
}
template <Status kResult>
Status ZR_STDCALL Fixed2(ZrVariant *, int32, int32) {
  return kResult;
}
// With stdcall on 32-bit x86 the argument count fixes how many bytes the callee pops: 16 here (the
// object and three words), 24 for Fixed5 and 32 for Fixed7. A wrong count would leave the caller's
// stack shifted.
Status ZR_STDCALL Fixed3(ZrVariant *, int32, int32, int32) { return 1; }
Status ZR_STDCALL Fixed5(ZrVariant *, int32, int32, int32, int32, int32) { return 1; }
Status ZR_STDCALL Fixed7(ZrVariant *, int32, int32, int32, int32, int32, int32, int32) { return 1; }

// A 64-bit value is two stack words.
Status ZR_STDCALL Set64(ZrVariant *, int64) { return kQJWrongType; }
// The output is left untouched, so the caller must look at the status before using it.
Status ZR_STDCALL Get64(ZrVariant *, int64 *) { return kQJWrongType; }

// The output is zeroed although the call fails, so a caller that ignores the status reads 0; a
// null output is allowed.
Status ZR_STDCALL ClearValueAndFail(ZrVariant *, int32, int32 *out) {
  if (out) *out = 0;
  return kQJFail;
}
Status ZR_STDCALL ClearAndFail(ZrVariant *, int32 *out) {
  if (out) *out = 0;
  return kQJFail;
}

Status ZR_STDCALL QueryInterface(ZrVariant *, const void *, void **) { return kQJFail; }

Status ZR_STDCALL AddRef(ZrVariant *v) {
  ++v->refCount;
  return 0;
}

// The test sees the count before the decrement: 2 becomes 1 and the object lives, 1 becomes 0 and
// it is destroyed. The answer is 0 in both cases, not the remaining count, so the caller must drop
// its pointer after giving up its own reference.
Status ZR_STDCALL Release(ZrVariant *v) {
  if (v->refCount-- == 1) ZrVariantDestroy(v, 1);
  return 0;
}

// Only the nesting depth is kept; the argument is ignored and no state is saved to go back to.
Status ZR_STDCALL BeginTransaction(ZrVariant *v, int32) {
  ++v->transactions;
  return 0;
}

Status ZR_STDCALL EndTransaction(ZrVariant *v) {
  if (--v->transactions < 0) {
    DWarn("Too many calls to QJZrVariantImp::EndTransaction()");
    // One End too many takes the count from 0 to -1. Putting it back to 0 lets the next Begin
    // count 1 again instead of staying one behind.
    v->transactions = 0;
  }
  return 0;
}

// The answer is a status, so 0 means yes. The second argument plays no part, which is why one
// function can fill slots 23 to 26.
Status ZR_STDCALL IsStringType(ZrVariant *v, int32) {
  const uInt8 code = TDCode(v->GetTD());
  return code == TypeCode::String || code == TypeCode::SubString ? 0 : kQJWrongType;
}

// Copying between two objects of this table is done here; only a foreign
// object gets the work handed to its opposite slot. A foreign object that
// hands it back while a hand-off is under way gets a failure instead of
// an endless exchange.
thread_local bool tHandingOff = false;

// Slots 27 and 28 take the same arguments, so one type serves for calling either.
typedef Status(ZR_STDCALL *CopyOp)(ZrVariant *, ZrVariant *);

Status HandOff(ZrVariant *other, ZrVariant *self, int32 slot) {
  if (tHandingOff) return kQJFail;
  tHandingOff = true;
  // The roles are swapped: the foreign object becomes the callee and this variant its argument.
  // The flag stays set during the call, so any further hand-off on this thread fails until it
  // returns.
  const Status status = reinterpret_cast<CopyOp>(other->operations[slot])(other, self);
  tHandingOff = false;
  return status;
}

// Copies self into other. For a foreign object this becomes its slot 28, copy from, with self as
// the source.
Status ZR_STDCALL CopyToOther(ZrVariant *self, ZrVariant *other) {
  if (other == self) return 0;
  if (other->operations == ZrVariantOperations()) return other->CopyFrom(self);
  return HandOff(other, self, 28);
}

// The mirror case: a foreign source is asked through its slot 27, copy to, to write itself into
// self.
Status ZR_STDCALL CopyFromOther(ZrVariant *self, ZrVariant *other) {
  if (other == self) return 0;
  if (other->operations == ZrVariantOperations()) return self->CopyFrom(other);
  return HandOff(other, self, 27);
}

// Answers the type code itself rather than a status; 0 means the client has no code for the type.
Status ZR_STDCALL GetFlexType(ZrVariant *v) { return VariantFlexType(TDCode(v->GetTD())); }

// The i16 dimension count of an array type, and its handle.
bool ArrayOf(const ZrVariant *v, int32 *dims, UHandle *handle) {
  const TypeDesc *td = v->GetTD();
  // Subarrays are turned down here, so for them GetNumDims still gives the dimension count while
  // GetNumElements gives 0 and GetDimSize -1.
  if (TDCode(td) != TypeCode::Array) return false;
  *dims = TDGetU16(td, 4);
  *handle = v->data ? *reinterpret_cast<UHandle *>(v->data) : nullptr;
  return true;
}

Status ZR_STDCALL GetNumDims(ZrVariant *v) {
  const uInt8 code = TDCode(v->GetTD());
  return code == TypeCode::Array || code == TypeCode::SubArray ? TDGetU16(v->GetTD(), 4) : 0;
}

// 0 stands both for a value that is not an array and for an array whose handle is still null.
Status ZR_STDCALL GetNumElements(ZrVariant *v) {
  int32 dims;
  UHandle handle;
  if (!ArrayOf(v, &dims, &handle) || !handle) return 0;
  return ArrayNumElts(dims, reinterpret_cast<const int32 *>(*handle));
}

// Dimensions count from 0. A value that is not an array or a dimension out of range gives -1,
// while a null handle is an empty array with size 0. The sizes are 4-byte integers at the start of
// the array block, so dimension 2 is read at byte 8.
Status ZR_STDCALL GetDimSize(ZrVariant *v, int32 dim) {
  int32 dims;
  UHandle handle;
  if (!ArrayOf(v, &dims, &handle) || dim < 0 || dim >= dims) return -1;
  if (!handle) return 0;
  int32 size;
  std::memcpy(&size, *handle + 4 * dim, 4);
  return size;
}

// Bypasses the reference count; bit 0 of flags decides whether the memory is freed too.
Status ZR_STDCALL Destructor(ZrVariant *v, int32 flags) {
  ZrVariantDestroy(v, flags);
  return 0;
}

// The cast drops the signature, so the compiler can't notice an entry whose arguments don't fit
// its slot.
template <typename Function>
ZrVariantOp Op(Function *f) {
  return reinterpret_cast<ZrVariantOp>(f);
}

// An entry's position is its slot number. Inserting or removing one shifts all those after it for
// the client, and also breaks the 27 and 28 written into the copy functions.
const ZrVariantOp kOperations[kZrVariantOpCount] = {
    Op(QueryInterface),          // 0
    Op(AddRef),                  // 1
    Op(Release),                 // 2
    Op(BeginTransaction),        // 3
    Op(EndTransaction),          // 4
    Op(VariantSetBool),          // 5
    Op(VariantGetBool),          // 6
    Op(VariantSetI32),           // 7
    Op(VariantGetI32),           // 8
    Op(VariantSetU32),           // 9
    Op(VariantGetU32),           // 10
    Op(Set64),                   // 11
    Op(Get64),                   // 12
    Op(Set64),                   // 13
    Op(Get64),                   // 14
    Op(VariantSetDBL),           // 15
    Op(VariantGetDBL),           // 16
    Op(VariantSetCSG),           // 17
    Op(VariantGetCSG),           // 18
    Op(VariantSetCDB),           // 19
    Op(VariantGetCDB),           // 20
    Op(VariantSetString),        // 21
    Op(VariantGetString),        // 22
    Op(IsStringType),            // 23
    Op(IsStringType),            // 24
    Op(IsStringType),            // 25
    Op(IsStringType),            // 26
    Op(CopyToOther),             // 27
    Op(CopyFromOther),           // 28
    Op(VariantSetFlexData),      // 29
    Op(VariantGetFlexData),      // 30
    Op(Fixed1<1>),               // 31
    Op(Fixed1<1>),               // 32
    Op(Fixed1<1>),               // 33
    Op(GetFlexType),             // 34
    Op(Fixed1<1>),               // 35
    Op(Fixed7),                  // 36
    Op(Fixed5),                  // 37
    Op(Fixed3),                  // 38
    Op(GetNumDims),              // 39
    Op(GetNumElements),          // 40
    Op(GetDimSize),              // 41
    Op(Fixed2<1>),               // 42
    Op(Fixed1<1>),               // 43
    Op(Fixed2<kQJFail>),         // 44
    Op(Fixed1<1>),               // 45
    Op(Fixed1<0>),               // 46
    Op(Fixed0<0>),               // 47
    Op(ClearValueAndFail),       // 48
    Op(ClearValueAndFail),       // 49
    Op(ClearAndFail),            // 50
    Op(VariantGetPath),          // 51
    Op(Fixed2<kQJNotImplemented>),  // 52
    Op(Fixed2<kQJNotImplemented>),  // 53
    Op(Fixed2<kQJNotImplemented>),  // 54
    Op(Fixed2<kQJNotImplemented>),  // 55
    Op(Destructor),              // 56
};

}  // namespace

const ZrVariantOp *ZrVariantOperations() { return kOperations; }
