// The class factory handed to the data-sharing client.
#include "zr/waveform_com.h"
#include "zr/zr_async_socket.h"

namespace {

// Classes 3 and 4: a DBL waveform and an array of DBL waveforms, each
// owning its default value.
void *NewDBLWaveformObject(bool array) {
  WaveformCom *object = nullptr;
  return CreateWaveformComObject(&object, 3, array ? 1 : 0) == 0 ? object : nullptr;
}

}  // namespace

void *CreateZRClassInstance(int32 classId) {
  switch (classId) {
    case 1:
      return NewZRAsyncSocket();
    case 3:
      return NewDBLWaveformObject(false);
    case 4:
      return NewDBLWaveformObject(true);
    case 8:
      return NewThreadService();
    default:
      // The generic classes are not built into this engine.
      return nullptr;
  }
}
