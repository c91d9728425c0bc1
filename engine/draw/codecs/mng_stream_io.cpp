// Stream callbacks of libmng handles. Reads from memory report only the
// bytes that are there: a request past the end gets what is left, which
// libmng takes as the end of the stream, never bytes beyond the block.
#include "draw/codecs/mng_stream_io.h"

#include <cstring>

#include "zr/errors.h"
#include "zr/memory.h"

namespace mng_stream_io {
namespace {
// Octal: read and write for owner, group and others. It is passed where a file is created and
// plays no part in opening an existing one.
constexpr int32 kCreatePermissions = 0666;

// Bytes a memory read may take: what the request asks for, cut to what
// the block holds past the position.
int32 BytesLeft(const ZRMNGUserData &user, mng_uint32 count) {
  // With capacity 100 and position 90, a request for 32 bytes gets 10, and the next one gets 0.
  // The subtraction is 64-bit so that it cannot overflow, and a position past the end counts as
  // nothing left.
  const int64_t left = int64_t(user.capacity) - int64_t(user.position);
  if (left <= 0) return 0;
  return int32(int64_t(count) < left ? int64_t(count) : left);
}

// The capacity a write of count bytes needs, 0 when it does not fit an
// int32.
int32 GrownCapacity(const ZRMNGUserData &user, mng_uint32 count) {
  // Grows from the capacity and not from the position, so the result has room for the write
  // wherever the position stands within the block. At capacity 12000 a write of 5000 gives 12000 +
  // 5000 + 6000 = 23000; the slack spares a reallocation at each small write that follows.
  const int64_t grown = int64_t(user.capacity) + int64_t(count) + kWriteGrowthSlack;
  return grown > INT32_MAX ? 0 : int32(grown);
}

// A write that exactly fills the block needs no room. Once this is false, count is at most
// capacity - position, which is why the writers may narrow it to int32.
bool NeedsRoom(const ZRMNGUserData &user, mng_uint32 count) {
  return int64_t(user.capacity) - int64_t(user.position) < int64_t(count);
}
}  // namespace

// -- Files --

mng_bool FileOpen(mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return MNG_FALSE;
  // A mode other than kZRMNGCreateFile is passed to FMOpen as its access argument, so values of
  // ZRMNGStreamMode used with files have to make sense there too.
  const MgErr err = user->mode == kZRMNGCreateFile
                        ? FCreateAlways(&user->file, user->path, kCreatePermissions, kAccessWrite, kDenyNone, nullptr)
                        : FMOpen(&user->file, user->path, user->mode, kDenyNone);
  return err == kErrNone ? MNG_TRUE : MNG_FALSE;
}

mng_bool FileClose(mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  // Closing a stream that is not open counts as success, so a second close does no harm.
  if (!user || !user->file) return MNG_TRUE;
  const MgErr err = FMClose(user->file);
  // Cleared even when FMClose fails, so that the same file is not closed twice and later reads and
  // writes are refused.
  user->file = nullptr;
  return err == kErrNone ? MNG_TRUE : MNG_FALSE;
}

// FMRead counts in int32, so a larger request is refused before the cast. *read holds what arrived
// even when the result is MNG_FALSE.
mng_bool FileRead(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p read) {
  *read = 0;
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !user->file || count > INT32_MAX) return MNG_FALSE;
  int32 actual = 0;
  const MgErr err = FMRead(user->file, int32(count), &actual, static_cast<UPtr>(buffer));
  *read = mng_uint32(actual);
  return err == kErrNone ? MNG_TRUE : MNG_FALSE;
}

// Has the same int32 limit as FileRead and likewise reports the bytes written along with a
// failure.
mng_bool FileWrite(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p written) {
  *written = 0;
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !user->file || count > INT32_MAX) return MNG_FALSE;
  int32 actual = 0;
  const MgErr err = FMWrite(user->file, int32(count), &actual, buffer);
  *written = mng_uint32(actual);
  return err == kErrNone ? MNG_TRUE : MNG_FALSE;
}

// -- Relocatable handles --

mng_bool HandleOpen(mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return MNG_FALSE;
  if (user->mode != kZRMNGWriteMemory || user->capacity != 0) return MNG_TRUE;
  UHandle bytes = AZNewHandle(kFirstWriteCapacity);
  if (!bytes) return MNG_FALSE;
  user->buffer = bytes;
  user->capacity = kFirstWriteCapacity;
  user->position = 0;
  return MNG_TRUE;
}

// A written stream's handle is cut to the bytes written. A read leaves the
// caller's handle as it is, whatever part of it libmng read.
mng_bool HandleClose(mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return MNG_FALSE;
  if (user->mode != kZRMNGWriteMemory || !user->buffer) return MNG_TRUE;
  // Until here the handle may be larger than its content: 12000 bytes allocated for 300 written
  // become 300. The position is the count of bytes written.
  if (AZSetHandleSize(static_cast<UHandle>(user->buffer), user->position) != kErrNone) return MNG_FALSE;
  user->capacity = user->position;
  return MNG_TRUE;
}

mng_bool HandleRead(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p read) {
  *read = 0;
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !user->buffer) return MNG_FALSE;
  const int32 n = BytesLeft(*user, count);
  // The handle is dereferenced at each call, since the block can have moved since the last one. At
  // the end of the data n is 0 and the position stays put.
  std::memcpy(buffer, *static_cast<UHandle>(user->buffer) + user->position, size_t(n));
  user->position += n;
  *read = mng_uint32(n);
  return MNG_TRUE;
}

mng_bool HandleWrite(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p written) {
  *written = 0;
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !user->buffer) return MNG_FALSE;
  if (NeedsRoom(*user, count)) {
    const int32 grown = GrownCapacity(*user, count);
    // The record's capacity changes after the resize has worked, so a refused write leaves
    // position and capacity as they were.
    if (!grown || AZSetHandleSize(static_cast<UHandle>(user->buffer), grown) != kErrNone) return MNG_FALSE;
    user->capacity = grown;
  }
  // Dereferenced after the resize above, which may have moved the block; an address taken earlier
  // would be stale.
  std::memcpy(*static_cast<UHandle>(user->buffer) + user->position, buffer, count);
  user->position += int32(count);
  *written = count;
  return MNG_TRUE;
}

// -- Pointer blocks --

mng_bool PtrOpen(mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return MNG_FALSE;
  if (user->mode != kZRMNGWriteMemory || user->capacity != 0) return MNG_TRUE;
  UPtr bytes = AZNewPtr(kFirstWriteCapacity);
  if (!bytes) return MNG_FALSE;
  user->buffer = bytes;
  user->capacity = kFirstWriteCapacity;
  user->position = 0;
  return MNG_TRUE;
}

// A pointer block is trimmed by copying, so its address changes: the finished bytes must be taken
// from the record after the close, not from a pointer saved before. If the copy cannot be
// allocated, the old block stays in the record.
mng_bool PtrClose(mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return MNG_FALSE;
  if (user->mode != kZRMNGWriteMemory || !user->buffer) return MNG_TRUE;
  UPtr exact = AZNewPClr(size_t(user->position));
  if (!exact) return MNG_FALSE;
  std::memcpy(exact, user->buffer, size_t(user->position));
  (void)AZDisposePtr(static_cast<UPtr>(user->buffer));
  user->buffer = exact;
  user->capacity = user->position;
  return MNG_TRUE;
}

mng_bool PtrRead(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p read) {
  *read = 0;
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !user->buffer) return MNG_FALSE;
  const int32 n = BytesLeft(*user, count);
  std::memcpy(buffer, static_cast<uInt8 *>(user->buffer) + user->position, size_t(n));
  user->position += n;
  *read = mng_uint32(n);
  return MNG_TRUE;
}

// Growing moves the bytes to a new block, so addresses inside the old one end here. The old block
// is freed after the copy, and a failed allocation returns with the written data still in place.
mng_bool PtrWrite(mng_handle handle, mng_ptr buffer, mng_uint32 count, mng_uint32p written) {
  *written = 0;
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !user->buffer) return MNG_FALSE;
  if (NeedsRoom(*user, count)) {
    const int32 grown = GrownCapacity(*user, count);
    UPtr bigger = grown ? AZNewPClr(size_t(grown)) : nullptr;
    if (!bigger) return MNG_FALSE;
    // Copies the bytes written so far, not the whole old capacity; what lies past the position has
    // no content yet.
    std::memcpy(bigger, user->buffer, size_t(user->position));
    (void)AZDisposePtr(static_cast<UPtr>(user->buffer));
    user->buffer = bigger;
    user->capacity = grown;
  }
  std::memcpy(static_cast<uInt8 *>(user->buffer) + user->position, buffer, count);
  user->position += int32(count);
  *written = count;
  return MNG_TRUE;
}
}  // namespace mng_stream_io
