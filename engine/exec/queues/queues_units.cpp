// Units of queues and notifiers: construction, destruction and reading out
// what they hold.
#include <cstring>

#include "exec/queues/queues_internal.h"
#include "zr/data_size.h"
#include "zr/except.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

// Builds and tears down what a queue or notifier owns: its element buffer, an optional private
// copy of its name, and a mutex stored inside the unit. Construction goes in that order and throws
// on failure. The two ReadOut forms give draining and status one call, though a queue yields an
// array and a notifier a single element.
const TypeDesc *MechTD(UHandle tdHandle, int32 offset) {
  if (!tdHandle || !*tdHandle || offset < 0) return nullptr;
  return *tdHandle + offset;
}

MgErr MechResetToDefault(const TypeDesc *td, void *data) {
  uInt8 *bytes = static_cast<uInt8 *>(data);
  DeflateData(td, bytes, bytes + DataSize(td));
  return InflateDefData(td, bytes);
}

MechUnit::MechUnit(LStrHandle nameIn, int32 initialCapacity, int32 maximum, const TypeDesc *td, bool lossy) {
  if (MgErr err = buffer.Init(initialCapacity, maximum, td, lossy))
    ZR_THROW(err, "Failed to initialise buffer in MechUnit");
  if (nameIn && *nameIn && (*nameIn)->cnt > 0) {
    const int32 length = (*nameIn)->cnt;
    // The count field is copied along with the text: a name of 5 characters takes 9 bytes.
    name = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(length) + sizeof(int32)));
    if (!name) ZR_THROW(kErrMemFull, "Out of memory when copying name in MechUnit");
    std::memcpy(*name, *nameIn, size_t(length) + sizeof(int32));
  }
  if (MgErr err = ThMutexInitAt(&lockStorage)) {
    // A constructor that throws never reaches ~MechUnit, so the name has to be released here.
    if (name) DSDisposeHandle(reinterpret_cast<UHandle>(name));
    name = nullptr;
    ZR_THROW(err, "Failed create mutex in MechUnit");
  }
  mutex = &lockStorage;
}

MechUnit::~MechUnit() {
  if (name) DSDisposeHandle(reinterpret_cast<UHandle>(name));
  if (mutex) (void)ThMutexFinishAt(mutex);
}

MgErr QueueUnit::ReadOut(const TypeDesc *td, void *output, bool copy) {
  const MgErr err = buffer.ToArray(td, static_cast<UHandle *>(output), copy);
  // An empty queue reads out as success, not as an error.
  return err == kErrBufferEmpty ? kErrNone : err;
}

MgErr NotifierUnit::ReadOut(const TypeDesc *td, void *output, bool copy) {
  const MgErr err = buffer.Get(output, copy);
  // An empty notifier yields the default value; without an output the empty error goes back to the
  // caller.
  if (err == kErrBufferEmpty && output) return MechResetToDefault(td ? td : buffer.ElementTD(), output);
  return err;
}
