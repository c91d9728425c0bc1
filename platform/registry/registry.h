// The key store that takes the place of the system registry.
//
// Two stores exist: the current user's and the machine's. Each is a tree of
// keys; a key holds named, typed values (the value with the empty name is
// the key's default value) and sub-keys. Key and value names compare
// without regard to ASCII case and keep the case they were created with.
// Each store lives in one text file, rewritten whole on every change
// (temporary file, fsync, rename) under an exclusive lock file, so several
// processes may read and write it at once and a reader always sees a whole
// store. A store that does not exist yet is seeded on first use with the
// folders and language the system reads (see registry_seed.h).
//
// Where the files are:
//   user:    $XDG_CONFIG_HOME/zr/registry (default ~/.config/zr/registry)
//   machine: $ZR_MACHINE_REGISTRY_DIR/registry (default /var/lib/zr/registry)
//
// The classes root is a view: it opens and deletes keys under the user's
// "Software\Classes" first and the machine's "SOFTWARE\Classes" when the
// user has none, and it creates keys under the user's.
//
// Every call returns one of the RegResult codes; the numbers are the
// operating system's own, which callers compare against.
#pragma once

#include <cstdint>

namespace platform {

using RegKey = uint32_t;

// The predefined root keys; always open, closing them does nothing.
constexpr RegKey kRegClassesRoot = 0x80000000u;
constexpr RegKey kRegCurrentUser = 0x80000001u;
constexpr RegKey kRegLocalMachine = 0x80000002u;

enum RegResult : int32_t {
  kRegOk = 0,
  kRegNotFound = 2,
  kRegDenied = 5,         // a right the key was not opened with, or a store that cannot be written
  kRegBadHandle = 6,
  kRegBadArgument = 87,
  kRegMoreData = 234,     // the caller's buffer is too small
  kRegNoMoreItems = 259,  // enumeration past the last entry
  kRegCorrupt = 1009,     // the store file cannot be read as a store; it is left as it is
  kRegIoFailed = 1016,    // reading or writing the store file failed
};

enum RegType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
};

// Access rights asked for when a key is opened or created.
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006;
constexpr uint32_t kKeyAllAccess = 0xF003F;

// Limits of names and data; longer ones are refused with kRegBadArgument.
constexpr uint32_t kRegMaxKeyNameBytes = 255;     // one component of a key path
constexpr uint32_t kRegMaxValueNameBytes = 16383;
constexpr uint32_t kRegMaxValueBytes = 1u << 20;
constexpr uint32_t kRegMaxKeyDepth = 512;

// Key paths are names joined by "\"; empty components are ignored, so a
// null or empty sub-key names the parent itself. *key is 0 on failure.
[[nodiscard]] int32_t RegOpenKey(RegKey parent, const char *subKey, uint32_t access, RegKey *key);
// Opens the key, creating it and its missing parents first. *created, when
// given, tells whether the key is new.
[[nodiscard]] int32_t RegCreateKey(RegKey parent, const char *subKey, uint32_t access, RegKey *key,
                                   bool *created = nullptr);
int32_t RegCloseKey(RegKey key);

// Reads a value (name null or "" for the default value). type, data and
// size may each be null. With data null, *size receives the data's size.
// With data, *size is the buffer's capacity: a buffer too small gives
// kRegMoreData with *size set to the size needed and the buffer untouched;
// otherwise the data is copied and *size is its size.
[[nodiscard]] int32_t RegQueryValue(RegKey key, const char *name, uint32_t *type, void *data, uint32_t *size);
// Sets a value, replacing the one of the same name. Text values are stored
// as given: callers include the terminating NUL in size.
[[nodiscard]] int32_t RegSetValue(RegKey key, const char *name, uint32_t type, const void *data, uint32_t size);
int32_t RegDeleteValue(RegKey key, const char *name);
// Deletes a sub-key that has no sub-keys of its own (kRegDenied otherwise).
int32_t RegDeleteKey(RegKey parent, const char *subKey);

// The name of the index'th sub-key, in order of names. *nameSize is the
// buffer's capacity in bytes on entry and the name's length without its
// NUL on success; a buffer without room for the name and its NUL gives
// kRegMoreData. kRegNoMoreItems past the last sub-key.
int32_t RegEnumKey(RegKey key, uint32_t index, char *name, uint32_t *nameSize);
// The index'th value, in the order the values were first set: its name as
// in RegEnumKey, its type and data as in RegQueryValue.
int32_t RegEnumValue(RegKey key, uint32_t index, char *name, uint32_t *nameSize, uint32_t *type, void *data,
                     uint32_t *dataSize);

}  // namespace platform
