// The ring buffer of queues and notifiers. Every slot always holds a valid
// value of the element type; elements move in and out by exchanging bytes
// with the caller's buffer, so an insertion hands back the slot's previous
// contents and a removal leaves the remover's previous value in the slot.
#include <climits>
#include <cstring>

#include "exec/queues/queues_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {
constexpr int32 kFirstAutomatic = 1024;
constexpr int32 kDoublingLimit = 131072;
constexpr int32 kLinearStep = 262144;

// Gives the next capacity for automatic growth: 0 becomes 1024, 65536 doubles to 131072, and from
// there each step adds 262144, so 131072 becomes 393216. The check before the addition caps the
// result at INT32_MAX instead of overflowing.
int32 AutomaticCapacity(int32 capacity) {
  if (capacity == 0) return kFirstAutomatic;
  if (capacity < kDoublingLimit) return capacity * 2;
  return capacity > INT32_MAX - kLinearStep ? INT32_MAX : capacity + kLinearStep;
}
}  // namespace

MechBuffer::~MechBuffer() {
  if (storage_) {
    // Empty slots hold valid values too, so the whole capacity is deflated, not just count_
    // elements. DeflateSlots and the slot size depend on td_, which is why the descriptor is freed
    // last.
    DeflateSlots(storage_, 0, capacity_);
    DSDisposePtr(storage_);
  }
  if (td_) DSDisposePtr(td_);
}

// Works on the half-open range first to last of a given block, because Allocate also uses it on a
// block that is not storage_ yet. A slot that fails is reported and the loop goes on.
void MechBuffer::DeflateSlots(uInt8 *block, int32 first, int32 last) {
  if (!td_) return;
  for (int32 i = first; i < last; ++i) {
    uInt8 *slot = block + size_t(i) * size_t(elementSize_);
    if (DeflateData(td_, slot, slot + elementSize_) < 0) DWarn("cannot deflate buffer. position %5d", int(i));
  }
}

MgErr MechBuffer::Init(int32 initialCapacity, int32 maximum, const TypeDesc *td, bool lossy) {
  if (!td) return kErrArg;
  td_ = DSNewPtr(size_t(TDSize(td)));
  if (!td_) return kErrMemFull;
  std::memcpy(td_, td, size_t(TDSize(td)));
  if (maximum == 0) {
    DWarn("Max space cannot be zero; changing to -1 (unbounded)");
    maximum = kMechUnbounded;
  }
  if (maximum < 0) maximum = kMechUnbounded;
  if (maximum == kMechUnbounded && lossy) {
    DWarn("Without bounds, setting lossy TRUE is meaningless.");
    lossy = false;
  }
  // The maximum is settled before it limits the initial capacity: 8 slots wanted with a maximum of
  // 3 gives 3, while a maximum of 0 has already become unbounded and limits nothing.
  if (maximum > 0 && maximum < initialCapacity) {
    DInternalWarn("Why allocate more space than needed?");
    initialCapacity = maximum;
  }
  maximum_ = maximum;
  lossy_ = lossy ? 1 : 0;
  elementSize_ = DataSize(td_);
  writeIndex_ = readIndex_ = count_ = capacity_ = 0;
  return Grow(initialCapacity);
}

MgErr MechBuffer::Allocate(int32 capacity, uInt8 **block) {
  *block = nullptr;
  // The product is taken in 64 bits so that a large capacity is refused rather than wrapped.
  const int64 bytes = int64(capacity) * int64(elementSize_);
  if (capacity <= 0 || bytes > int64(INT32_MAX)) return kErrMemFull;
  uInt8 *made = DSNewPClr(size_t(bytes ? bytes : 1));
  if (!made) return kErrMemFull;
  // Only the slots beyond the present capacity get default values. Grow overwrites the lower ones
  // with the old block's bytes, so values inflated there would be leaked.
  for (int32 i = capacity_; i < capacity; ++i) {
    if (MgErr err = InflateDefData(td_, made + size_t(i) * size_t(elementSize_))) {
      DeflateSlots(made, capacity_, i);
      DSDisposePtr(made);
      return err;
    }
  }
  *block = made;
  return kErrNone;
}

MgErr MechBuffer::Grow(int32 requested) {
  if (capacity_ == INT32_MAX || (maximum_ > 0 && capacity_ >= maximum_)) return kErrBufferFull;
  int32 target;
  if (requested < 0) {
    target = AutomaticCapacity(capacity_);
    if (maximum_ > 0 && target > maximum_) target = maximum_;
  } else {
    target = requested;
    if (maximum_ > 0 && target > maximum_) {
      DInternalWarn("Cannot allocate more space than maximum");
      target = maximum_;
    }
    if (target <= capacity_) {
      DWarn("Do not call to deallocate space.");
      return kErrArg;
    }
  }
  uInt8 *block = nullptr;
  MgErr err = Allocate(target, &block);
  // When the wanted size cannot be had, one more slot is tried, which is enough for the pending
  // insertion. Success therefore does not promise the requested capacity: a first request for 100
  // may end with 1.
  if (err && target != capacity_ + 1) {
    target = capacity_ + 1;
    err = Allocate(target, &block);
  }
  if (err) return err;
  if (storage_) {
    // Unrolls the ring so that the oldest element lands in slot 0. With capacity 4 and readIndex_
    // 3, slot 3 goes to 0 and slots 0 to 2 go to 1 to 3. All slots move, empty ones included, so
    // the old block is freed without deflating its values, which now belong to the new one.
    const size_t size = size_t(elementSize_);
    const size_t tail = size_t(capacity_ - readIndex_) * size;
    std::memcpy(block, Slot(readIndex_), tail);
    std::memcpy(block + tail, storage_, size_t(readIndex_) * size);
    DSDisposePtr(storage_);
  }
  storage_ = block;
  capacity_ = target;
  readIndex_ = 0;
  // Needs no wrap, since the new capacity is greater than count_.
  writeIndex_ = count_;
  return kErrNone;
}

void MechExchangeBlock(void *a, void *b, int32 size) { SwapBlock(a, b, size); }

MgErr MechBuffer::PutElsewhere(void *data, bool atBack) {
  if (!data) {
    DWarn("Element to add is a required input.");
    return kErrArg;
  }
  if (count_ == capacity_) {
    // In a full ring both indices name the same slot. At the back that slot holds the oldest
    // element, which is exchanged out. At the front both step back first, onto the newest: with
    // capacity 3 and indices at 1, slot 0 is replaced and becomes the next to be read. count_
    // stays as it is.
    if (capacity_ == maximum_ && lossy_) {
      if (atBack) {
        MechExchange(data, Slot(writeIndex_), elementSize_);
        writeIndex_ = Wrap(writeIndex_ + 1);
        readIndex_ = Wrap(readIndex_ + 1);
      } else {
        writeIndex_ = Wrap(writeIndex_ - 1);
        readIndex_ = Wrap(readIndex_ - 1);
        MechExchange(data, Slot(writeIndex_), elementSize_);
      }
      return kErrNone;
    }
    // A lossy buffer below its maximum also grows before it drops anything. On failure the
    // caller's data has not been touched.
    if (MgErr err = Grow(-1)) return err;
  }
  if (atBack) {
    MechExchange(data, Slot(writeIndex_), elementSize_);
    writeIndex_ = Wrap(writeIndex_ + 1);
  } else {
    readIndex_ = Wrap(readIndex_ - 1);
    MechExchange(data, Slot(readIndex_), elementSize_);
  }
  ++count_;
  return kErrNone;
}

MgErr MechBuffer::GetCopy(void *data) { return data ? CopyData(td_, Slot(readIndex_), data) : kErrNone; }

MgErr MechBuffer::ToArray(const TypeDesc *arrayTd, UHandle *array, bool copy) {
  if (!array) {
    if (count_ == 0) return kErrBufferEmpty;
    // Resetting the indices is enough to empty the buffer: the old values stay valid in their
    // slots until a later exchange hands them back or the destructor deflates them.
    if (!copy) readIndex_ = writeIndex_ = count_ = 0;
    return kErrNone;
  }
  if (*array && arrayTd) DeflateData(arrayTd, array, array + 1);
  *array = nullptr;
  if (count_ == 0) return kErrBufferEmpty;
  // The array is an int32 count followed by the elements: 3 elements of 8 bytes take 4 + 24 = 28
  // bytes.
  const int64 bytes = int64(sizeof(int32)) + int64(count_) * int64(elementSize_);
  UHandle made = bytes <= int64(INT32_MAX) ? DSNewHClr(size_t(bytes)) : nullptr;
  MgErr err = made ? kErrNone : kErrMemFull;
  if (made) *reinterpret_cast<int32 *>(*made) = count_;  // cleared elements are valid empty values
  for (int32 i = 0; !err && i < count_; ++i) err = InflateDefData(td_, *made + 4 + size_t(i) * size_t(elementSize_));
  if (err) {
    if (made) DeflateData(arrayTd, &made, &made + 1);
    // A removing call empties the buffer even when the array could not be made.
    if (!copy) readIndex_ = writeIndex_ = count_ = 0;
    return err;
  }
  for (int32 i = 0; i < count_; ++i) {
    uInt8 *element = *made + 4 + size_t(i) * size_t(elementSize_);
    uInt8 *slot = Slot(Wrap(readIndex_ + i));
    // Removal swaps the array's default values into the slots, which keeps every slot valid and
    // cannot fail halfway. A copy can fail, but it leaves the indices and the stored elements
    // alone, so only the new array is thrown away.
    if (!copy) {
      SwapBlock(slot, element, elementSize_);
    } else if ((err = CopyData(td_, slot, element)) != kErrNone) {
      DeflateData(arrayTd, &made, &made + 1);
      return err;
    }
  }
  if (!copy) readIndex_ = writeIndex_ = count_ = 0;
  *array = made;
  return kErrNone;
}
