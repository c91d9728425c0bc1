// The stream callbacks of the three stream kinds of a libmng handle
// (file, relocatable handle, pointer block), each reading and writing
// through the handle's ZRMNGUserData. Installed by ZRMNGSetFileIOCallbacks
// and its siblings; declared here so that each can be driven alone.
#pragma once

#include "draw/codecs/mng_stream.h"

namespace mng_stream_io {
mng_bool FileOpen(mng_handle handle);
mng_bool FileClose(mng_handle handle);
mng_bool FileRead(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p read);
mng_bool FileWrite(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p written);

mng_bool HandleOpen(mng_handle handle);
mng_bool HandleClose(mng_handle handle);
mng_bool HandleRead(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p read);
mng_bool HandleWrite(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p written);

mng_bool PtrOpen(mng_handle handle);
mng_bool PtrClose(mng_handle handle);
mng_bool PtrRead(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p read);
mng_bool PtrWrite(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p written);

// A memory stream written from nothing starts with this many bytes.
constexpr int32 kFirstWriteCapacity = 12000;
// A memory stream that runs out of room grows by the write plus this.
constexpr int32 kWriteGrowthSlack = 6000;
}  // namespace mng_stream_io
