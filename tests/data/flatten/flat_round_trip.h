// A value's flattened bytes and the reading of bytes back into a value, as
// the flatten tests compare them with bytes written by hand.
#pragma once

#include <gtest/gtest.h>

#include "fixtures/flat_builder.h"
#include "zr/bin_data.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/streams.h"

// The bytes FlattenToLStr writes at flags, which must succeed and be as
// many as FlatSizeFlags says.
inline flat::Bytes Flatten(const TypeDesc *td, const void *data, int32 flags = 0) {
  LStrHandle h = nullptr;
  EXPECT_EQ(FlattenToLStr(&h, td, data, flags), kErrNone);
  flat::Bytes out;
  if (h) {
    out.assign(LStrBuf(*h), LStrBuf(*h) + (*h)->cnt);
    EXPECT_EQ(FlatSizeFlags(td, data, flags), (*h)->cnt);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
  }
  return out;
}

// Reads bytes into data at the version the flags name; the reader's error,
// and in *used the bytes it took.
inline MgErr Unflatten(const flat::Bytes &bytes, const TypeDesc *td, void *data, int32 flags = 0,
                       int32 *used = nullptr) {
  MemInputBuf source(bytes.empty() ? nullptr : bytes.data(), int32(bytes.size()));
  ZRDataReader reader(&source, FlattenVersionOfFlags(flags), uInt8(flags & 0x80), &kBigEndianizer);
  const int32 n = reader.ReadData(td, data, 1);
  if (used) *used = n;
  return reader.Error();
}
