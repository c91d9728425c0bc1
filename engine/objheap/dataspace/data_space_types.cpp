// Type descriptors of data-space areas, composed as byte strings and
// delivered in a new DS handle.
#include <algorithm>
#include <cstring>
#include <new>

#include "data/descriptors/td_internal.h"
#include "data/type_heap/type_heap.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/data_size.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/vi_data_space.h"

namespace {
using tdc::Bytes;

constexpr size_t kMaxTDSize = 0xFFFF;

// A copy in a new DS handle; null without memory or past 65535 bytes.
UHandle Deliver(const Bytes &td) {
  if (td.size() > kMaxTDSize) return nullptr;
  UHandle h = nullptr;
  if (DSNewHandleFromPtr(td.data(), &h, int32(td.size())) != kErrNone) return nullptr;
  return h;
}

Bytes CopyOf(const TypeDesc *td) { return Bytes(td, td + TDSize(td)); }

Bytes WithoutOwnName(const TypeDesc *td) {
  Bytes copy(size_t(TDCopyStripNames(td, nullptr, true)));
  TDCopyStripNames(td, copy.data(), true);
  return copy;
}

// The "udf" cluster that opens every area: three words the panel keeps
// about the value.
Bytes UndefinedCluster() {
  return tdc::Named(tdc::Cluster({tdc::Named(tdc::Scalar(TypeCode::I32), "flg"),
                                  tdc::Named(tdc::Scalar(TypeCode::I32), "oRt"),
                                  tdc::Named(tdc::Scalar(TypeCode::I32), "eof")}),
                    "udf");
}

// Refnums whose copies are class-only like the value (flag 0x1).
bool ClassOnlyRefnum(const TypeDesc *td) {
  if (TDCode(td) != TypeCode::Refnum || !(TDFlags(td) & kTDFlagClassOnly)) return false;
  const uInt16 kind = TDGetU16(td, 4);
  return kind == 20 || kind == 21 || kind == 26 || kind == 28 || kind == 29;
}

constexpr uInt8 kTDFlagOutsideDS = 0x04;  // bit 0x400 of the type word

constexpr uInt8 kAreaCopyFlag = kTDFlagDefaultBuilt;  // 0x10 on the value and its copies
const char *const kCopyNames[] = {"dfd", "txd", "old", "ext"};

template <typename Build>
UHandle Guarded(Build build) {
  try {
    return build();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
}  // namespace

UHandle MakeDSAreaClusterTD(const TypeDesc *elementTD) {
  return Guarded([&] {
    Bytes value = CopyOf(elementTD);
    value[3] |= kAreaCopyFlag;
    const Bytes bare = WithoutOwnName(elementTD);
    std::vector<Bytes> elements = {UndefinedCluster(), value};
    // The copies' flags are their own: the value's default flags do not
    // carry over, only the class-only mark of the refnums that have one.
    for (int32 i = 0; i < 4; ++i) {
      Bytes copy = bare;
      copy[3] = kAreaCopyFlag;
      if (i == 0) copy[3] |= kTDFlagOwnDefault;  // "dfd" holds the value's own default
      if (ClassOnlyRefnum(elementTD)) copy[3] |= kTDFlagClassOnly;
      elements.push_back(tdc::Named(copy, kCopyNames[i]));
    }
    return Deliver(tdc::ClusterOf(elements));
  });
}

UHandle MakeIndexClusterTD(int32 count) {
  if (count < 0) return nullptr;
  return Guarded([&] {
    const Bytes u32 = tdc::Scalar(TypeCode::U32);
    const Bytes i32 = tdc::Scalar(TypeCode::I32);
    std::vector<Bytes> elements = {u32, u32, u32, u32, i32, u32, u32};
    for (int32 i = 0; i < count && elements.size() * 4 + 6 <= kMaxTDSize; ++i) {
      elements.push_back(u32);
      elements.push_back(i32);
    }
    if (elements.size() != size_t(2 * count + 7)) return UHandle(nullptr);
    return Deliver(tdc::ClusterOf(elements));
  });
}

UHandle MakeFixedArraysTD(const TypeDesc *typeTD, int32 size) {
  return Guarded([&] {
    const Bytes array = tdc::Array(tdc::Scalar(TypeCode::I32), 1, FixedBound(size));
    return Deliver(tdc::ClusterOf({array, array, array, CopyOf(typeTD)}));
  });
}

UHandle MakeTripleTD(const TypeDesc *typeTD) {
  const TypeDesc *first = TDCode(typeTD) == TypeCode::Cluster ? TDPFirstElement(typeTD) : typeTD;
  uInt8 code = first ? TDCode(first) : uInt8(TypeCode::Void);
  if (code >= 1 && code <= 30) code &= uInt8(~0x10);
  return Guarded([&] {
    const Bytes element = tdc::Scalar(code);
    return Deliver(tdc::ClusterOf({element, element, element}));
  });
}

UHandle MakeDSLayoutTD(VI *vi) {
  if (!vi || !vi->fpHeap) return nullptr;
  return Guarded([&] {
    Bytes header = {0, 0, TypeCode::OpaqueBlock, 0};
    for (int32 i = 0; i < 4; ++i) header.push_back(uInt8(ZR_DS_HEADER_SIZE >> (8 * i)));
    header.insert(header.end(), {4, 0});
    header[0] = uInt8(header.size());

    // The VI's types by ID; a free ID and a type that lives outside the
    // data space (type flag 0x400) take a placeholder.
    std::vector<Bytes> types;
    for (TypeID id = 1; FindTypeIDEntry(vi->fpHeap, id, 0); ++id) {
      const TypeDesc *td = FindTypeIDTD(vi->fpHeap, id, 0);
      types.push_back(td && !(TDFlags(td) & kTDFlagOutsideDS) ? CopyOf(td) : tdc::Scalar(TypeCode::Void));
    }
    UHandle index = MakeIndexClusterTD(int32(types.size()));
    if (!index) return UHandle(nullptr);
    const Bytes indexBytes(*index, *index + DSGetHandleSize(index));
    DSDisposeHandle(index);
    Bytes elements = tdc::ClusterOf(types);
    elements[3] |= kTDFlagDefaultBuilt;
    return Deliver(tdc::ClusterOf({header, indexBytes, elements}));
  });
}

int32 NormaliseDSAreaCluster(TypeDesc *areaTD) {
  if (TDCode(areaTD) != TypeCode::Cluster || TDGetU16(areaTD, 4) != 6) return 0;
  const Bytes udf = UndefinedCluster();
  TypeDesc *element = areaTD + 6;
  if (TDSize(element) != int32(udf.size()) || !std::equal(udf.begin(), udf.end(), element)) return 0;
  TypeDesc *value = areaTD + 6 + TDSize(element);
  TypeDesc *dfd = value + TDSize(value);
  TypeDesc *copy = dfd + TDSize(dfd);
  for (int32 i = 1; i < 4; ++i, copy += TDSize(copy)) {
    const char *name = kCopyNames[i];
    const uInt8 *own = TDName(copy);
    // Names of three characters are repaired in place; others stay.
    if (own && own[0] == 3 && std::memcmp(own + 1, name, 3) != 0) std::memcpy(const_cast<uInt8 *>(own) + 1, name, 3);
    if (i != 2) copy[3] |= kAreaCopyFlag;
  }

  const GCompileState *state = GCompile();
  const int32 align = state->alignment;
  if (align <= 0) return 0;
  const int32 v = DataSize(value);
  const int32 p1 = state->dsSize + DataSize(element) + v;
  const int32 p2 = p1 + 2 * v;
  const int32 at = state->mode == 4 ? ((v & 1) ? p1 : p2) : p2 + 2 * v;
  return (align - at % align) % align;
}
