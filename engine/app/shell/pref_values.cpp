// Typed preference values of an execution target: the key table, the
// engine's value list over the target preferences and target defaults
// records, and the flat buffer both ways (zr/pref_values.h has the forms).
//
// The receiving side reads a buffer that came from the network: every size
// is checked against the bytes left before it is used, a string list's
// count must be carried by its own bytes, an unknown key is skipped by its
// two sizes, and reading stops at the first entry that does not fit. The
// buffer is never rejected as a whole: what was read before the bad entry
// stays read.
#include "zr/pref_values.h"

#include <cstring>
#include <initializer_list>

#include "data/type_heap/type_heap.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {

struct KeyType {
  int32 key;
  uInt8 type;
};

// The keys and their types, in list order; a zero key ends the table.
constexpr KeyType kKeyTypes[kTargetPrefCount + 1] = {
    {206, kPrefTypeInt},        {207, kPrefTypeInt},        {208, kPrefTypeInt},
    {209, kPrefTypeInt},        {210, kPrefTypeInt},        {211, kPrefTypeInt},
    {212, kPrefTypeInt},        {214, kPrefTypeStringList}, {220, kPrefTypeInt},
    {222, kPrefTypeStringList}, {229, kPrefTypeInt},        {230, kPrefTypePath},
    {231, kPrefTypeInt},        {233, kPrefTypeInt},        {235, kPrefTypeInt},
    {236, kPrefTypePath},       {238, kPrefTypeStringList}, {246, kPrefTypeStringList},
    {254, kPrefTypeStringList}, {260, kPrefTypeStringList}, {261, kPrefTypeStringList},
    {263, kPrefTypePath},       {264, kPrefTypeInt},        {265, kPrefTypePath},
    {266, kPrefTypeInt},        {192, kPrefTypeInt},        {0, 0},
};

constexpr uintptr_t kNoSetting = uintptr_t(-1);
constexpr int32 kCountBytes = 4;
constexpr int32 kListHeader = 8;  // the flat list's n and count

TargetPrefs gTargetPrefs;
TargetPrefs gTargetPrefDefaults;

// The engine's list: built once, over the two records.
const PrefValueDesc *BuildEngineList() {
  static PrefValueDesc list[kTargetPrefCount + 1];
  for (int32 i = 0; i < kTargetPrefCount; ++i)
    list[i] = {kKeyTypes[i].key, &gTargetPrefs.value[i], &gTargetPrefDefaults.value[i]};
  list[kTargetPrefCount] = {0, nullptr, nullptr};
  return list;
}

uintptr_t Word(const void *variable) { return *static_cast<const uintptr_t *>(variable); }

// The bytes of a list's strings: its count's Pascal strings, walked inside
// the handle (a list read here carries one byte of slack behind them).
// -1 when the count's strings do not lie inside the handle.
int32 ListStringBytes(UHandle list) {
  const int32 size = AZGetHandleSize(list);
  if (size < kCountBytes) return -1;
  int32 count = 0;
  std::memcpy(&count, *list, sizeof count);
  const uInt8 *strings = *list + kCountBytes;
  const int32 room = size - kCountBytes;
  int32 at = 0;
  for (int32 i = 0; i < count; ++i) {
    if (at >= room) return -1;
    at += 1 + strings[at];
  }
  return at <= room && count >= 0 ? at : -1;
}

// The flat size of one value (without its size word).
int32 ValueBytes(const TypeDesc *td, const void *variable) {
  if (TDCode(td) == kPrefTypeStringList) return FlatCPStrHandleSize(static_cast<const UHandle *>(variable));
  return FlatSize(td, variable);
}

// Reads one flat value into the variable (null: skipped): the bytes
// consumed, or -1 when it does not fit in left.
int32 ReadPrefValue(const uInt8 *at, int32 left, const TypeDesc *td, void *variable) {
  if (left < kCountBytes) return -1;
  const int32 size = int32(platform::LoadBig32(at));
  if (size < 0 || size > left - kCountBytes) return -1;
  if (size == 0) return kCountBytes;
  if (!variable || !td) return kCountBytes + size;
  if (TDCode(td) == kPrefTypeStringList) {
    const int32 used = UnFlattenCPStrHandle(at + kCountBytes, size, static_cast<UHandle *>(variable));
    return used > 0 ? kCountBytes + used : -1;
  }
  // Read into a value of its own first: a value that does not read leaves
  // the variable as it was.
  uintptr_t value = 0;
  const int32 used = UnflattenDataCore(at, kCountBytes, td, &value, size, 0);
  const bool read = used >= 0 && used <= size;
  auto *word = static_cast<uintptr_t *>(variable);
  if (TDCode(td) == kPrefTypePath) {
    Path kept = read ? reinterpret_cast<Path>(*word) : reinterpret_cast<Path>(value);
    if (kept && uintptr_t(kept) != kNoSetting) (void)FDisposePath(kept);
  }
  if (!read) return -1;
  *word = value;
  return kCountBytes + used;
}

// Whether the two flat values of an entry lie inside left bytes.
bool EntryFits(const uInt8 *at, int32 left) {
  for (int32 value = 0; value < 2; ++value) {
    if (left < kCountBytes) return false;
    const int32 size = int32(platform::LoadBig32(at));
    if (size < 0 || size > left - kCountBytes) return false;
    at += kCountBytes + size;
    left -= kCountBytes + size;
  }
  return true;
}

}  // namespace

const TypeDesc *TypeToTDP(uInt8 type) {
  if (type >= 1 && type <= 30) return BuiltinTD(type & ~0x10);
  if (type == kPrefTypeStringList) return BuiltinTD(17);
  if (type == kPrefTypePath) return BuiltinTD(kBuiltinPath);
  DWarn("Invalid type in TypeToTDP()");
  return nullptr;
}

uInt8 IndexToType(int32 key) {
  for (const KeyType *k = kKeyTypes; k->key; ++k)
    if (k->key == key) return k->type;
  DWarn("IndexToType: Unsupported tokenIndex.");
  return 0;
}

int32 TargetPrefKey(int32 position) {
  return position >= 0 && position < kTargetPrefCount ? kKeyTypes[position].key : 0;
}

const PrefValueDesc *IndexToDesc(int32 key, const PrefValueDesc *list) {
  for (const PrefValueDesc *d = list; d && d->key; ++d)
    if (d->key == key) return d;
  DWarn("IndexToDesc: Unsupported tokenIndex.");
  return nullptr;
}

int32 FlatCPStrHandleSize(const UHandle *variable) {
  const int32 n = variable && *variable && Word(variable) != kNoSetting && **variable ? ListStringBytes(*variable) : -1;
  if (n < 0) {
    DWarn("FlatCPStrHandleSize: invalid CPStrHandle");
    return 0;
  }
  return n + kListHeader;
}

UPtr FlattenCPStrHandle(UPtr buffer, UHandle list) {
  const int32 n = buffer && list && uintptr_t(list) != kNoSetting && *list ? ListStringBytes(list) : -1;
  if (n < 0) {
    DWarn("FlattenCPStrHandle: invalid data pointer or CPStrHandle");
    return nullptr;
  }
  int32 count = 0;
  std::memcpy(&count, *list, sizeof count);
  platform::StoreBig32(buffer, uInt32(n));
  platform::StoreBig32(buffer + 4, uInt32(count));
  std::memcpy(buffer + kListHeader, *list + kCountBytes, size_t(n));
  return buffer + kListHeader + n;
}

int32 UnFlattenCPStrHandle(const uInt8 *buffer, int32 left, UHandle *variable) {
  if (!variable) {
    DWarn("UnFlattenCPStrHandle: invalid data pointer");
    return 0;
  }
  if (!buffer || left < kListHeader) return 0;
  const int32 n = int32(platform::LoadBig32(buffer));
  const int32 count = int32(platform::LoadBig32(buffer + 4));
  if (n < 0 || n > left - kListHeader || count < 0 || count > n) return 0;
  // The count's strings must lie inside the n bytes: readers of the list
  // walk them by the count.
  const uInt8 *strings = buffer + kListHeader;
  int32 at = 0;
  for (int32 i = 0; i < count; ++i) {
    if (at >= n) return 0;
    at += 1 + strings[at];
    if (at > n) return 0;
  }
  UHandle h = *variable;
  if (!h || uintptr_t(h) == kNoSetting) {
    h = AZNewHClr(size_t(n) + 5);
    if (!h) {
      DWarn("UnFlattenCPStrHandle: could not allocate enough memory");
      return kCountBytes;
    }
  } else if (AZSetHandleSize(h, n + 5) != kErrNone) {
    DWarn("UnFlattenCPStrHandle: could not allocate enough memory");
    return kCountBytes;
  }
  std::memcpy(*h, &count, sizeof count);
  std::memcpy(*h + kCountBytes, strings, size_t(n));
  (*h)[kCountBytes + n] = 0;
  *variable = h;
  return n + kListHeader;
}

UPtr WritePrefValue(UPtr buffer, const TypeDesc *td, const void *variable) {
  if (!buffer || !variable || !td) {
    DWarn("WritePrefValue: invalid pointer");
    return nullptr;
  }
  const int32 size = ValueBytes(td, variable);
  platform::StoreBig32(buffer, uInt32(size));
  UPtr at = buffer + kCountBytes;
  if (size == 0) return at;
  if (TDCode(td) == kPrefTypeStringList) return FlattenCPStrHandle(at, *static_cast<const UHandle *>(variable));
  return FlattenData(at, td, variable);
}

int32 GetPrefValuesFlatSize(const PrefValueDesc *list, Bool32 withSecond) {
  int32 size = kCountBytes;
  for (const PrefValueDesc *d = list; d && d->key; ++d) {
    if (Word(d->first) == kNoSetting) continue;
    const TypeDesc *td = TypeToTDP(IndexToType(d->key));
    if (!td) continue;
    size += 3 * kCountBytes + ValueBytes(td, d->first);
    if (withSecond) size += ValueBytes(td, d->second);
  }
  return size;
}

UPtr FlattenPrefValues(UPtr buffer, const PrefValueDesc *list, Bool32 withSecond) {
  if (!buffer) return nullptr;
  UPtr at = buffer + kCountBytes;
  int32 count = 0;
  for (const PrefValueDesc *d = list; d && d->key; ++d) {
    if (Word(d->first) == kNoSetting) continue;
    const TypeDesc *td = TypeToTDP(IndexToType(d->key));
    if (!td) continue;
    platform::StoreBig32(at, uInt32(d->key));
    at = WritePrefValue(at + kCountBytes, td, d->first);
    if (withSecond) {
      at = WritePrefValue(at, td, d->second);
    } else {
      platform::StoreBig32(at, 0);
      at += kCountBytes;
    }
    ++count;
  }
  platform::StoreBig32(buffer, uInt32(count));
  return at;
}

int32 InterpPrefValues(const uInt8 *buffer, int32 length, const PrefValueDesc *list) {
  if (!buffer) {
    DWarn("InterpPrefValues: invalid pointer");
    return 0;
  }
  if (length < kCountBytes) return 0;
  const int32 count = int32(platform::LoadBig32(buffer));
  int32 at = kCountBytes;
  for (int32 i = 0; i < count; ++i) {
    if (length - at < kCountBytes) break;
    const int32 key = int32(platform::LoadBig32(buffer + at));
    const PrefValueDesc *desc = IndexToDesc(key, list);
    const TypeDesc *td = desc ? TypeToTDP(IndexToType(key)) : nullptr;
    int32 next = at + kCountBytes;
    // Both sizes must fit before either value is read.
    if (!EntryFits(buffer + next, length - next)) break;
    const int32 first = ReadPrefValue(buffer + next, length - next, td, td ? desc->first : nullptr);
    if (first < 0) break;
    next += first;
    const int32 second = ReadPrefValue(buffer + next, length - next, td, td ? desc->second : nullptr);
    if (second < 0) break;
    at = next + second;
  }
  return at;
}

void InitPrefValuesOf(const PrefValueDesc *list) {
  for (const PrefValueDesc *d = list; d && d->key; ++d) {
    for (void *variable : {d->first, d->second}) {
      if (!variable) continue;
      auto *word = static_cast<uintptr_t *>(variable);
      if (IndexToType(d->key) == kPrefTypePath) {
        Path old = *word == kNoSetting ? nullptr : reinterpret_cast<Path>(*word);
        *word = reinterpret_cast<uintptr_t>(FEmptyPath(old));
      } else {
        *word = kNoSetting;
      }
    }
  }
}

TargetPrefs *TheTargetPrefs(void) { return &gTargetPrefs; }
TargetPrefs *TheTargetPrefDefaults(void) { return &gTargetPrefDefaults; }

const PrefValueDesc *EnginePrefValueList(void) {
  static const PrefValueDesc *list = BuildEngineList();
  return list;
}

int32 GetEnginePrefValuesFlatSize(void) { return GetPrefValuesFlatSize(EnginePrefValueList(), false); }
UPtr FlattenEnginePrefValues(UPtr buffer) { return FlattenPrefValues(buffer, EnginePrefValueList(), false); }
int32 InterpEnginePrefValues(const uInt8 *buffer, int32 length) {
  return InterpPrefValues(buffer, length, EnginePrefValueList());
}
void InitPrefValues(void) { InitPrefValuesOf(EnginePrefValueList()); }
