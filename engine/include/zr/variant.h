// The variant object: a value that carries its own type. Typed data of
// code 0x53 holds a pointer to one; null is the empty variant, and the
// pointer owns the object.
//
// A variant holds a private copy of its type descriptor, the value in that
// type, and a list of named attributes whose values are variants again.
// The attribute list is typed data of the attribute-list type (a 1-D array
// of {String name, variant value}); its entries are sorted by name as byte
// strings (unsigned bytes, a prefix before the longer name, case counts),
// names are unique, and the list is never empty: the last removal frees it.
#pragma once

#include "zr/strings.h"
#include "zr/type_desc.h"

// Every variant begins with a pointer to the one constant table of
// operations that outside clients call (object first, stdcall, 32-bit
// status). The engine itself calls only the destructor slot.
typedef void (*ZrVariantOp)(void);
constexpr int32 kZrVariantOpCount = 57;
constexpr int32 kZrVariantOpDestructor = 56;

struct ZrVariant {
  const ZrVariantOp *operations;  // the operation table
  UPtr type;            // DS pointer block: a copy of the descriptor; null when empty
  UPtr data;            // DS pointer block of DataSize(type) bytes; null when empty or size 0
  UHandle attributes;   // the attribute list, or null
  int32 refCount;       // starts at 1; only AddRef and Release of the table use it
  int32 transactions;   // starts at 0; only Begin/EndTransaction use it

  // A variant is sane unless it has data but no type, or an attribute
  // handle whose block is gone. Every method below answers 1 for an
  // insane variant.
  bool IsSane() const;

  // Replaces type and value: a copy of source (null: the type's default)
  // in type td. keepAttributes 0 removes the attributes first. The void
  // type empties the value. Substring and subarray types are stored as
  // string and array types, and every size constraint is dropped. On a
  // failure the previous value is gone and the error is returned.
  [[nodiscard]] MgErr SetContents(const void *source, const TypeDesc *td, int32 keepAttributes);
  // The value in type requested, into destination (null: check only). 91
  // when no conversion bridges the two types; a variant holding a variant
  // is looked into.
  [[nodiscard]] MgErr GetContents(void *destination, const TypeDesc *requested) const;
  // The type copy, or the built-in void descriptor when empty.
  const TypeDesc *GetTD() const;
  // Drops type, value and attributes.
  MgErr SetEmpty();
  // Deep copy of source's value and attributes (null: empty); a failure
  // leaves this variant empty.
  [[nodiscard]] MgErr CopyFrom(const ZrVariant *source);
  // No type and no attributes.
  bool IsEmpty() const;
  // Orders variants: typed before empty, then by type and value, then by
  // attribute list.
  int32 Compare(const ZrVariant *other) const;
  // Estimate of the bytes held: the object, the type, and the flat sizes
  // of value and attribute list.
  int32 MemSize() const;

  // Attributes, named by name[0..length). replaced (when given) is set to
  // whether the name existed, also on failure. A variant-typed value (td
  // of code 0x53, data a ZrVariant *const *) is stored as a copy of that
  // variant itself.
  [[nodiscard]] MgErr SetAttribute(const uInt8 *name, int32 length, const TypeDesc *td, const void *data,
                                   bool *replaced);
  // Reads the value in type td into destination (null: a type check only;
  // for a variant type destination is a ZrVariant ** slot holding a
  // variant). 90 when absent.
  [[nodiscard]] MgErr GetAttribute(const uInt8 *name, int32 length, const TypeDesc *td, void *destination) const;
  bool HasAttribute(const uInt8 *name, int32 length) const;
  // 1 for an empty name, 90 when absent.
  [[nodiscard]] MgErr DeleteAttribute(const uInt8 *name, int32 length);
  [[nodiscard]] MgErr RemoveAllAttributes();
  // Index of the entry, or -(insertion point) - 1; -1 without a list.
  int32 GetAttributeIndex(const uInt8 *name, int32 length) const;
  int32 AttributeCount() const;
  // Copies of every name into a 1-D string array and of every value into
  // a 1-D variant array (either pointer may be null), in list order.
  [[nodiscard]] MgErr GetAttributeNamesAndValues(UHandle *names, UHandle *values) const;
};
static_assert(sizeof(ZrVariant) == 24);

// One entry of the attribute list, in memory.
struct ZrVariantAttr {
  LStrHandle name;
  ZrVariant *value;
};
static_assert(sizeof(ZrVariantAttr) == 8);

// The operation table shared by every variant.
const ZrVariantOp *ZrVariantOperations();

// A new empty variant, or null without memory.
[[nodiscard]] ZrVariant *ZrVariantNew();
// Constructor of a variant placed by the caller: empty, counts 1 and 0.
void ZrVariantInit(ZrVariant *v);
// The destructor (slot 56 of the table): releases attributes, the value's
// handles, the data and type blocks; with flags bit 0 also frees the
// object, which must come from ZrVariantNew.
void ZrVariantDestroy(ZrVariant *v, int32 flags);
// The descriptor of the attribute list: a 1-D array of {String, variant}.
const TypeDesc *ZrVariantAttributeListTD();
// A slot holding an empty variant is cleared (the object destroyed).
void ZrVariantNormalizeSlot(ZrVariant **slot);

// The variant in *slot (created when null) takes a copy of the value and
// its type; its attributes stay. A failure leaves it without a value.
[[nodiscard]] MgErr ZrVariantSetValue(ZrVariant **slot, const TypeDesc *td, const void *data);

// Operations of compiled code (routine table) and of the rest of the
// engine. A slot is a ZrVariant * variable; a type base is a variable
// holding the address of the caller's type table, the type being at that
// address plus offset.
ZR_EXPORT int32 ZrVariantIsDefault(const ZrVariant *v);
ZR_EXPORT int32 ZrVariantMemSize(const ZrVariant *v);
ZR_EXPORT int32 ZrVariantCompare(const ZrVariant *a, const ZrVariant *b);
// Null source: the slot's variant is destroyed and the slot cleared. 1 for
// a null slot pointer, 2 without memory.
ZR_EXPORT [[nodiscard]] MgErr ZrVariantCopy(const ZrVariant *source, ZrVariant **slot);
ZR_EXPORT MgErr ZrVariantDispose(ZrVariant **slot);
ZR_EXPORT [[nodiscard]] MgErr DataToZrVariant(const void *data, const TypeDesc *const *tdBase, int32 offset,
                                              ZrVariant **slot);
ZR_EXPORT [[nodiscard]] MgErr ZrVariantToData(const ZrVariant *v, void *destination, const TypeDesc *const *tdBase,
                                              int32 offset);
ZR_EXPORT [[nodiscard]] MgErr ZrVariantSetAttr(ZrVariant **slot, LStrHandle name, const void *value,
                                               const TypeDesc *const *tdBase, int32 offset, uInt8 *replaced);
ZR_EXPORT [[nodiscard]] MgErr ZrVariantGetAttr(ZrVariant **slot, LStrHandle name, void *destination,
                                               const TypeDesc *const *tdBase, int32 offset, uInt8 *found);
ZR_EXPORT [[nodiscard]] MgErr ZrVariantDeleteAttr(ZrVariant **slot, LStrHandle name, uInt8 *found);
ZR_EXPORT [[nodiscard]] MgErr ZrVariantGetAttrList(const ZrVariant *v, UHandle *names, UHandle *values);
ZR_EXPORT [[nodiscard]] MgErr ZrVariantInitSlot(ZrVariant **slot);
ZR_EXPORT MgErr ZrVariantRelease(ZrVariant *v);
ZR_EXPORT [[nodiscard]] MgErr ZrVariantArrayBuild(const ZrVariant *first, int32 n, UHandle *array);
ZR_EXPORT [[nodiscard]] MgErr ObjRefToZrVariant(uInt32 objRef, const void *data, ZrVariant **slot);

// Puts the variant routines into their slots of the routine table.
void FillVariantRoutineSlots(void **table);

// The byte buffer of the data-sharing client: an object whose first word
// points to its own table of stdcall operations.
#define ZR_STDCALL __attribute__((stdcall))
struct FlexBuffer;
struct FlexBufferOps {
  int32(ZR_STDCALL *QueryInterface)(FlexBuffer *self, const void *id, void **out);
  int32(ZR_STDCALL *AddRef)(FlexBuffer *self);
  int32(ZR_STDCALL *Release)(FlexBuffer *self);
  uInt8 *(ZR_STDCALL *ReadPointer)(FlexBuffer *self);
  int32(ZR_STDCALL *Length)(FlexBuffer *self);
  uInt8 *(ZR_STDCALL *WritePointer)(FlexBuffer *self);
  int32(ZR_STDCALL *SetLength)(FlexBuffer *self, int32 length, int32 flag);
  void(ZR_STDCALL *Destroy)(FlexBuffer *self, int32 flags);
};
struct FlexBuffer {
  const FlexBufferOps *operations;
};

// Statuses of the operation table beyond MgErr values.
constexpr int32 kQJWrongType = 8383;
constexpr int32 kQJFail = int32(0x80004005u);
constexpr int32 kQJNotImplemented = int32(0x80004001u);
