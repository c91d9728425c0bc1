// The class factory handed to the data-sharing client.
#include "zr/zr_async_socket.h"

void *CreateZRClassInstance(int32 classId) {
  switch (classId) {
    case 1:
      return NewZRAsyncSocket();
    case 8:
      return NewThreadService();
    default:
      // The waveform and generic classes are not built into this engine.
      return nullptr;
  }
}
