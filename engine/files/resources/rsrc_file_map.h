// The table of open resource refnums and the handle cache of the resource
// manager.
#pragma once

#include "files/resources/rsrc_file.h"

[[nodiscard]] MgErr ResMapStart();
void ResMapStop();
// Registers an object: kind 1 a resource file, 0 any other source. The
// refnum, or 0 when no cookie can be issued.
ResRefnum ResRegister(ResLookup *object, int32 kind);
// Takes the object of a refnum out of the table (NULL for an unknown one).
ResLookup *ResUnregister(ResRefnum refnum, int32 *kind);
// The resource file of a refnum, or the null file (every answer 13).
ResFile *ResGetFile(ResRefnum refnum);
// The source (file or chain) of a refnum, or the null file.
ResLookup *ResGetSource(ResRefnum refnum);
bool ResIsNullSource(const ResLookup *source);
// The holder of the resource whose data handle h is, from the handle cache
// or by asking every open object; empty when h is no resource.
ResHolderRef ResFindHandle(UHandle h);
void ResCacheHandle(UHandle h, const ResHolderRef &holder);
void ResClearHandleCache();

// A source that asks its members in order and answers with the first
// result other than "no such resource" (15 when none has it). When it owns
// its members, closing it closes and destroys them. NULL without memory.
[[nodiscard]] ResLookup *NewResFileChain(ResLookup *const *members, int32 count, bool owns);
