// Characters, C strings, Pascal strings, long strings and string lists.
//
// All text is bytes in the engine's code page (Windows-1252 unless another
// single- or double-byte page is selected); case conversion follows that
// page. C strings are NUL-terminated; no function accepts NULL unless its
// comment says so.
#pragma once

#include "zr/text.h"
#include "zr/types.h"

// A long string: an i32 byte count followed by the bytes, no terminator. A
// long-string handle is a zone handle (DS unless said otherwise) whose
// block holds one long string and may be larger than count + 4. Where NULL
// is allowed for a long string or its handle, it is the empty string.
struct LStr {
  int32 cnt;
  uInt8 str[1];
};
static_assert(offsetof(LStr, str) == 4);
typedef LStr *LStrPtr;
typedef LStrPtr *LStrHandle;

inline int32 LStrLen(const LStr *s) { return s->cnt; }
inline uInt8 *LStrBuf(LStr *s) { return reinterpret_cast<uInt8 *>(s) + 4; }
inline const uInt8 *LStrBuf(const LStr *s) { return reinterpret_cast<const uInt8 *>(s) + 4; }

// Integers (signed 32-bit).
ZR_EXPORT int32 Abs(int32 a);  // the most negative value comes back unchanged
ZR_EXPORT int32 PosMod(int32 a, int32 b);  // never negative; b must not be 0
ZR_EXPORT int32 Min(int32 a, int32 b);
ZR_EXPORT int32 Max(int32 a, int32 b);
ZR_EXPORT int32 Pin(int32 value, int32 low, int32 high);  // low when low >= high

// Characters. The class tests look at the low byte only; IsAlpha is ASCII
// only. ToUpper and ToLower convert a value of 0..0xFFFF as one character
// of the code page and return any other value unchanged.
ZR_EXPORT Bool32 IsDigit(int32 c);
ZR_EXPORT Bool32 IsAlpha(int32 c);
ZR_EXPORT Bool32 IsPunct(int32 c);
ZR_EXPORT Bool32 IsLower(int32 c);
ZR_EXPORT Bool32 IsUpper(int32 c);
ZR_EXPORT int32 ToUpper(int32 c);
ZR_EXPORT int32 ToLower(int32 c);
ZR_EXPORT int32 HexChar(int32 n);  // "0123456789ABCDEF"[n & 15]
ZR_EXPORT void UpperCaseBuf(UPtr bytes, int32 length);
ZR_EXPORT void LowerCaseBuf(UPtr bytes, int32 length);
ZR_EXPORT void UpperCaseLStr(LStrHandle h);  // NULL: nothing
ZR_EXPORT void LowerCaseLStr(LStrHandle h);

// Floating point.
ZR_EXPORT void SinCos(double angle, double *sine, double *cosine);
ZR_EXPORT Bool32 IsInf(double x);  // true for either infinity, false for a NaN
ZR_EXPORT Bool32 IsNaN(double x);
ZR_EXPORT double Log1P(double x);

// C strings. Comparisons take bytes as unsigned values except StrCaseCmp
// and StrNCaseCmp2, which take them as signed values, so bytes 0x80-0xFF
// are not case-folded there and sort before ASCII.
ZR_EXPORT int32 StrLen(const char *s);
ZR_EXPORT char *StrCpy(char *dst, const char *src);
ZR_EXPORT int32 StrCat(char *dst, const char *src);  // the new length of dst
// Copies at most n bytes and zero-fills the rest of them; no NUL when src
// has n bytes or more.
ZR_EXPORT char *StrNCpy(char *dst, const char *src, int32 n);
// At the first difference a's byte minus b's byte; when a ends first minus
// b's byte, when b ends first 1.
ZR_EXPORT int32 StrCmp(const char *a, const char *b);
ZR_EXPORT Bool32 StrEqual(const char *a, const char *b);
ZR_EXPORT int32 StrNCmp(const char *a, const char *b, int32 n);
ZR_EXPORT Bool32 StrNEqual(const char *a, const char *b, int32 n);
ZR_EXPORT int32 StrCaseCmp(const char *a, const char *b);
ZR_EXPORT int32 StrNCaseCmp2(const char *a, const char *b, int32 n);
ZR_EXPORT int32 StrNCaseCmp(const char *a, const char *b, int32 n);
ZR_EXPORT Bool32 StrNCaseEqual(const char *a, const char *b, int32 n);
ZR_EXPORT int32 BlockCmp(const void *a, const void *b, int32 n);

// Backslash codes. ParseBackslashCode decodes the character at *cursor
// (below end) and advances past what it used. The encoders write the code
// of one byte or 16-bit unit at *cursor and advance it; with a NULL cursor
// they only count. Both return the number of bytes.
ZR_EXPORT uInt8 ParseBackslashCode(const uInt8 **cursor, const uInt8 *end);
ZR_EXPORT int32 EncodeBackslashCode(uInt8 **cursor, uInt8 byte);
ZR_EXPORT int32 EncodeBackslashCode16(uInt16 **cursor, uInt16 unit);

// Pascal strings: a length byte and at most 255 bytes; buffers that
// receive one hold 256 bytes.
ZR_EXPORT PStr PStrCpy(PStr dst, ConstPStr src);
ZR_EXPORT int32 PStrCat(PStr dst, ConstPStr src);  // cut at 255 bytes; the new length
// n is the destination's size including its length byte (at least 1).
ZR_EXPORT PStr PStrNCpy(PStr dst, ConstPStr src, int32 n);
ZR_EXPORT int32 PStrCmp(ConstPStr a, ConstPStr b);
ZR_EXPORT Bool32 PStrEqual(ConstPStr a, ConstPStr b);
ZR_EXPORT int32 PStrCaseCmp(ConstPStr a, ConstPStr b);
ZR_EXPORT Bool32 PStrCaseEqual(ConstPStr a, ConstPStr b);
// Sort callbacks: a and b each point to a Pascal-string pointer.
ZR_EXPORT int32 PPStrCmp(const void *a, const void *b);
ZR_EXPORT int32 PPStrCaseCmp(const void *a, const void *b);
ZR_EXPORT PStr PStrDup(ConstPStr s);  // a new pointer block; NULL without memory
// The offset just past the first case-insensitive match of pattern in
// text's bytes at or after start, or -1.
ZR_EXPORT int32 PStrCaseFind(ConstPStr text, int32 start, ConstPStr pattern);
ZR_EXPORT Bool32 PStrEndsWith(ConstPStr s, const char *lowerCaseSuffix);
// The ELF hash of the bytes (upper-cased first with the flag); 0 for NULL
// or an empty string.
ZR_EXPORT uInt32 PStrHash(ConstPStr s, Bool32 upperCase);
// Each CR LF, lone CR, lone LF and TAB becomes one space.
ZR_EXPORT void CollapseWhiteSpace(PStr s);
// Shortens s, keeping its start and appending "...", until it is no wider
// than width in the font; never below one byte and "...".
ZR_EXPORT void PStrFitWidth(FontIndex font, int32 width, PStr s);

// Conversions between the forms; each returns the resulting length.
ZR_EXPORT int32 PToCStr(ConstPStr p, char *c);
ZR_EXPORT int32 CToPStr(const char *c, PStr p);           // cut at 255
ZR_EXPORT int32 LToPStr(const LStr *l, PStr p);           // l may be NULL; cut at 255
ZR_EXPORT int32 PToLStr(ConstPStr p, LStrPtr l);
ZR_EXPORT int32 LToCStr(const LStr *l, char *c);          // l may be NULL
ZR_EXPORT int32 CToLStr(const char *c, LStrPtr l);        // c may be NULL
// The engine's own setter behind CToPStr and LToPStr, for text that has a
// length rather than a NUL (NULL bytes with length 0 give ""); cut at 255.
int32 BytesToPStr(const void *bytes, size_t length, PStr p);

// Long-string handles.
// Sets *out to the bytes: a held handle is resized, a NULL one created;
// NULL bytes or length 0 dispose of *out and set it to NULL.
ZR_EXPORT [[nodiscard]] MgErr LStrFromPtr(LStrHandle *out, int32 length, const void *bytes);
ZR_EXPORT [[nodiscard]] MgErr CopyPStrToDSLStr(ConstPStr s, LStrHandle *out);
// Appends a C string (NULL: nothing); a NULL *out becomes a new AZ (az set)
// or DS handle.
ZR_EXPORT [[nodiscard]] MgErr LStrHandleCatCStr(LStrHandle *out, const char *c, Bool32 az);
// Append grows the handle only when it is too small; Cat then sets its size
// to exactly count + 4.
ZR_EXPORT [[nodiscard]] MgErr AZLStrHandleAppend(LStrHandle h, const LStr *s);
ZR_EXPORT [[nodiscard]] MgErr LStrHandleAppend(LStrHandle h, const LStr *s);
ZR_EXPORT [[nodiscard]] MgErr AZLStrHandleCat(LStrHandle h, const LStr *s);
ZR_EXPORT [[nodiscard]] MgErr LStrHandleCat(LStrHandle h, const LStr *s);
// Adds a NUL byte to the string and its count.
ZR_EXPORT [[nodiscard]] MgErr LStrAppendNul(LStrHandle h, Bool32 az);

// Long-string comparisons. The same pointer, or NULL against an empty
// string, is equal; NULL against a non-empty string is smaller.
ZR_EXPORT int32 LStrCmp(const LStr *a, const LStr *b);
ZR_EXPORT Bool32 LStrEqual(const LStr *a, const LStr *b);
ZR_EXPORT int32 LStrCaseCmp(const LStr *a, const LStr *b);
ZR_EXPORT int32 LStrBufCmp(const uInt8 *a, int32 countA, const uInt8 *b, int32 countB);
ZR_EXPORT int32 LStrBufCaseCmp(const uInt8 *a, int32 countA, const uInt8 *b, int32 countB);
// A NULL handle has count 0; when either count is 0 the result is count a
// minus count b.
ZR_EXPORT int32 LStrHandleCmp(LStrHandle a, LStrHandle b);
ZR_EXPORT int32 LStrHandleCaseCmp(LStrHandle a, LStrHandle b);
ZR_EXPORT Bool32 LStrHandleEqual(LStrHandle a, LStrHandle b);

// Line ends of the bytes (or, with wide, the 16-bit units) from start to
// the end of the handle's block. A line end is a lone LF, a lone CR, or
// CR LF or LF CR. ToNative makes each CR LF and grows the handle;
// FromNative makes each one LF and shrinks the handle. A count word inside
// the block is the caller's to update. az says which zone h belongs to.
ZR_EXPORT [[nodiscard]] MgErr StrHConvertToNative(UHandle h, int32 start, Bool32 az, Bool32 wide);
ZR_EXPORT [[nodiscard]] MgErr StrHConvertFromNative(UHandle h, int32 start, Bool32 az, Bool32 wide);

// Concatenated Pascal-string lists: an AZ handle holding {i32 count in
// machine order, count Pascal strings back to back}. Indexes are clamped
// into the list.
typedef int32 (*CPStrCompareProc)(ConstPStr key, ConstPStr item);
ZR_EXPORT int32 CPStrSize(const void *list);  // bytes in use
ZR_EXPORT int32 CPStrCmp(const void *a, const void *b);
ZR_EXPORT Bool32 CPStrEqual(const void *a, const void *b);
// The string at the index; NULL when the list holds none.
ZR_EXPORT PStr CPStrIndex(UHandle list, int32 index);
// Inserts before the index (count or more appends) and sets the handle to
// exactly the new size.
ZR_EXPORT [[nodiscard]] MgErr CPStrInsert(UHandle list, ConstPStr s, int32 index);
// As CPStrInsert with exactSize; without it the handle only grows.
ZR_EXPORT [[nodiscard]] MgErr CPStrInsertKeepSize(UHandle list, ConstPStr s, int32 index, Bool32 exactSize);
// Remove and Replace give 1 on an empty list.
ZR_EXPORT [[nodiscard]] MgErr CPStrRemove(UHandle list, int32 index);
ZR_EXPORT [[nodiscard]] MgErr CPStrReplace(UHandle list, ConstPStr s, int32 index);
// The index of the first string for which compare(key, string) is 0, or -1.
ZR_EXPORT int32 CPStrSearch(UHandle list, ConstPStr key, CPStrCompareProc compare);
ZR_EXPORT [[nodiscard]] MgErr CPStrMakeEmpty(UHandle list);     // count 0; 1 for NULL
ZR_EXPORT [[nodiscard]] MgErr CPStrMakeOneEmpty(UHandle list);  // one empty string; 1 for NULL
// Sorts the strings by PStrCmp; removes repeats, keeping the first. The
// handle never grows.
ZR_EXPORT void CPStrSort(UHandle list);
ZR_EXPORT void CPStrRemoveDuplicates(UHandle list);

// Padded long-string list {i32 count, items {i32 length, bytes zero-padded
// to a multiple of 4}}: the item at the clamped index; NULL for none.
ZR_EXPORT LStrPtr PaddedLStrListElt(const void *list, int32 index);

// Wildcard matching: '*' matches any run of characters but not the stop
// character, "**" any run, '?' one character other than the stop
// character; the escape character makes the next character literal.
typedef int32 (*StrCompareProc)(const char *a, const char *b, int32 n);
// Advances *position to the first '*', '?' or escape character; 1 when one
// is found, 0 at the end of the pattern.
ZR_EXPORT Bool32 StrFindWildcard(const uInt8 *pattern, int32 *position, int32 patternLength, uInt8 escape);
// Whether the whole text matches the whole pattern. A NULL compare is
// StrNCaseCmp; escape 0 is the grave accent; stop 0 is none.
ZR_EXPORT Bool32 StrSearchCmp(const uInt8 *pattern, const uInt8 *text, int32 patternLength, int32 textLength,
                              StrCompareProc compare, uInt8 escape, uInt8 stop);
