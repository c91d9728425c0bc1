// The doors to the flattened form: sizing, flattening into buffers,
// strings and handles, and unflattening with clean-up after a failure.
#include <cstring>

#include "data/xml/xml_data.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/output_buf.h"
#include "zr/typed_data.h"

// Binary conversions run through a writer or reader made on the stack for one call, bound to
// big-endian order and to the version its flags give, so no state outlives the call. A writer
// without a sink only counts bytes, which is how a size is learned before memory is obtained for
// it. On the way in, a failure travels as a byte count greater than the input's size until the
// string functions turn it into an error code. The XML pair at the end passes its work to the XML
// converter.
int32 FlatSizeFlags(const TypeDesc *td, const void *data, int32 flags) {
  ZRDataWriter writer(nullptr, FlattenVersionOfFlags(flags), &kBigEndianizer);
  return writer.FlatSize(td, data);
}

int32 FlatSize(const TypeDesc *td, const void *data) { return FlatSizeFlags(td, data, 0); }

UPtr FlattenDataFlags(UPtr buffer, const TypeDesc *td, const void *data, int32 flags) {
  // No length comes with the buffer, so the caller must have made room for what FlatSizeFlags
  // gives for the same descriptor, data and flags.
  StaticOutputBuf sink(buffer, -1);
  ZRDataWriter writer(&sink, FlattenVersionOfFlags(flags), &kBigEndianizer);
  writer.WriteData(td, data, 1);
  return buffer + sink.Position();
}

UPtr FlattenData(UPtr buffer, const TypeDesc *td, const void *data) { return FlattenDataFlags(buffer, td, data, 0); }

namespace {
// The value sized first, the string given that size.
MgErr FlattenToSizedLStr(LStrHandle *out, const TypeDesc *td, const void *data, uInt32 version) {
  ZRDataWriter writer(nullptr, version, &kBigEndianizer);
  const int32 size = writer.FlatSize(td, data);
  if (MgErr err = writer.Error()) return err;
  if (size < 0 || size >= kMaxArrayBytes) return kErrMemFull;
  UHandle h = reinterpret_cast<UHandle>(*out);
  // The 4 extra bytes hold the string's count. The handle is worked on in a local copy, so a
  // failure here leaves *out as it was.
  if (MgErr err = DSSetHandleSizeOrNew(&h, size + 4)) return err;
  *out = reinterpret_cast<LStrHandle>(h);
  (**out)->cnt = size;
  // The block is looked up only after the resize, which may have moved it.
  StaticOutputBuf sink(*h + 4, size);
  writer.SetSink(&sink);
  writer.WriteData(td, data, 1);
  return writer.Error();
}
}  // namespace

// Into a string that has room for the bytes, in one pass: sizing the
// value first would read every string it holds twice. Where the string
// has too little room (or none is given), the value is sized first.
MgErr FlattenToLStr(LStrHandle *out, const TypeDesc *td, const void *data, int32 flags) {
  if (!out) return kErrNone;
  const uInt32 version = FlattenVersionOfFlags(flags);
  if (!*out) return FlattenToSizedLStr(out, td, data, version);
  LStrOutputBuf room(reinterpret_cast<UHandle>(*out));
  ZRDataWriter writer(&room, version, &kBigEndianizer);
  writer.WriteData(td, data, 1);
  MgErr err = writer.Error();
  // Running out of room overrides whatever error the writer holds: the attempt is dropped and the
  // value written again from its start.
  if (room.Full())
    err = FlattenToSizedLStr(out, td, data, version);
  else if (!err)
    err = room.Finish();
  // The bytes written before the error are not a value.
  if (err) (**out)->cnt = 0;
  return err;
}

MgErr FlattenToLStrAt(LStrHandle *out, UHandle tdHandle, int32 tdOffset, const void *data, int32 flags) {
  if (!tdHandle || !*tdHandle) return kErrArg;
  return FlattenToLStr(out, *tdHandle + tdOffset, data, flags);
}

// The handle holds the flat bytes alone, with no count before them. Null reports a failure; a
// handle the caller passed in is not disposed here and remains the caller's.
UHandle FlattenToAZHandle(UHandle handle, const TypeDesc *td, const void *data, int32 flags) {
  ZRDataWriter writer(nullptr, FlattenVersionOfFlags(flags), &kBigEndianizer);
  const int32 size = writer.FlatSize(td, data);
  if (writer.Error() || size < 0) return nullptr;
  if (handle) {
    if (AZSetHandleSize(handle, size) != kErrNone) return nullptr;
  } else if (!(handle = AZNewHClr(size_t(size)))) {
    return nullptr;
  }
  StaticOutputBuf sink(*handle, size);
  writer.SetSink(&sink);
  writer.WriteData(td, data, 1);
  return handle;
}

// size counts the bytes from offset on, not from the start of buffer. An error returns size + 1,
// which no good read can reach: with size 10, success gives 0 to 10 and failure 11.
int32 UnflattenDataCore(const uInt8 *buffer, int32 offset, const TypeDesc *td, void *data, int32 size, int32 flags) {
  MemInputBuf source(buffer ? buffer + offset : nullptr, size);
  ZRDataReader reader(&source, FlattenVersionOfFlags(flags), uInt8(flags & kFlatArraysVariable), &kBigEndianizer);
  reader.ReadData(td, data, 1);
  return reader.Error() ? size + 1 : source.Position();
}

int32 UnflattenDataOrFree(const uInt8 *buffer, int32 offset, const TypeDesc *td, void *data, int32 size,
                          int32 flags) {
  const int32 used = UnflattenDataCore(buffer, offset, td, data, size, flags);
  // A failed read may have filled part of the value, so its whole extent is deflated. The count is
  // still returned, so callers see the failure.
  if (used > size && data && td) {
    uInt8 *value = static_cast<uInt8 *>(data);
    DeflateSubData(td, value, value + DataSize(td));
  }
  return used;
}

MgErr UnflattenFromLStr(LStrHandle text, const TypeDesc *td, void *data, int32 flags) {
  const uInt8 *bytes = text ? LStrBuf(*text) : nullptr;
  const int32 size = text ? (*text)->cnt : 0;
  // Bytes left over are no error: a 4-byte number read from a 12-byte string uses 4, which is not
  // past 12. The reader's own error code is replaced by kErrArg.
  return UnflattenDataOrFree(bytes, 0, td, data, size, flags) > size ? kErrArg : kErrNone;
}

MgErr UnflattenFromLStrCallerFlags(LStrHandle text, const TypeDesc *td, void *data, int32 callerFlags) {
  return UnflattenFromLStr(text, td, data, FlattenFlagsOfCallerFlags(callerFlags));
}

MgErr UnflattenAtOffset(LStrHandle text, const int32 *offset, uInt8 *base, const TypeDesc *td, int32 callerFlags) {
  if (!offset || !base) return kErrArg;
  return UnflattenFromLStrCallerFlags(text, td, base + *offset, callerFlags);
}

UPtr FlattenArrayGather(UPtr buffer, const TypeDesc *element, int32 dims, const int32 *sizes, int32 pieces,
                        const FlattenPiece *piece) {
  if (dims <= 0) return buffer;
  const int32 expected = ArrayNumElts(dims, sizes);
  if (expected < 0) {
    DWarn("FlattenArrayGather array to big?");
    return buffer;
  }
  // The sizes go first, one big-endian i32 per dimension, as ReadArray expects them: sizes 2 and 3
  // take 8 bytes and announce 6 elements.
  for (int32 i = 0; i < dims; ++i) {
    const uInt32 size = uInt32(sizes[i]);
    kBigEndianizer.Out32(&size, buffer);
    buffer += 4;
  }
  const int32 step = DataSize(element);
  int32 written = 0;
  for (int32 p = 0; p < pieces; ++p) {
    const uInt8 *data = static_cast<const uInt8 *>(piece[p].data);
    for (int32 i = 0; i < piece[p].count; ++i, data += step, ++written) {
      // More elements than the sizes say would run past the caller's buffer.
      if (written == expected) DAbort("FlattenArrayGather expected %d but wrote %d", int(expected), int(written + 1));
      // The returned pointer is where the next element starts, since flat lengths can differ
      // between elements while step in memory stays the same.
      buffer = FlattenData(buffer, element, data);
    }
  }
  if (written < expected) DWarn("FlattenArrayGather expected %d but wrote %d", int(expected), int(written));
  return buffer;
}

MgErr FlattenToXML(LStrHandle *out, const TypeDesc *td, const void *data, int32 flags) {
  return XMLFlattenData(out, td, data, flags);
}

MgErr UnflattenFromXML(LStrHandle *text, const TypeDesc *td, void *data, int32 callerFlags) {
  if (!text || !*text) return kErrXMLNoText;
  if (data) return XMLUnflattenData(*text, data, td, (**text)->cnt, callerFlags);
  // Without a destination the text is still read, into a scratch value
  // that is emptied and dropped afterwards.
  const int32 size = DataSize(td);
  if (size < 0) return kErrArg;
  alignas(8) uInt8 inPlace[256];
  uInt8 *scratch = inPlace;
  // A value of 256 bytes still fits in place; one of 257 takes a block of its own.
  if (size_t(size) > sizeof inPlace) {
    if (!(scratch = DSNewPClr(size_t(size)))) return kErrMemFull;
  } else {
    // The scratch value is deflated even after a failed read, so slots never filled must hold
    // zeros, not stray handles.
    std::memset(inPlace, 0, sizeof inPlace);
  }
  const MgErr err = XMLUnflattenData(*text, scratch, td, (**text)->cnt, callerFlags);
  // Deflating comes before the block is dropped, because it reads the handles stored there.
  DeflateData(td, scratch, scratch + size);
  if (scratch != inPlace) DSDisposePtr(scratch);
  return err;
}
