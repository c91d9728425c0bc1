// The mutation family's shared pieces: the version thresholds of the
// layout changes, the walk that applies them, and the IVI COM refnum
// layouts that both the walk's measuring and its applying need.
#pragma once

#include "zr/type_desc.h"

// Versions from which the current layouts hold.
namespace mutation_versions {
constexpr uInt32 kByteBooleans = 0x04502004;      // Booleans are code 0x21
constexpr uInt32 kStringBounds = 0x04502005;      // strings carry a bound word
constexpr uInt32 kFixedDimensions = 0x04502008;   // dimensions carry the fixed flag
constexpr uInt32 kRefnumKinds = 0x06002000;       // sub-types, kinds 14 and 15, object types
constexpr uInt32 kVariantCode = 0x06002055;       // variants are 0x53
constexpr uInt32 kOpaqueAlignment = 0x06002057;   // 0x63 has its alignment word
constexpr uInt32 kClearPadBytes = 0x06002069;     // pad bytes are written as 0
constexpr uInt32 kFunctionFlags = 0x06004023;     // terminal flags keep bits 0x6000 and 0xE0
constexpr uInt32 kDAQChannelKind = 0x06006012;    // 0x37 carries a kind word
constexpr uInt32 kNamedTypes = 0x06102001;        // named wrappers exist
constexpr uInt32 kFunctionTailFirst = 0x06102005; // these three wrote 4 bytes after
constexpr uInt32 kFunctionTailLast = 0x06102007;  //   a function type's terminals
constexpr uInt32 kIviComLayout = 0x06102025;      // IVI COM refnums name the class first
constexpr uInt32 kDAQClassName = 0x06502042;      // kind 22 names "QJDAQ"
constexpr uInt32 kObjectTypes = 0x07004044;       // object types 61, 65 and 66
constexpr uInt32 kDAQKindStandard = 0x07006054;   // the 0x37 kind word is stored big-endian
}  // namespace mutation_versions

// What one descriptor's walk did or would do.
struct MutationOutcome {
  int32 originalSize = 0;  // its size before
  int32 change = 0;        // final size minus originalSize
  int32 largest = 0;       // largest running change while walking, >= 0
  bool changed = false;
};

// The walk over one descriptor and everything nested in it. In measure
// mode it reads the descriptor where it is and writes nothing; in apply
// mode it edits the buffer, moving the bytes after each edit up to *end.
// Every size, count and field is checked against the bytes its descriptor
// holds before it is used.
class MutationWalk {
 public:
  MutationWalk(UPtr *end, bool reverse, bool apply, uInt32 version)
      : end_(end), reverse_(reverse), apply_(apply), version_(version) {}

  // The descriptor at td with room bytes available to it. A name given
  // (measure mode only) is the name the descriptor would have been given
  // by an enclosing wrapper that apply mode has already moved onto it.
  MgErr Descriptor(TypeDesc *td, int32 room, int32 depth, bool topLevel, const uInt8 *givenName,
                   MutationOutcome *out);

 private:
  struct Place;
  MgErr Body(Place &p);
  MgErr Strings(Place &p);
  MgErr Array(Place &p);
  MgErr Elements(Place &p, int32 at, int32 count, int32 *after);
  MgErr Nested(Place &p, int32 at);
  MgErr VariantCode(Place &p);
  MgErr Refnum(Place &p);
  MgErr ObjectRefnum(Place &p);
  MgErr Function(Place &p);
  MgErr NamedWrapper(Place &p);
  // Replaces [at, at + oldLength) of the descriptor by newLength bytes
  // (apply mode moves what follows), and books the change.
  void Resize(Place &p, int32 at, int32 oldLength, int32 newLength);
  // Books a change of size made by someone else.
  void Book(Place &p, int32 delta);

  UPtr *end_;
  bool reverse_;
  bool apply_;
  uInt32 version_;
};

// One pass over a descriptor (TypeMutationCore without its argument
// checks): the walk, then, when applying a forward pass from a version
// that left pad bytes as they were, the check of the result and the
// clearing of its pad bytes. *out receives the whole descriptor's outcome
// (its originalSize is the real size also of a saturated cluster).
[[nodiscard]] MgErr TypeMutationRun(TypeDesc *td, UPtr *end, bool reverse, bool apply, bool topLevel,
                                    uInt32 version, MutationOutcome *out);

// Before a descriptor goes to a version whose 0x63 blocks have no
// alignment word: each 0x63 element that follows another element of a
// cluster gets its data offset in the cluster in its 32-bit word. The
// descriptor (size bytes of the handle) must be sound: 116 when it is not.
[[nodiscard]] MgErr TDStoreOpaqueOffsets(UHandle td, int32 size);

// The size change an IVI COM refnum's layout change makes, after checking
// its strings against the size bytes it has; 1 when they do not fit.
[[nodiscard]] MgErr IviComSizeChange(const TypeDesc *td, int32 size, bool reverse, int32 *change);
