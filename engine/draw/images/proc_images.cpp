// Procedural pictures (kind 10): the entry's first word is the procedure,
// the other three its data words. The image manager forwards messages to
// the procedure with a parameter block; the data words are handed over in
// place, inside the table.
#include "draw/images/image_entries.h"

MgErr IProcImageSend(ImageID image, int32 message, ProcImageParams *block) {
  if (image == 0) return kErrNotSupported;
  ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kProcImage || !entry->words[0]) return kErrNotSupported;
  const auto proc = reinterpret_cast<ProcImageProc>(entry->words[0]);
  (void)proc(message, reinterpret_cast<int32 *>(&entry->words[1]), block);
  return kErrNone;
}
