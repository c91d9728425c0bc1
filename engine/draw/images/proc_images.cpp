// Procedural pictures (kind 10): the entry's first word is the procedure,
// the other three its data words. The image manager forwards messages to
// the procedure with a parameter block; the data words are handed over in
// place, inside the table.
#include "draw/images/proc_images.h"

bool ICallProcImage(ImageID image, int32 message, ProcImageParams *block, int32 *result) {
  if (image == 0) return false;
  ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kProcImage || !entry->words[0]) return false;
  const auto proc = reinterpret_cast<ProcImageProc>(entry->words[0]);
  *result = proc(message, reinterpret_cast<int32 *>(&entry->words[1]), block);
  return true;
}

MgErr IProcImageSend(ImageID image, int32 message, ProcImageParams *block) {
  int32 ignored = 0;
  return ICallProcImage(image, message, block, &ignored) ? kErrNone : kErrNotSupported;
}
