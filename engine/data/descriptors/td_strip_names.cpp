// Copies of descriptors without names: for comparing types by shape
// (every name gone, enums and units optionally reduced to their number),
// and for putting a name on or taking it off a type.
#include <cstring>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "data/type_heap/type_heap.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/om_id.h"

namespace {

using Bytes = std::vector<uInt8>;

// Two recursive copiers read a source descriptor and append its copy to one growing byte vector.
// Each level notes the offset where its own descriptor starts, appends header and contents, and
// calls Finish last, so a size word is set only once the bytes it covers are in place. The public
// wrappers pass the result to Deliver. TDSetNameInTypeTable works apart from them, rebuilding the
// descriptor of one type id and storing it back in the heap.
void Append(Bytes &out, const uInt8 *p, int32 n) { out.insert(out.end(), p, p + n); }

// Sets the size word of the descriptor that starts at `at` and clears its
// name flag; sizes past 0xFFFF saturate.
void Finish(Bytes &out, size_t at, bool keepName = false) {
  const size_t size = out.size() - at;
  const uInt16 word = size > 0xFFFF ? 0xFFFF : uInt16(size);
  std::memcpy(out.data() + at, &word, 2);
  if (!keepName) out[at + 3] &= uInt8(~kTDFlagName);
}

void StripInto(const TypeDesc *td, bool keep, Bytes &out);

void StripElements(const TypeDesc *first, int32 n, bool keep, Bytes &out) {
  for (int32 i = 0; i < n; ++i, first = TDPNext(first)) StripInto(first, keep, out);
}

// Objects of the VI-server object types whose references carry a
// descriptor: only VI references (type 2) are known here.
bool CarriesDescriptor(const TypeDesc *td) {
  return TDGetU16(td, 4) == kRefKindObject && TDGetU16(td, 6) == kObjTypeVI && TDCode(td + 8) != TypeCode::Void;
}

void StripInto(const TypeDesc *td, bool keep, Bytes &out) {
  // Kept as an offset, not a pointer, because appending can reallocate the vector.
  const size_t at = out.size();
  const uInt8 code = TDCode(td);
  if ((code >= TypeCode::EB && code <= TypeCode::EL) || (code >= TypeCode::SGLUnit && code <= TypeCode::CXTUnit)) {
    if (keep) {
      Append(out, td, TDBodyEnd(td));
    } else {
      // Only the size and type words are copied, so the enum strings or unit data drop out and
      // Finish sets a size of 4.
      Append(out, td, 4);
      out[at + 2] = code & ~0x10;
    }
    return Finish(out, at);
  }
  switch (code) {
    case TypeCode::Array:
    case TypeCode::PtrArray:
    case TypeCode::SubArray:
      // The header is 6 bytes plus 4 per dimension: two dimensions copy 14 bytes before the
      // element.
      Append(out, td, 6 + 4 * TDGetU16(td, 4));
      StripInto(TDPArrayElement(td), keep, out);
      break;
    case TypeCode::Cluster:
    case TypeCode::UnionType:
      Append(out, td, 6);
      StripElements(td + 6, TDGetU16(td, 4), keep, out);
      break;
    case TypeCode::MeasureType:
      Append(out, td, 6);
      StripInto(td + 6, keep, out);
      break;
    case TypeCode::Refnum:
      if (TDGetU16(td, 4) == kRefKindCarried && DefinedType(td + 6)) {
        Append(out, td, 6);
        StripInto(td + 6, keep, out);
      } else if (CarriesDescriptor(td)) {
        Append(out, td, 8);
        StripInto(td + 8, keep, out);
      } else {
        Append(out, td, TDBodyEnd(td));
      }
      break;
    case TypeCode::FunctionType: {
      const int16 n = TDGetI16(td, 4);
      // A negative count would make the header length below meaningless, so only the first 4 bytes
      // are copied; Finish still gives them a matching size.
      if (n < 0) {
        DInternalWarn("TDStripForCompare: negative terminal count");
        Append(out, td, 4);
        break;
      }
      Append(out, td, 8 + 2 * n);
      StripElements(td + 8 + 2 * n, n, keep, out);
      break;
    }
    case TypeCode::NamedType: {
      // The string at offset 8 belongs to the header and stays in the copy, so it still counts in
      // a comparison; a 3-character string gives a 12-byte header.
      const int32 header = 8 + PStrPaddedSize(td + 8);
      Append(out, td, header);
      StripInto(td + header, keep, out);
      break;
    }
    default:
      Append(out, td, TDBodyEnd(td));
      break;
  }
  Finish(out, at);
}

// A copy that keeps nested names; the own name goes with strip.
void CopyInto(const TypeDesc *td, bool strip, Bytes &out) {
  const size_t at = out.size();
  ConstPStr name = TDName(td);
  if (TDCode(td) == TypeCode::NamedType) {
    const int32 header = 8 + PStrPaddedSize(td + 8);
    Append(out, td, header);
    CopyInto(td + header, true, out);  // the inner type never keeps a name
  } else {
    const int32 end = TDBodyEnd(td);
    if (strip && !name && end < TDSize(td) && TDCode(td) == TypeCode::Cluster)
      DInternalWarn("what is this if no name is to be copied??");
    Append(out, td, end);
  }
  // The name flag came across with the type word, so it may stay set only if the name is appended
  // too.
  if (name && !strip) {
    Append(out, name, PStrPaddedSize(name));
    Finish(out, at, true);
  } else {
    Finish(out, at);
  }
}

// A null destination just measures. The bytes are complete before the move, so the destination may
// be the source descriptor itself; it must have room for the returned size.
int32 Deliver(const Bytes &bytes, TypeDesc *destination) {
  if (destination) std::memmove(destination, bytes.data(), bytes.size());
  return int32(bytes.size());
}

}  // namespace

int32 TDPadNameToEven(uInt8 *destination, ConstPStr name) {
  const int32 n = name[0];
  std::memmove(destination, name, size_t(n) + 1);
  // Length byte plus text is odd for an even n, so a zero fills it up: 4 characters take 6 bytes,
  // 3 take 4.
  if (n % 2 == 0) destination[n + 1] = 0;
  return PStrPaddedSize(name);
}

int32 TDStripForCompare(const TypeDesc *td, TypeDesc *destination, bool keepEnumsAndUnits) {
  Bytes out;
  StripInto(td, keepEnumsAndUnits, out);
  return Deliver(out, destination);
}

int32 TDCopyStripNames(const TypeDesc *td, TypeDesc *destination, bool stripOwnName) {
  Bytes out;
  CopyInto(td, stripOwnName, out);
  return Deliver(out, destination);
}

// A null or empty name removes the present one; an id without a descriptor gives kErrArg.
MgErr TDSetNameInTypeTable(ObjHeap fpHeap, TypeID id, ConstPStr name) {
  TypeDesc *td = nullptr;
  if (!*TypeIDToTD(&td, fpHeap, id)) return kErrArg;
  // An old name is cut off here, so a new one replaces it instead of following it.
  const int32 body = TDName(td) ? TDBodyEnd(td) : TDSize(td);
  const bool named = name && name[0] > 0;
  std::vector<uInt8> bytes(size_t(body) + (named ? (name[0] / 2) * 2 + 2 : 0));
  std::memcpy(bytes.data(), td, size_t(body));
  if (named) TDPadNameToEven(bytes.data() + body, name);
  TDPutU16(bytes.data(), 0, uInt16(bytes.size()));
  bytes[3] = named ? uInt8(bytes[3] | kTDFlagName) : uInt8(bytes[3] & ~kTDFlagName);
  return SetTypeIDTD(fpHeap, id, bytes.data());
}
