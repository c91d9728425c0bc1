// Reading typed values from the flattened form. Flattened data comes from
// files and peers, so every length and count is checked against the
// bytes the source still holds before anything is allocated for it: a
// string or array that claims more than is left is error 116 and costs no
// allocation. Fixed and bounded destinations are preallocated by their
// owner and are filled, never resized.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/flatten/flatten_internal.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/time.h"
#include "zr/typed_data.h"
#include "zr/variant_flat.h"

ZRDataReader::ZRDataReader(InputBuf *source, uInt32 version, uInt8 flags, const Endianizer *table)
    : BinDataReader(source, table), version_(version), flags_(flags) {}

ZRDataReader::~ZRDataReader() {
  if (error_) DPrintf("ZRDataReader finished with %d error", int(error_));
}

uInt32 ZRDataReader::Version() const { return version_; }

void ZRDataReader::Fail(MgErr err) {
  if (!error_) error_ = err;
}

int32 ZRDataReader::SourcePosition() { return source_ ? source_->Position() : 0; }

void ZRDataReader::BeginDescribedValue() {
  if (describedRoom_ < 0) describedRoom_ = std::max<int64>(int64(1) << 20, Left());
  ++describedDepth_;
}

void ZRDataReader::EndDescribedValue() { --describedDepth_; }

int64 ZRDataReader::Left() {
  if (!source_) return 0;
  const int32 size = source_->Size();
  return size < 0 ? 0 : int64(size) - source_->Position();
}

const uInt8 *ZRDataReader::TakeChecked(int64 n) {
  if (n > Left()) {
    Take(0);  // a source in error reports its own error first
    Fail(kErrBadData);
    return nullptr;
  }
  return Take(uInt32(n));
}

void ZRDataReader::Skip(int64 n) {
  if (n > 0) TakeChecked(n);
}

uInt8 ZRDataReader::ReadBool() {
  if (version_ >= kFirstByteBooleans) return ReadUInt8();
  return (ReadUInt16() & 0x8000) ? 1 : 0;
}

void ZRDataReader::ReadNumbers(const TypeDesc *td, uInt8 *data, int32 count) {
  const uInt8 code = TDCode(td);
  const int32 flat = FlatNumSize(code), memory = NumericSize(code);
  const int64 total = int64(flat) * count;
  const uInt8 *p = TakeChecked(total);
  if (!p) {
    if (data) std::memset(data, 0, size_t(memory) * size_t(count));
    return;
  }
  if (!data || !flat) return;
  ConvertNumbers(code, p, data, count, false, table_);
  if (code >= TypeCode::EB && code <= TypeCode::EL) {
    // A value beyond the items becomes the last item.
    const uInt32 items = TDGetU16(td, 4);
    for (int32 i = 0; items && i < count; ++i) ClampEnum(data + i * memory, memory, items);
  }
}

void ZRDataReader::ReadString(const TypeDesc *td, uInt8 *data) {
  const int32 length = ReadInt32();
  if (error_) return;
  if (length < 0 || length > Left()) {
    Fail(kErrFlatTooShort);
    return;
  }
  if (!data) {
    Skip(length);
    return;
  }
  const int32 bound = TDGetI32(td, 4);
  const int32 capacity = BoundIsVariable(bound) ? length : BoundCount(bound);
  UHandle h = LoadHandle(data);
  if (capacity == 0 && !h) {
    Skip(length);
    return;
  }
  if (!BoundIsVariable(bound) && (!h || DSGetHandleSize(h) != capacity + 4)) {
    DWarn("fixed/bounded str was prealloc'd or prealloc'd to wrong size?");
    // Making room the flattened bytes do not fill is left to the owner.
    if (capacity > length) {
      Fail(kErrBadData);
      return;
    }
  }
  if (DSSetHandleSizeOrNew(&h, capacity + 4) != kErrNone) {
    Fail(kErrStringMemory);
    return;
  }
  StoreHandle(data, h);
  const int32 copied = std::min(capacity, length);
  if (copied && !ReadBytes(*h + 4, copied)) return;
  if (capacity > length) std::memset(*h + 4 + length, 0, size_t(capacity - length));
  if (capacity < length) Skip(length - capacity);
  int32 count = capacity < length ? capacity : length;
  if (BoundIsFixed(bound)) count = capacity;
  StoreField<int32>(*h, count);
}

void ZRDataReader::ReadPackedBooleans(int32 dims, const int32 *sizes, uInt8 *bytes) {
  const int32 words = PackedBoolWordCount(dims, sizes);
  const int32 count = ArrayNumElts(dims, sizes);
  if (words < 0 || count < 0 || int64(words) * 2 > Left()) {
    Fail(kErrFlatTooShort);
    return;
  }
  const uInt8 *p = Take(uInt32(words) * 2);
  if (!p || !bytes) return;
  const int32 row = dims ? sizes[dims - 1] : 1;
  int32 word = -1, bit = 16;
  for (int32 i = 0; i < count; ++i) {
    if (bit == 16 || (row && i % row == 0)) ++word, bit = 0;
    bytes[i] = (p[2 * word + bit / 8] & (0x80 >> (bit % 8))) ? 1 : 0;
    ++bit;
  }
}

// A fixed or bounded array whose stored sizes differ from the flattened
// ones: elements in both are read into place, those only in the stream
// are dropped and those only in the destination are reset.
void ZRDataReader::ReadArrayElementwise(const TypeDesc *element, UHandle h, int32 dims, const int32 *flat) {
  const int32 size = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  std::vector<int32> stored(static_cast<size_t>(dims)), index(static_cast<size_t>(dims), 0);
  if (dims) std::memcpy(stored.data(), *h, 4 * size_t(dims));
  auto offsetOf = [&](const std::vector<int32> &at, const std::vector<int32> &sizes) -> int64 {
    int64 n = 0;
    for (int32 i = 0; i < dims; ++i) {
      if (at[size_t(i)] >= sizes[size_t(i)]) return -1;
      n = n * sizes[size_t(i)] + at[size_t(i)];
    }
    return n;
  };
  auto advance = [&](std::vector<int32> &at, const int32 *sizes) {
    for (int32 i = dims - 1; i >= 0; --i) {
      if (++at[size_t(i)] < sizes[i]) return;
      at[size_t(i)] = 0;
    }
  };
  const int32 flatCount = ArrayNumElts(dims, flat);
  for (int32 n = 0; n < flatCount && !error_; ++n, advance(index, flat)) {
    const int64 at = offsetOf(index, stored);
    Read(element, at < 0 ? nullptr : *h + header + at * size, 1);
  }
  const std::vector<int32> flatSizes(flat, flat + dims);
  const int32 storedCount = ArrayNumElts(dims, stored.data());
  std::fill(index.begin(), index.end(), 0);
  for (int32 n = 0; n < storedCount && !error_; ++n, advance(index, stored.data()))
    if (offsetOf(index, flatSizes) < 0)
      if (MgErr err = ResetToDefaultData(element, *h + header + int64(n) * size)) Fail(err);
}

void ZRDataReader::ReadArray(const TypeDesc *td, uInt8 *data) {
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  std::vector<int32> sizes(static_cast<size_t>(dims));
  for (int32 i = 0; i < dims; ++i) sizes[size_t(i)] = ReadInt32();
  if (error_) return;
  // A negative size is refused even beside a zero, which would make the
  // element count 0 and keep the size in the handle.
  const int32 count = ArrayNumElts(dims, sizes.data());
  if (count < 0 || std::any_of(sizes.begin(), sizes.end(), [](int32 s) { return s < 0; })) {
    Fail(kErrFlatTooShort);
    return;
  }
  const uInt8 code = TDCode(TDPSkipNames(element));
  const bool packed = version_ < kFirstByteBooleans && code == TypeCode::Boolean;
  // Every element takes at least its value-independent flat size (packed
  // Booleans are checked by their word count).
  const int32 least = packed ? 0 : ZRDataWriter(nullptr, version_, table_).FlatSize(element, nullptr);
  if (least < 0 || int64(count) * least > Left() || (packed && PackedBoolWordCount(dims, sizes.data()) < 0) ||
      (packed && int64(PackedBoolWordCount(dims, sizes.data())) * 2 > Left())) {
    Fail(kErrFlatTooShort);
    return;
  }
  if (!data) {
    if (packed)
      ReadPackedBooleans(dims, sizes.data(), nullptr);
    else
      Read(element, nullptr, count);
    return;
  }
  const ArrayShape shape = ShapeOf(td);
  const int32 size = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  UHandle h = LoadHandle(data);
  if (!shape.anyVariable && !(flags_ & kFlatArraysVariable)) {
    if (shape.overflow || !h || ElementsHeld(DSGetHandleSize(h), header, size) != shape.capacity) {
      Fail(kErrBadData);
      return;
    }
    bool same = true;
    for (int32 i = 0; i < dims; ++i) {
      const int32 word = TDGetI32(td, 6 + 4 * i);
      if (BoundIsFixed(word)) {
        if (LoadField<int32>(*h + 4 * i) != BoundCount(word)) DWarn("fixed size array prealloc'd wrong?");
      } else {
        StoreField<int32>(*h + 4 * i, std::min(word, sizes[size_t(i)]));
      }
      same &= LoadField<int32>(*h + 4 * i) == sizes[size_t(i)];
    }
    if (!same) {
      ReadArrayElementwise(element, h, dims, sizes.data());
      return;
    }
  } else {
    if (describedDepth_ > 0 && TDHasConstrainedParts(TDPSkipNames(element))) {
      const int64 room = int64(count) * TDPreallocatedSize(element);
      if (room > describedRoom_) {
        Fail(kErrBadData);
        return;
      }
      describedRoom_ -= room;
    }
    bool keep = false;
    for (int32 s : sizes) keep |= s != 0;
    if (SetArraySizeFromTDPtr(element, dims, &h, count == 0 && keep ? -1 : count) != kErrNone) {
      Fail(kErrBadData);
      return;
    }
    StoreHandle(data, h);
    if (!h) return;
    if (dims) std::memcpy(*h, sizes.data(), 4 * size_t(dims));
  }
  if (packed)
    ReadPackedBooleans(dims, sizes.data(), *h + header);
  else
    Read(element, *h + header, count);
}

void ZRDataReader::ReadRefnums(const TypeDesc *td, uInt8 *data, int32 count) {
  const uInt16 kind = TDGetU16(td, 4);
  if (version_ <= kLastRefnumSkipping) {
    Skip(int64(count) * 4);
    if (data) std::memset(data, 0, 4 * size_t(count));
    return;
  }
  for (int32 i = 0; i < count && !error_; ++i) {
    if (IsNamedRefnumKind(kind)) {
      // Named references live in the reference registry and class blocks
      // belong to the generic classes; neither is built, so only a name
      // that names nothing can be read.
      const int32 length = ReadInt32();
      if (error_) return;
      if (length != 0 || kind == 26 || kind == 28 || kind == 29) {
        Fail(kErrNotSupported);
        return;
      }
      if (data) StoreField<uInt32>(data + 4 * i, 0);
    } else {
      const uInt32 cookie = ReadUInt32();
      if (data) StoreField<uInt32>(data + 4 * i, cookie);
    }
  }
}

// count values of the type, by the kind of its descriptor; with null data
// they are read and dropped. The walk is a class local to this member, so
// that its handlers reach the reader's private parts; Read is its entry
// and recursion point and reads nothing once in error or for no values.
// The kinds whose size DataSize may warn about (external objects, unions,
// functions, measurements around them) ask it first, as the reader always
// has, so that its warning still comes before the reader's own.
void ZRDataReader::Read(const TypeDesc *td, uInt8 *data, int32 count) {
  struct Walk : DatumWalk<Walk, void> {
    ZRDataReader &r;

    void Visit(const TypeDesc *td, uInt8 *data, int32 count) { r.Read(td, data, count); }
    // Value i of values of size bytes, or null when they are dropped.
    static uInt8 *At(uInt8 *data, int32 size, int32 i) { return data ? data + int64(size) * i : nullptr; }

    void Number(const TypeDesc *td, uInt8 *data, int32 count) { r.ReadNumbers(td, data, count); }
    void String(const TypeDesc *td, uInt8 *data, int32 count) {
      if (BoundIsVariable(TDGetI32(td, 4)) && r.ReadPlanned(StringPlan(), td, data, count)) return;
      const int32 size = DataSize(td);
      for (int32 i = 0; i < count && !r.error_; ++i) r.ReadString(td, At(data, size, i));
    }
    // Void reads nothing; the empty wrapper is read as its bytes (none).
    void Empty(const TypeDesc *td, uInt8 *data, int32 count) {
      if (TDCode(td) != TypeCode::Void) Flat(td, data, count);
    }
    void Boolean(const TypeDesc *td, uInt8 *data, int32 count) {
      if (r.version_ >= kFirstByteBooleans) return Flat(td, data, count);
      // Each old Boolean is a word of its own.
      for (int32 i = 0; i < count && !r.error_; ++i) {
        const uInt8 b = r.ReadBool();
        if (data) data[i] = b;
      }
    }
    void Path(const TypeDesc *td, uInt8 *data, int32 count) {
      const int32 size = DataSize(td);
      for (int32 i = 0; i < count && !r.error_; ++i) {
        ::Path p = r.ReadPath();
        if (r.error_) return;
        if (data) {
          ::Path old = LoadHandle(At(data, size, i));
          FDestroyPath(&old);
          StoreHandle(At(data, size, i), p);
        } else {
          FDestroyPath(&p);
        }
      }
    }
    void Array(const TypeDesc *td, uInt8 *data, int32 count) {
      const int32 size = DataSize(td);
      for (int32 i = 0; i < count && !r.error_; ++i) r.ReadArray(td, At(data, size, i));
    }
    // Clusters go by their plan where they have one.
    void Cluster(const TypeDesc *td, uInt8 *data, int32 count) {
      if (const auto plan = FlatPlanOf(td); plan && r.ReadPlanned(*plan, td, data, count)) return;
      const int32 size = DataSize(td);
      if (IsSoleElementCluster(td, size)) return r.Read(td + 6, data, count);
      Elements(td, data, count, size);
    }
    void Optional(const TypeDesc *td, uInt8 *data, int32 count) { Elements(td, data, count, DataSize(td)); }
    void Variant(const TypeDesc *td, uInt8 *data, int32 count) {
      const int32 size = DataSize(td);
      if (r.version_ < kFirstVariantForm) {
        // The older layout held an automation object, which is not built.
        r.Fail(kErrNotSupported);
        return;
      }
      for (int32 i = 0; i < count && !r.error_; ++i) {
        // Values are packed, so the slot may sit at any address.
        ZrVariant *v = data ? LoadField<ZrVariant *>(At(data, size, i)) : nullptr;
        const MgErr err = ZrVariantUnflatten(data ? &v : nullptr, &r);
        if (data) StoreField(At(data, size, i), v);
        if (err) r.Fail(err);
      }
    }
    void Measure(const TypeDesc *td, uInt8 *data, int32 count) {
      const int32 size = DataSize(td);
      if (IsTimestampValue(td)) {
        // One time stamp per value, also for older versions: the layout is
        // the same, and reading fewer would lose the stream's place.
        const uInt8 *p = r.TakeChecked(int64(count) * 16);
        if (!p) return;
        for (int32 i = 0; data && i < count; ++i) r.table_->In128(p + 16 * i, At(data, size, i));
        return;
      }
      if (r.version_ < kFirstNewWaveforms && (TDIsWaveform(td) || TDIsDigitalWaveform(td)))
        return r.ReadOlderWaveforms(td, data, count);
      r.Read(td + 6, data, count);
    }
    void Refnum(const TypeDesc *td, uInt8 *data, int32 count) { r.ReadRefnums(td, data, count); }
    void ExtObject(const TypeDesc *td, uInt8 *, int32) {
      DataSize(td);
      if (TDGetU16(td, 4) == 1) {
        r.Fail(kErrNotSupported);  // automation objects are not built
        return;
      }
      DWarn("Unknown ExtDataTypeKind(%d) in ZRDataReader::ReadData", int(TDGetU16(td, 4)));
      r.Fail(kErrBadData);
    }
    void SubString(const TypeDesc *td, uInt8 *, int32) { Unsupported(td); }
    void SubArray(const TypeDesc *td, uInt8 *, int32) { Unsupported(td); }
    void Union(const TypeDesc *td, uInt8 *, int32) { Unsupported(td); }
    void Function(const TypeDesc *td, uInt8 *, int32) { Unsupported(td); }
    // Values flattened as their bytes in memory. Bytes from outside never
    // become handles or pointers: types that hold them have no flat form.
    void AZHandle(const TypeDesc *td, uInt8 *data, int32 count) { Flat(td, data, count); }
    void Flat(const TypeDesc *td, uInt8 *data, int32 count) {
      const int32 size = DataSize(td);
      if (TDHasHandles(td, 0) || IsPointerCode(TDCode(td))) {
        DWarn("Unsupported type (0x%x) in ZRDataReader::ReadData", unsigned(TDCode(td)));
        r.Fail(kErrBadData);
        return;
      }
      const int64 total = int64(size) * count;
      const uInt8 *p = r.TakeChecked(total);
      if (!p) {
        if (data) std::memset(data, 0, size_t(total));
        return;
      }
      if (data && total) std::memcpy(data, p, size_t(total));
    }

    void Elements(const TypeDesc *td, uInt8 *data, int32 count, int32 size) {
      for (int32 i = 0; i < count && !r.error_; ++i)
        ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
          r.Read(e, data ? At(data, size, i) + offset : nullptr, 1);
          return r.error_ != kErrNone;
        });
    }
    // Kinds the flattened form has no reading for.
    void Unsupported(const TypeDesc *td) {
      DataSize(td);
      DWarn("Unsupported type (0x%x) in ZRDataReader::ReadData", unsigned(TDCode(td)));
      r.Fail(kErrArg);
    }
  };
  if (error_ || count <= 0) return;
  Walk walk{{}, *this};
  VisitDatum(walk, td, data, count);
}

int32 ZRDataReader::ReadData(const TypeDesc *td, void *data, int32 count) {
  if (!source_) {
    Fail(kErrArg);
    return 0;
  }
  const int32 start = source_->Position();
  if (td) Read(td, static_cast<uInt8 *>(data), count);
  return source_->Position() - start;
}

TypeDesc *ZRDataReader::ReadTD() {
  if (table_ != &kBigEndianizer) {
    DWarn("we can only load TDs from standard form");
    Fail(kErrNotSupported);
    return nullptr;
  }
  const uInt16 size = ReadUInt16();
  if (error_) return nullptr;
  if (size <= 3) {
    Fail(kErrBadData);
    return nullptr;
  }
  if (size - 2 > Left()) {
    Fail(kErrBadData);
    return nullptr;
  }
  UPtr td = DSNewPtr(size);
  if (!td) {
    Fail(kErrMemFull);
    return nullptr;
  }
  table_->Out16(&size, td);
  if (!ReadBytes(td + 2, size - 2)) {
    DSDisposePtr(td);
    return nullptr;
  }
  // Descriptors of older versions have their layout, which only the byte
  // order conversion walks; they are checked once mutated.
  const bool current = version_ == kFlattenVersion;
  MgErr err = current && TDValidate(td, size, true) != kErrNone ? kErrBadData : kErrNone;
  if (!err) err = TDStandardizeWithin(td, size, 0, version_, nullptr);
  if (err) {
    Fail(err);
    DSDisposePtr(td);
    return nullptr;
  }
  // Descriptors of older versions take the current layout by type
  // mutation; the plain void descriptor (an empty variant's, as in older
  // waveform attributes) is the same at every version.
  if (!current && !(size == 4 && TDCode(td) == TypeCode::Void && TDFlags(td) == 0)) {
    UPtr mutated = nullptr;
    int32 mutatedSize = 0;
    err = TDMutatedForVersion(td, size, version_, false, &mutated, &mutatedSize);
    DSDisposePtr(td);
    if (!err && TDValidate(mutated, mutatedSize, false) != kErrNone) err = kErrBadData;
    if (err) {
      if (mutated) DSDisposePtr(mutated);
      Fail(err);
      return nullptr;
    }
    td = mutated;
  }
  return td;
}
