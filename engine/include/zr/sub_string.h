// One text accessor over every place the engine keeps text: read-only
// characters, Pascal and C strings in a caller's buffer, long-string
// handles, Pascal strings inside relocatable handles and a small inline
// buffer that spills into a handle. A routine written against ZRSubString
// reads, edits, searches and formats text whatever its storage, and grows
// the storage as far as its kind allows.
#pragma once

#include <cstdarg>

#include "zr/strings.h"
#include "zr/types.h"

class ZRStrSpan;

// The record behind kind 13: below 256 characters the text lives in the
// inline buffer (NUL-terminated), from 256 on in the DS handle.
struct ZRSubStringInline {
  int32 spilled;
  UHandle handle;
  uInt8 buffer[256];
};

class ZRSubString {
 public:
  // Storage kinds (the owner word's meaning depends on the kind).
  enum Kind : int32 {
    kReadOnly = 1,       // owner 0; never resized or changed
    kPascalBuffer = 4,   // owner: address of the length byte; at most 254
    kCBuffer = 5,        // owner: buffer capacity in bytes
    kLStrHandle = 10,    // owner: address of the handle variable
    kPStrInHandle = 12,  // owner: address of the AZ handle variable
    kInline = 13,        // owner: a ZRSubStringInline record
  };

  // A Pascal string in a buffer of 256 bytes.
  static ZRSubString OverPascal(PStr buffer);
  // A NUL-terminated string in a buffer of capacity bytes (at least 1).
  static ZRSubString OverC(char *buffer, int32 capacity);
  // The long string of *handle (a null handle is empty).
  static ZRSubString OverLStr(LStrHandle *handle);
  // The Pascal string at byte offset of the AZ handle *handle.
  static ZRSubString OverPStrInHandle(UHandle *handle, int32 offset);

  uInt8 *Data() const { return data_; }
  int32 Length() const { return length_; }
  int32 Kind() const { return kind_; }

  // Resizes the storage as the kind allows; 1 past the kind's limit or for
  // a kind that cannot be resized, 2 without memory.
  [[nodiscard]] MgErr SetLength(int32 length);

  // Set length, then copy.
  [[nodiscard]] MgErr Set(const void *bytes, int32 length);
  [[nodiscard]] MgErr Set(LStrHandle text);
  [[nodiscard]] MgErr Set(const ZRStrSpan &text);
  [[nodiscard]] MgErr SetC(const char *text);
  [[nodiscard]] MgErr SetP(ConstPStr text);
  // Wide text converted to the engine's code page; count below 1 means up
  // to the wide NUL.
  [[nodiscard]] MgErr SetWide(const char16_t *text, int32 count);

  // Replaces replaceLength characters at position by the bytes (null bytes
  // only reserve the room). A position below 0 or past the end means the
  // end. 1 when the range does not lie inside the text or the string is
  // read-only.
  [[nodiscard]] MgErr Replace(const void *bytes, int32 length, int32 position, int32 replaceLength);
  [[nodiscard]] MgErr Append(const void *bytes, int32 length) { return Replace(bytes, length, -1, 0); }
  [[nodiscard]] MgErr Insert(int32 position, const void *bytes, int32 length) {
    return Replace(bytes, length, position, 0);
  }
  [[nodiscard]] MgErr AppendC(const char *text);
  [[nodiscard]] MgErr InsertC(int32 position, const char *text);
  [[nodiscard]] MgErr AppendWide(const char16_t *text, int32 count);
  [[nodiscard]] MgErr InsertWide(int32 position, const char16_t *text, int32 count);

  // Bytes first, then lengths (an empty string sorts first); the case
  // form lowers each byte.
  int32 Compare(const ZRStrSpan &other) const;
  int32 CaseCompare(const ZRStrSpan &other) const;
  // Index of the first match at or after start, or -1.
  int32 Find(const void *bytes, int32 length, int32 start, bool caseSensitive) const;

  // At most size - 1 characters and a NUL; at most 255 characters.
  void CopyToC(char *buffer, int32 size) const;
  void CopyToP(PStr buffer) const;

 protected:
  ZRSubString(uInt8 *data, int32 length, int32 kind, uintptr_t owner)
      : data_(data), length_(length), kind_(kind), owner_(owner) {}

 private:
  friend MgErr ZRSubStringVPrintf(ZRSubString *, bool, const char *, va_list);
  bool Inside(const void *bytes) const;
  [[nodiscard]] MgErr ResizePStrInHandle(int32 length);
  [[nodiscard]] MgErr ResizeInline(int32 length);

  uInt8 *data_;
  int32 length_;
  int32 stride_ = 1;
  int32 kind_;
  uintptr_t owner_;
};
static_assert(sizeof(ZRSubString) == 20);

// Read-only text (kind 1) over a long string (null or empty: length 0) or
// over length characters at bytes.
class ZRStrSpan : public ZRSubString {
 public:
  explicit ZRStrSpan(LStrHandle text);
  ZRStrSpan(const void *bytes, int32 length);
  explicit ZRStrSpan(const char *text);
};

// Kind 13 with its own inline record; frees the spilled handle when it
// goes. It points into itself, so it is neither copied nor moved.
class ZRInlineSubString : public ZRSubString {
 public:
  ZRInlineSubString();
  ~ZRInlineSubString();
  ZRInlineSubString(const ZRInlineSubString &) = delete;
  ZRInlineSubString &operator=(const ZRInlineSubString &) = delete;
  bool Spilled() const { return record_.spilled != 0; }

 private:
  ZRSubStringInline record_;
};

// Formats with the engine's printf into the substring, replacing its text
// (Printf) or after it (CatPrintf).
[[nodiscard]] MgErr ZRSubStringPrintf(ZRSubString *s, const char *format, ...);
[[nodiscard]] MgErr ZRSubStringCatPrintf(ZRSubString *s, const char *format, ...);
[[nodiscard]] MgErr ZRSubStringVPrintf(ZRSubString *s, bool append, const char *format, va_list args);
// Formats into the long string of *handle (created when null, disposed
// when the text is empty).
[[nodiscard]] MgErr ZRSubStringPrintfLStr(LStrHandle *handle, const char *format, ...);
