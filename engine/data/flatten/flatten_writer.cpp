// Writing typed values in the flattened form. Numbers of one call are
// converted in one reservation, strings and clusters by their plans;
// paths, arrays and the datums plans leave to the walk go value by value.
// A writer without a sink counts what it would write.
#include <cstring>
#include <vector>

#include "data/layout/layout.h"
#include "data/flatten/flatten_internal.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/variant_flat.h"

// The flags are tested in a fixed order and the first match wins, so with both kFlatOld450 and
// kFlatOld700a set the result is 0x04502003. With none of the five set it is kFlattenVersion, the
// value for which WriteTD makes no converted copy.
uInt32 FlattenVersionOfFlags(int32 flags) {
  if (flags & kFlatOld450) return 0x04502003;
  if (flags & kFlatOld700b) return 0x07007FFF;
  if (flags & kFlatOld600b) return 0x06001FFF;
  if (flags & kFlatOld600) return 0x06002054;
  if (flags & kFlatOld700a) return 0x07004033;
  return kFlattenVersion;
}

ZRDataWriter::ZRDataWriter(OutputBuf *sink, uInt32 version, const Endianizer *table)
    : BinDataWriter(sink, table), version_(version) {}

// Only reports an error left in the writer; nothing is undone or thrown here.
ZRDataWriter::~ZRDataWriter() {
  if (error_) DPrintf("ZRDataWriter finished with %d error", int(error_));
}

uInt32 ZRDataWriter::Version() const { return version_; }

// Keeps the first error: a later failure, often a result of the first, never replaces it. Once it
// is set, Write and WriteTD return 0 without writing.
void ZRDataWriter::Fail(MgErr err) {
  if (!error_) error_ = err;
}

// The one-byte form passes the value through as it is, while the older two-byte form turns any
// nonzero value into 0x8000.
int32 ZRDataWriter::WriteBool(uInt8 value) {
  if (version_ >= kFirstByteBooleans) return WriteUInt8(value);
  return WriteUInt16(value ? 0x8000 : 0);
}

// The product is taken in 64 bits because it can pass the int32 result: 300,000,000 values of 8
// bytes are 2,400,000,000, more than 0x7FFFFFFF, and fail with kErrArg before anything is
// reserved.
int32 ZRDataWriter::WriteNumbers(uInt8 code, const uInt8 *data, int32 count) {
  const int32 flat = FlatNumSize(code);
  const int64 total = int64(flat) * count;
  if (total > 0x7FFFFFFF) {
    Fail(kErrArg);
    return 0;
  }
  // The result follows counted and not room, since a writer without a sink has no room to fill but
  // must still report the size.
  bool counted;
  UPtr room = Reserve(uInt32(total), &counted);
  if (room && flat) ConvertNumbers(code, data, room, count, true, table_);
  return counted ? int32(total) : 0;
}

// Packs one boolean per bit into 16-bit words, and each row of the last dimension starts a new
// word. With sizes 2 by 20, elements 0, 16, 20 and 36 open words 0 to 3, so 8 bytes are written
// and the end of each row's second word stays zero.
int32 ZRDataWriter::WritePackedBooleans(int32 dims, const int32 *sizes, const uInt8 *bits) {
  const int32 words = PackedBoolWordCount(dims, sizes);
  const int32 count = ArrayNumElts(dims, sizes);
  if (words < 0 || count < 0) {
    Fail(kErrArg);
    return 0;
  }
  const int32 row = dims ? sizes[dims - 1] : 1;
  bool counted;
  UPtr room = Reserve(uInt32(words) * 2, &counted);
  if (room) {
    // The loop only sets bits for true elements, so false ones and the padding at row ends rely on
    // this clearing.
    std::memset(room, 0, size_t(words) * 2);
    // These starting values make element 0 open word 0.
    int32 word = -1, bit = 16;
    for (int32 i = 0; i < count; ++i) {
      if (bit == 16 || (row && i % row == 0)) ++word, bit = 0;
      // Bits fill each byte from its top: element 9 of a row goes to the word's second byte as
      // 0x80 >> 1, that is 0x40.
      if (bits[i]) room[2 * word + bit / 8] |= uInt8(0x80 >> (bit % 8));
      ++bit;
    }
  }
  return counted ? words * 2 : 0;
}

// Writes the dimension sizes, then the elements as one run. A null handle, or sizes whose product
// overflows, is written as an empty array with every size 0; the overflow gives a warning but does
// not set the error.
int32 ZRDataWriter::WriteArray(const TypeDesc *td, UHandle h) {
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  int32 written = 0;
  int32 count = h ? ArrayNumElts(dims, reinterpret_cast<const int32 *>(*h)) : 0;
  if (count < 0) DWarn("Array number of elements overflowed");
  if (!h || count < 0) {
    for (int32 i = 0; i < dims; ++i) written += WriteInt32(0);
    return written;
  }
  for (int32 i = 0; i < dims; ++i) written += WriteInt32(LoadField<int32>(*h + 4 * i));
  // In memory the elements follow the 4 * dims bytes of sizes, moved up to the alignment of the
  // element type.
  const uInt8 *first = *h + AlignDatum(element, 4 * dims);
  // Names are skipped so that a named boolean element is packed for older versions just like a
  // plain one.
  const uInt8 code = TDCode(TDPSkipNames(element));
  if (version_ < kFirstByteBooleans && code == TypeCode::Boolean)
    return written + WritePackedBooleans(dims, reinterpret_cast<const int32 *>(*h), first);
  return written + Write(element, first, count);
}

// The record holds the address of the first element, then a size and a stride for each dimension,
// at 4 + 8 * i and 8 + 8 * i. The output has the layout of WriteArray, sizes first, but elements
// are written one at a time because strides may leave gaps between them.
int32 ZRDataWriter::WriteSubArray(const TypeDesc *td, const uInt8 *record) {
  DWarn("Why are we flattening a subarray");
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  std::vector<int32> sizes(static_cast<size_t>(dims)), strides(static_cast<size_t>(dims));
  for (int32 i = 0; i < dims; ++i) {
    sizes[size_t(i)] = LoadField<int32>(record + 4 + 8 * i);
    strides[size_t(i)] = LoadField<int32>(record + 8 + 8 * i);
  }
  const int32 count = ArrayNumElts(dims, sizes.data());
  int32 written = 0;
  if (count < 0) DWarn("Array number of elements overflowed");
  for (int32 i = 0; i < dims; ++i) written += WriteInt32(count < 0 ? 0 : sizes[size_t(i)]);
  const uInt8 *first = LoadField<const uInt8 *>(record);
  if (count <= 0 || !first) return written;
  std::vector<int32> index(size_t(dims), 0);
  for (int32 n = 0; n < count; ++n) {
    // Strides are in bytes. With sizes 2 by 3 and strides 12 and 4, the offsets are 0, 4, 8, 12,
    // 16 and 20.
    const uInt8 *p = first;
    for (int32 i = 0; i < dims; ++i) p += int64(index[size_t(i)]) * strides[size_t(i)];
    written += Write(element, p, 1);
    // Counts up like an odometer, last dimension fastest: an index that reaches its size returns
    // to 0 and carries to the dimension before it, and the first one that does not ends the loop.
    for (int32 i = dims - 1; i >= 0 && ++index[size_t(i)] == sizes[size_t(i)]; --i) index[size_t(i)] = 0;
  }
  return written;
}

int32 ZRDataWriter::WriteRefnums(const TypeDesc *td, const uInt8 *data, int32 count) {
  const uInt16 kind = TDGetU16(td, 4);
  int32 written = 0;
  for (int32 i = 0; i < count && !error_; ++i) {
    const uInt32 cookie = LoadField<uInt32>(data + 4 * i);
    if (kind == 6 || kind == 10) {
      if (version_ > kLastRefnumSkipping)
        DWarn("Flattening for a version(%lx) that should not have this type!", long(version_));
      // For these two kinds the cookie is dropped and zero written whatever its value; a version
      // after kLastRefnumSkipping only adds the warning.
      written += WriteUInt32(0);
    } else if (IsNamedRefnumKind(kind)) {
      // Names come from the named-reference registry and class blocks from
      // the generic classes; neither is built, so only the reference that
      // names nothing can be written.
      if (cookie != 0 || kind == 26 || kind == 28 || kind == 29) {
        // Kinds 26, 28 and 29 fail even when the cookie is zero.
        Fail(kErrNotSupported);
        return written;
      }
      written += WriteInt32(0);
    } else {
      written += WriteUInt32(cookie);
    }
  }
  return written;
}

// count values of the type, by the kind of its descriptor. The walk is a
// class local to this member, so that its handlers reach the writer's
// private parts; Write is its entry and recursion point and writes nothing
// once in error or for no values. The kinds whose size DataSize may warn
// about (external objects, unions, functions, measurements around them)
// ask it first, as the writer always has, so that its warning still comes
// before the writer's own.
int32 ZRDataWriter::Write(const TypeDesc *td, const uInt8 *data, int32 count) {
  struct Walk : DatumWalk<Walk, int32> {
    ZRDataWriter &w;

    // Visits made through this walk go back to Write, so its checks for an earlier error and for
    // no values hold at every level of nesting.
    int32 Visit(const TypeDesc *td, const uInt8 *data, int32 count) { return w.Write(td, data, count); }

    int32 Number(const TypeDesc *td, const uInt8 *data, int32 count) {
      return w.WriteNumbers(TDCode(td), data, count);
    }
    int32 String(const TypeDesc *td, const uInt8 *data, int32 count) {
      // A negative result means the plan did not write the values, so they go one by one below;
      // zero or more is the finished byte count.
      const int32 planned = w.WritePlanned(StringPlan(), td, data, count);
      if (planned >= 0) return planned;
      int32 written = 0;
      for (int32 i = 0; i < count; ++i) {
        LStrHandle h = LoadField<LStrHandle>(data + 4 * i);
        written += w.WriteLStr(h ? *h : nullptr);
      }
      return written;
    }
    // Void writes nothing; the empty wrapper is written as its bytes (none).
    int32 Empty(const TypeDesc *td, const uInt8 *data, int32 count) {
      return TDCode(td) == TypeCode::Void ? 0 : Flat(td, data, count);
    }
    int32 Boolean(const TypeDesc *, const uInt8 *data, int32 count) {
      // In the byte form the memory and flat layouts are the same, so the whole run is copied at
      // once. In the older form WriteArray packs array elements itself, and a run arriving here
      // takes two bytes per value.
      if (w.version_ >= kFirstByteBooleans) return w.WriteBytes(data, count);
      if (count > 1) DWarn("Packed bool arrays should not come here");
      int32 written = 0;
      for (int32 i = 0; i < count; ++i) written += w.WriteBool(data[i]);
      return written;
    }
    int32 Boolean16(const TypeDesc *, const uInt8 *data, int32 count) {
      DWarn("can't flatten old-style boolean");
      return w.WriteBytes(data, 2 * count);
    }
    int32 SubString(const TypeDesc *, const uInt8 *data, int32 count) {
      int32 written = 0;
      for (int32 i = 0; i < count; ++i) {
        // Each record is 12 bytes: the address of the characters, the length at 4 and the stride
        // at 8. The flat form is that of a string, the length and then the characters.
        const uInt8 *record = data + 12 * i;
        const int32 length = LoadField<int32>(record + 4);
        if (LoadField<int32>(record + 8) != 1) DWarn("substring stride == %ld?", long(LoadField<int32>(record + 8)));
        written += w.WriteInt32(length);
        if (length > 0) written += w.WriteBytes(LoadField<const uInt8 *>(record), length);
      }
      return written;
    }
    int32 Path(const TypeDesc *, const uInt8 *data, int32 count) {
      int32 written = 0;
      for (int32 i = 0; i < count; ++i) written += w.WritePath(LoadHandle(data + 4 * i));
      return written;
    }
    int32 Array(const TypeDesc *td, const uInt8 *data, int32 count) {
      int32 written = 0;
      for (int32 i = 0; i < count; ++i) written += w.WriteArray(td, LoadHandle(data + 4 * i));
      return written;
    }
    int32 SubArray(const TypeDesc *td, const uInt8 *data, int32 count) {
      const int32 size = DataSize(td);
      int32 written = 0;
      for (int32 i = 0; i < count; ++i) written += w.WriteSubArray(td, data + int64(size) * i);
      return written;
    }
    // Clusters go by their plan where they have one.
    int32 Cluster(const TypeDesc *td, const uInt8 *data, int32 count) {
      if (const auto plan = FlatPlanOf(td)) {
        const int32 written = w.WritePlanned(*plan, td, data, count);
        if (written >= 0) return written;
      }
      const int32 size = DataSize(td);
      // When the sole element fills the cluster, count clusters lie in memory like count elements.
      // Passing them on as one run lets a cluster of one number be converted in a single
      // reservation.
      if (IsSoleElementCluster(td, size)) return w.Write(td + 6, data, count);
      return Elements(td, data, count, size);
    }
    int32 Optional(const TypeDesc *td, const uInt8 *data, int32 count) {
      return Elements(td, data, count, DataSize(td));
    }
    int32 Variant(const TypeDesc *, const uInt8 *data, int32 count) {
      int32 written = 0;
      if (w.version_ < kFirstVariantForm) {
        // Versions before kFirstVariantForm get four zero words, 16 bytes, in place of each
        // variant; NullFlatSizeWalk gives the same size.
        for (int32 i = 0; i < count; ++i)
          for (int32 word = 0; word < 4; ++word) written += w.WriteUInt32(0);
        return written;
      }
      for (int32 i = 0; i < count && !w.error_; ++i) {
        const ZrVariant *v = LoadField<const ZrVariant *>(data + 4 * i);
        // A null variant passes this check and goes on to ZrVariantFlatten; only a non-null one
        // that is not sane fails.
        if (v && !v->IsSane()) {
          w.Fail(kErrArg);
          return written;
        }
        written += ZrVariantFlatten(v, &w);
      }
      return written;
    }
    int32 Measure(const TypeDesc *td, const uInt8 *data, int32 count) {
      DataSize(td);
      // A timestamp is converted as one 128-bit value. Other measurements go by the type they
      // wrap, at td + 6, unless an older version needs its own waveform layout.
      if (IsTimestampValue(td)) {
        bool counted;
        if (UPtr room = w.Reserve(uInt32(16) * uInt32(count), &counted))
          for (int32 i = 0; i < count; ++i) w.table_->Out128(data + 16 * i, room + 16 * i);
        return counted ? 16 * count : 0;
      }
      if (w.version_ < kFirstNewWaveforms && (TDIsWaveform(td) || TDIsDigitalWaveform(td)))
        return w.WriteOlderWaveforms(td, data, count);
      return w.Write(td + 6, data, count);
    }
    int32 Refnum(const TypeDesc *td, const uInt8 *data, int32 count) { return w.WriteRefnums(td, data, count); }
    int32 ExtObject(const TypeDesc *td, const uInt8 *, int32) {
      DataSize(td);
      if (TDGetU16(td, 4) == 1) {
        w.Fail(kErrNotSupported);  // automation objects are not built
        return 0;
      }
      DWarn("Unknown ExtDataTypeKind(%d) in ZRDataWriter::WriteData", int(TDGetU16(td, 4)));
      w.Fail(kErrBadData);
      return 0;
    }
    int32 Union(const TypeDesc *td, const uInt8 *, int32) {
      DataSize(td);
      return Unsupported(td);
    }
    int32 Function(const TypeDesc *td, const uInt8 *, int32) {
      DataSize(td);
      return Unsupported(td);
    }
    // Handles and pointers are addresses in this process: they are never
    // written out. Every other datum is written as its bytes.
    int32 AZHandle(const TypeDesc *td, const uInt8 *data, int32 count) { return Flat(td, data, count); }
    int32 Flat(const TypeDesc *td, const uInt8 *data, int32 count) {
      const int32 size = DataSize(td);
      if (TDHasHandles(td, 0) || IsPointerCode(TDCode(td))) return Unsupported(td);
      return w.WriteBytes(data, size * count);
    }

    // Writes the elements in descriptor order, one value at a time, with size as the step between
    // values. Returning true from the callback ends the walk at the first error; for any values
    // left, Write returns 0.
    int32 Elements(const TypeDesc *td, const uInt8 *data, int32 count, int32 size) {
      int32 written = 0;
      for (int32 i = 0; i < count; ++i)
        ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
          written += w.Write(e, data + int64(size) * i + offset, 1);
          return w.error_ != kErrNone;
        });
      return written;
    }
    int32 Unsupported(const TypeDesc *td) {
      DWarn("Unsupported type (0x%x) in ZRDataWriter::WriteData", unsigned(TDCode(td)));
      w.Fail(kErrArg);
      return 0;
    }
  };
  if (error_ || count <= 0) return 0;
  Walk walk{{}, *this};
  return VisitDatum(walk, td, data, count);
}

// The checked entry for callers: Write does not test for null itself. Null data is accepted only
// for Void, also under names, because Void reads nothing.
int32 ZRDataWriter::WriteData(const TypeDesc *td, const void *data, int32 count) {
  if (!td) {
    Fail(kErrArg);
    return 0;
  }
  if (!data && TDCode(TDPSkipNames(td)) != TypeCode::Void) {
    DWarn("invalid call to ZRDataWriter::WriteData");
    Fail(kErrArg);
    return 0;
  }
  return Write(td, static_cast<const uInt8 *>(data), count);
}

namespace {

// The part of a value's flat size that does not depend on the value (-1
// when it overflows): numbers and fixed parts in full, strings and arrays
// by their bounds and fixed dimensions, every other datum as its bytes.
struct NullFlatSizeWalk : DatumWalk<NullFlatSizeWalk, int64> {
  uInt32 version;

  int64 Number(const TypeDesc *td) { return FlatNumSize(TDCode(td)); }
  // A string of fixed bound 10 counts 14 bytes, the length and its characters; any other counts
  // only the 4 of its length.
  int64 String(const TypeDesc *td) {
    const int32 bound = TDGetI32(td, 4);
    return BoundIsFixed(bound) ? 4 + int64(BoundCount(bound)) : 4;
  }
  int64 Path(const TypeDesc *) { return 12; }
  int64 SubString(const TypeDesc *) { return 4; }
  int64 Boolean(const TypeDesc *) { return version < kFirstByteBooleans ? 2 : 1; }
  int64 Variant(const TypeDesc *) { return version < kFirstVariantForm ? 16 : 8; }
  int64 Refnum(const TypeDesc *) { return 4; }
  // Elements count only when every dimension is fixed: a fixed 2 by 3 array of 8-byte numbers
  // gives 8 + 6 * 8 = 56, and one with a variable dimension just the 8 bytes of its sizes.
  int64 Array(const TypeDesc *td) {
    const ArrayShape shape = ShapeOf(td);
    int64 size = 4 * int64(shape.dims);
    if (shape.allFixed && shape.dims > 0) {
      if (shape.overflow) return -1;
      const int64 element = Visit(TDPArrayElement(td));
      if (element < 0) return -1;
      size += shape.capacity * element;
    }
    return size;
  }
  int64 SubArray(const TypeDesc *td) { return Array(td); }
  int64 Cluster(const TypeDesc *td) {
    int64 sum = 0;
    bool overflow = false;
    // One element of -1 makes the whole cluster -1 and stops the walk; the sum is then thrown
    // away.
    ForEachElement(td, [&](const TypeDesc *e, int32) {
      const int64 n = Visit(e);
      overflow |= n < 0;
      sum += n;
      return overflow;
    });
    return overflow ? -1 : sum;
  }
  int64 Measure(const TypeDesc *td) {
    if (IsTimestampValue(td)) return 16;
    const int64 inner = Visit(td + 6);
    if (inner < 0 || version >= kFirstNewWaveforms || !(TDIsWaveform(td) || TDIsDigitalWaveform(td))) return inner;
    return inner + OlderWaveformFlatSizeChange(td);
  }
  int64 AZHandle(const TypeDesc *td) { return Flat(td); }
  int64 Union(const TypeDesc *td) { return Flat(td); }
  int64 Flat(const TypeDesc *td) { return DataSize(td); }
};

}  // namespace

// Without data the size comes from the type alone, with -1 when it does not fit an int32. With
// data it is a trial run of Write that counts but stores nothing.
int32 ZRDataWriter::FlatSize(const TypeDesc *td, const void *data) {
  if (!td) return 0;
  if (!data) {
    NullFlatSizeWalk walk;
    walk.version = version_;
    const int64 n = walk.Visit(td);
    return n < 0 || n > 0x7FFFFFFF ? -1 : int32(n);
  }
  // The sink must be put back after the trial run, or later writes would only be counted. An error
  // met in the run stays in the writer, and a writer already in error gets 0.
  OutputBuf *sink = SetSink(nullptr);
  const int32 n = Write(td, static_cast<const uInt8 *>(data), 1);
  SetSink(sink);
  return n;
}

int32 ZRDataWriter::WriteTD(const TypeDesc *td) {
  if (error_) return 0;
  int32 size = TDSize(td);
  // Older versions get the descriptor in their layout, made in a copy.
  UPtr older = nullptr;
  if (version_ != kFlattenVersion) {
    // On success size becomes that of the copy, so the reservation and the memcpy below match the
    // descriptor written and not the one passed in.
    if (MgErr err = TDMutatedForVersion(td, size, version_, true, &older, &size)) {
      Fail(err);
      return 0;
    }
    td = older;
  }
  bool counted;
  // The stored form is made in the output, so the descriptor itself is
  // never changed and other threads may read it meanwhile.
  if (UPtr room = Reserve(uInt32(size), &counted)) {
    std::memcpy(room, td, size_t(size));
    if (MgErr err = TDStandardizeWithin(room, size, 1, version_, nullptr)) Fail(err);
  }
  // The copy belongs to this call and is needed until the memcpy is done. For the current version
  // older stays null and the caller's descriptor is left alone.
  if (older) DSDisposePtr(older);
  return counted ? size : 0;
}
