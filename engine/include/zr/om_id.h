// Object ids: the refnum kind and payload inside a refnum descriptor
// (code 0x70). The u16 at offset 4 of the descriptor is the kind; the
// payload that follows depends on it:
//
//   kinds 1, 17, 18, 25      a descriptor of the type the refnum carries
//   kind 23                  a block {u16 size (itself included), u16
//                            count n, n descriptors}
//   kind 8                   {u16 object type, descriptor}: a VI-server
//                            object type and the descriptor it carries
//                            (void when none; a FunctionType for type 2)
//   kinds 6, 7, 10, 11, 14,  a Pascal string padded to even (kind 7: the
//   15, 24, 27               automation class; kind 24: the .NET class)
//   kinds 20, 21, 26, 28, 29 generic classes: the class name padded to
//                            even, then, unless the descriptor's flag 0x01
//                            is set, a second padded Pascal string
//   other kinds              nothing
#pragma once

#include "zr/type_desc.h"

enum : uInt16 {
  kRefKindCarried = 1,
  kRefKindAuto = 7,
  kRefKindObject = 8,
  kRefKindNamed14 = 14,
  kRefKindCom = 15,
  kRefKindCarried17 = 17,
  kRefKindCarried18 = 18,
  kRefKindGeneric20 = 20,
  kRefKindGeneric21 = 21,
  kRefKindElementList = 23,
  kRefKindDotNet = 24,
  kRefKindCarried25 = 25,
  kRefKindGeneric26 = 26,
  kRefKindGeneric28 = 28,
  kRefKindGeneric29 = 29,
};

// VI-server object type of a VI reference, which carries a FunctionType.
constexpr uInt16 kObjTypeVI = 2;

// What follows the kind word of an object id.
enum class OMIdForm {
  kNone,
  kCarried,     // one descriptor
  kElementList, // {u16 size, u16 count, descriptors}
  kObject,      // {u16 object type, descriptor}
  kOneString,   // one padded Pascal string
  kGeneric,     // one or two padded Pascal strings
};
OMIdForm OMIdFormOfKind(uInt16 kind);
bool OMIdIsGenericKind(uInt16 kind);

// The object id of a refnum descriptor (names skipped; the kind word
// starts the id).
const uInt8 *RefnumTDOMId(const TypeDesc *td);
inline uInt16 OMIdKind(const uInt8 *id) { return TDGetU16(id, 0); }
// Byte size of the object id (kind word plus payload). classOnly is the
// descriptor's flag 0x01, which drops the second string of generic kinds.
int32 OMIdSize(const uInt8 *id, bool classOnly);
// The length byte of the class name of a string-carrying id; 0 otherwise.
int32 OMIdClassLen(const uInt8 *id);
// The first Pascal string of a generic-class id; NULL for other kinds.
ConstPStr OMIdGenClassName(const uInt8 *id);

// Comparing object ids: 0 when compatible, else CompareTD result bits
// (0x40 classes differ, 0x4000 different kinds of id). OMIdEqual is
// mode 0; CompareTD uses mode 3 in coercion mode and mode 1 otherwise.
int32 OMIdCmp(const uInt8 *a, const uInt8 *b, int32 mode);
inline int32 OMIdEqual(const uInt8 *a, const uInt8 *b) { return OMIdCmp(a, b, 0); }
// Whether the id names a class the class registry flags as generic, and
// whether a's class derives from b's.
bool OMIdIsGenericClass(const uInt8 *id);
bool OMIdDerivesFrom(const uInt8 *a, const uInt8 *b);
