// The entries of the image table, for the drawing code that reads them.
#pragma once

#include "zr/draw.h"

struct ImageEntry {
  uInt16 flags;
  uInt16 kind;  // 0: free
  uintptr_t words[4];
};

// The entry an image names; a DAbort "bad image in ValidateImage" when it
// names none (index 0 or past the table after masking with 0xFFFF, or a
// free entry).
ImageEntry *IValidEntry(ImageID image);
// The port record of a PostScript printer port's entry.
PSPortRecord *IPrinterPortRecord(ImageID image);
// A free entry marked with the kind, its index in *index; NULL when the
// table is full or not made.
ImageEntry *ITakeEntry(int32 kind, ImageID *index);
// Frees the member handles of an icon family's entry.
void IReleaseIconFamily(ImageEntry *entry);
