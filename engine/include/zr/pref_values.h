// Typed preference values: the settings of an execution target that travel
// between the host engine and the target in one flat buffer.
//
// Each value is named by a preference key number and has one of three
// types (a one-byte type code, as in a type descriptor): 3 a 32-bit integer,
// 0x31 a string list (an AZ handle {i32 count, Pascal strings back to
// back}), 0x32 a path. A value list binds each key to two variables: the
// first value (carried normally) and the second (carried only when asked
// for). In an integer or string-list variable -1 means "the target does
// not have this setting".
//
// Flat forms, all integers big-endian:
//   string list  {i32 n = bytes of the strings; i32 count; n bytes}
//   flat value   {i32 size of what follows; the value} (size 0: no value);
//                the value is the flat string list, or the value flattened
//                with its type descriptor (a path in its flat path form)
//   buffer       {i32 count; count times {i32 key; first flat value;
//                second flat value, or only an i32 0 without seconds}}
// Only the entries whose first variable is not -1 are written, in list
// order.
#pragma once

#include "zr/type_desc.h"
#include "zr/types.h"

enum : uInt8 { kPrefTypeInt = 3, kPrefTypeStringList = 0x31, kPrefTypePath = 0x32 };
constexpr int32 kTargetPrefCount = 26;

// One entry of a value list; a list ends with an entry whose key is 0.
struct PrefValueDesc {
  int32 key;
  void *first;
  void *second;
};

// The values of an execution target, one 32-bit variable a key, in the
// order of the key table (an integer, a string-list handle or a path).
struct TargetPrefs {
  uintptr_t value[kTargetPrefCount];
};
static_assert(sizeof(uintptr_t) == 4, "a preference variable is a 32-bit word");

// The standard descriptor of a preference type: codes 1 to 30 the numeric
// descriptor of the code without bit 0x10, 0x31 the handle type, 0x32 the
// path type; any other code warns and gives null.
const TypeDesc *TypeToTDP(uInt8 type);
// The type of a key (0 and a warning for a key not in the table).
uInt8 IndexToType(int32 key);
// The key at a position of the table (0 past its end).
int32 TargetPrefKey(int32 position);
// A key's entry of a list (null and a warning when it has none).
const PrefValueDesc *IndexToDesc(int32 key, const PrefValueDesc *list);

// The string-list flat form: its size (n + 8; 0 and a warning for a null
// variable or handle), writing it (the address behind it; null and a
// warning for a null buffer or handle), and reading it into the variable,
// whose handle is resized (or made, for null or -1). Reading checks every
// size against the `left` bytes the buffer holds and that the count's
// strings fit: it answers the bytes consumed, or 0 (the variable
// untouched) when the form does not fit.
int32 FlatCPStrHandleSize(const UHandle *variable);
UPtr FlattenCPStrHandle(UPtr buffer, UHandle list);
int32 UnFlattenCPStrHandle(const uInt8 *buffer, int32 left, UHandle *variable);

// One flat value of the variable (address behind it; null and a warning
// for a null buffer or variable).
UPtr WritePrefValue(UPtr buffer, const TypeDesc *td, const void *variable);
// The exact size of the flat buffer and its writing (address behind it).
int32 GetPrefValuesFlatSize(const PrefValueDesc *list, Bool32 withSecond);
UPtr FlattenPrefValues(UPtr buffer, const PrefValueDesc *list, Bool32 withSecond);
// Reads a buffer of `length` bytes (it comes from the network) into the
// list's variables: the bytes consumed. Every size is checked against the
// bytes left; an unknown key is skipped by its two sizes; reading stops at
// the first entry that does not fit (a variable already read keeps its new
// value). No variable outside the list is written.
int32 InterpPrefValues(const uInt8 *buffer, int32 length, const PrefValueDesc *list);
// Path variables of the list become the empty path (their handle reused),
// every other variable -1. String-list handles are not disposed.
void InitPrefValuesOf(const PrefValueDesc *list);

// The engine's own list: the target preferences record that the
// preferences dialog shows in target mode (first values) and the target
// defaults record (second values).
TargetPrefs *TheTargetPrefs(void);
TargetPrefs *TheTargetPrefDefaults(void);
const PrefValueDesc *EnginePrefValueList(void);
// The engine list's bound forms: first values only.
int32 GetEnginePrefValuesFlatSize(void);
UPtr FlattenEnginePrefValues(UPtr buffer);
int32 InterpEnginePrefValues(const uInt8 *buffer, int32 length);
void InitPrefValues(void);
