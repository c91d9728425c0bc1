// Shared pieces of the string primitives: the compiled-pattern opcodes,
// character classes as byte sets, and single-value text of the
// spreadsheet routines.
#pragma once

#include <bitset>

#include "zr/patterns.h"

// Opcodes of a compiled pattern. A repeated item is its basic opcode plus
// kRepeatZeroOrMore, kRepeatOneOrMore or kRepeatOptional.
enum : uInt8 {
  kOpEnd = 0,
  kOpEndAnchor = ' ',
  kOpStartAnchor = 'X',
  kOpLiteral = '`',  // + byte
  kOpAny = '(',
  kOpClass = '0',  // + n (itself and n - 1 member bytes) + members
};
enum : uInt8 {
  kRepeatZeroOrMore = 1,
  kRepeatOneOrMore = 2,
  kRepeatOptional = 4,
};
// Member bytes of a compiled class: one length byte counts itself, so at
// most 254 members.
constexpr int32 kMaxClassMembers = 254;

typedef std::bitset<256> ByteSet;

// The bytes a class matches, from its member bytes: a first '^' or '~'
// negates it (under '^' a control byte never matches), and x '-' y is a
// range when both ends are digits, both upper-case or both lower-case
// letters and x is not above y.
ByteSet ClassMembers(const uInt8 *members, int32 count);
// The bytes of a member list alone, its first byte an ordinary member.
ByteSet ClassMemberList(const uInt8 *members, int32 count);

// Whether the byte is white space to the C library in the C locale.
bool IsCWhiteSpace(uInt8 c);

// Single elements of the spreadsheet routines through the format engine:
// the format's first conversion takes the element, literal text around it
// is kept. The bound is the preflight's (-1 past what a string holds);
// writing returns the length, or -1 when the text passes room.
int32 ElementTextBound(const TypeDesc *elementType, const void *element, const uInt8 *format, int32 formatLength);
int32 WriteElementText(const TypeDesc *elementType, const void *element, const uInt8 *format, int32 formatLength,
                       uInt8 *out, int32 room);
// Scans one field into a fresh element under the format; a field that
// does not hold a value leaves the element's default. 0, or 2 without
// memory.
[[nodiscard]] MgErr ScanElementText(const TypeDesc *elementType, void *element, const uInt8 *format,
                                    int32 formatLength, const uInt8 *field, int32 fieldLength);

// ---- Tokenizer ---------------------------------------------------------------

// The strings of a delimiter or operator array, NULL-safe.
int32 StringArrayCount(LStrArrayHandle array);
const LStr *StringArrayAt(LStrArrayHandle array, int32 index);

// Builds the cache's sorted indexes and first-byte table when its handles
// are NULL: 0, or 2 without memory (the cache is then left empty).
[[nodiscard]] MgErr TokenizerCacheBuild(TokenizerCache *cache, LStrArrayHandle delimiters,
                                        LStrArrayHandle operators);

// What matched at a position: the array index and the length, or index -1.
struct TokenMatch {
  int32 index;
  int32 length;
};
// The longest delimiter at position p of the string.
TokenMatch LongestDelimiter(const TokenizerCache &cache, LStrArrayHandle delimiters, const uInt8 *bytes,
                            int32 length, int32 p);
// The longest operator at position p; conversions in operators ("%d",
// "%x", "%o", "%b", "%e", "%f", "%g", "%s", "%%") match a kind of text.
// signOperators: bit 0 when "-" is an operator, bit 1 when "+" is.
// The length of the operator's match at p, or -1.
int32 MatchOperatorText(const LStr *op, const uInt8 *bytes, int32 length, int32 p, int32 signOperators);
TokenMatch LongestOperator(const TokenizerCache &cache, LStrArrayHandle operators, const uInt8 *bytes,
                           int32 length, int32 p, int32 signOperators);
