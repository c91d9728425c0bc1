// The descriptor family's shared pieces: rewriting descriptors in place or
// as copies, and composing the engine's own constant descriptors in code.
#pragma once

#include <initializer_list>
#include <vector>

#include "zr/memory.h"
#include "zr/objheap.h"
#include "zr/type_desc.h"

// Rewriting type descriptors: the Boolean code, copies.

// In place: every Boolean becomes code 0x20 or 0x21 (flag byte kept); 1
// when any Boolean was found.
int32 TDSetBooleanCode(TypeDesc *td, int32 code);
// A copy in a new DS pointer block (DSDisposePtr frees it), or null.
[[nodiscard]] TypeDesc *TDDuplicatePtr(const TypeDesc *td);

// The canonical form, in place: the instance words of named types become
// 0; function types lose their flag byte and keep only bits 0x1100 of
// their terminal flags.
void TDClearTransient(TypeDesc *td);
// Copies a Pascal string and, when its length is even, a zero pad byte;
// the bytes written.
int32 TDPadNameToEven(uInt8 *destination, ConstPStr name);
// A copy without any name (flag 0x40 cleared everywhere); without keep,
// enums and floats with unit become their plain number. A null
// destination only measures; the size.
int32 TDStripForCompare(const TypeDesc *td, TypeDesc *destination, bool keepEnumsAndUnits);
// A copy keeping nested names, without its own name when asked; the size.
// Source and destination may be the same block.
int32 TDCopyStripNames(const TypeDesc *td, TypeDesc *destination, bool stripOwnName);
// The ID's descriptor replaced by a copy named name (none: null or empty).
[[nodiscard]] MgErr TDSetNameInTypeTable(ObjHeap fpHeap, int32 id, ConstPStr name);

// Stored forms of descriptor lists (a list: {i32 length in 16-bit words,
// descriptors back to back}). TDCountStrings counts the String, Path,
// 0x33 and DAQChannel descriptors inside a descriptor; variants have no
// bound word and are not counted.
int32 TDCountStrings(const TypeDesc *td);
// In place, in machine order: every string loses (shrink) or gains (grow,
// as -1) its bound word, enclosing sizes following; the bytes up to
// listEnd move along (grow needs 4 bytes of room per string after
// listEnd). The change of size in bytes.
int32 TDShrinkStrings(TypeDesc *td, uInt8 *listEnd);
int32 TDGrowStrings(TypeDesc *td, uInt8 *listEnd);
// The same for a whole list handle in machine order, which is resized; 74
// for a list whose descriptors do not lie inside one another and the list.
[[nodiscard]] MgErr TDListShrinkStrings(UHandle *list, bool grow);
// Which form the first descriptor of a stored list (in half-swapped order)
// is in: 0 undecided, 1 old, 2 current, 3 either, 4 malformed.
int32 TDStoredFormDetect(const uInt8 *first, int32 lengthWords);

// Automation refnums (kind 7) whose class string starts with a byte above
// 15: whether one is inside (class names of length 49 or 69 excepted; the
// descriptor may be in stored order), and how many.
int32 TDFindAutoRefnum(const TypeDesc *td, bool storedOrder);
int32 TDCountAutoRefnums(const TypeDesc *td);
// Between the native form and the half-swapped form (the stored bytes
// with every 16-bit word's bytes exchanged: 16-bit fields in machine
// order, 32-bit fields as two words, high half first), in place. Direction
// 0 reads a half-swapped descriptor of TDSize bytes (74 when it is not a
// valid descriptor once its words are swapped back); 1 writes one,
// sub-strings and sub-arrays becoming strings and arrays. expected is 1
// when an old layout is expected, which the running engine never converts
// (reported).
[[nodiscard]] MgErr BastardizeMutate(TypeDesc *td, int32 direction, int32 expected);
// The real size of a descriptor whose size word may be saturated.
[[nodiscard]] MgErr TDTotalSize(UHandle tdHandle, int32 *size);
// Converts a stored list (half-swapped order) and the flattened default
// data of its first type between the two forms: to the old form when
// toOld, else to the current one. A list in neither recognisable form is
// copied unchanged. *outList (and *outDefaults) receive new DS handles.
// 0; 1 for a list already in the target form, a malformed list or default
// data without types; 2; or the error of reading the default data.
[[nodiscard]] MgErr TDStoredFormConvert(UHandle list, UHandle *outList, UHandle defaults, UHandle *outDefaults,
                                        bool toOld);

// Composing descriptors in code, for the engine's own constant types. Each
// function returns a complete descriptor in machine order; composite
// forms take complete element descriptors and set every size word.

namespace tdc {

using Bytes = std::vector<uInt8>;

Bytes Scalar(uInt8 code);
// Appends a name (flag 0x40, padded to even).
Bytes Named(Bytes td, const char *name);
Bytes Enum(uInt8 code, std::initializer_list<const char *> items);
Bytes EnumItems(uInt8 code, const std::vector<const char *> &items);
Bytes Unit(uInt8 code, std::initializer_list<std::pair<int16, int16>> terms);
Bytes Str(uInt8 code = TypeCode::String, int32 bound = kBoundVariable);
Bytes Handle(uInt16 kind);
Bytes DAQ(uInt16 kind, int32 bound = kBoundVariable);
Bytes Array(const Bytes &element, int32 dims = 1, int32 bound = kBoundVariable);
Bytes Cluster(std::initializer_list<Bytes> elements);
Bytes ClusterOf(const std::vector<Bytes> &elements);
Bytes Union(std::initializer_list<Bytes> elements);
Bytes Measure(int16 flavour, const Bytes &inner);
Bytes NamedType(const char *file, const Bytes &inner);
Bytes Function(std::initializer_list<Bytes> terminals);
Bytes ExtObject(uInt16 kind);
Bytes Refnum(uInt16 kind);
Bytes RefnumPayload(uInt16 kind, const Bytes &payload, uInt8 flags = 0);
Bytes RefnumCarrying(uInt16 kind, const Bytes &element);
Bytes RefnumString(uInt16 kind, const char *text);
Bytes RefnumGeneric(uInt16 kind, const char *className, const char *second);
Bytes ObjectRefnum(uInt16 objectType, const Bytes &carried = Scalar(TypeCode::Void));

}  // namespace tdc
