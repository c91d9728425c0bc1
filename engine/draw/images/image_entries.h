// The entries of the image table and the records they point at, for the
// image manager's own code and the drawing code that reads them.
//
// The table is one AZ handle of entries; growing it may move it, so a
// pointer to an entry is good only until the next allocation of a slot.
#pragma once

#include "zr/draw.h"
#include "zr/images.h"

// The colours images are drawn in when they are copied into pixmaps.
constexpr DColor kImageBlack = 0x000000, kImageWhite = 0xFFFFFF;

struct ImageEntry {
  uInt16 flags;
  uInt16 kind;         // 0: free
  uintptr_t words[4];  // by kind; a free entry's first word is the next free index
};
static_assert(sizeof(ImageEntry) == 20, "entries hold four 32-bit words");

// An off-screen pixmap (kind 6), an AZ handle the entry's first word holds;
// its GDI bitmap is the second word.
struct PixmapRecord {
  UHandle data;           // stored pixels, bits 14 bytes in; 0 for pixmaps made by ICreatePixmap
  ColorSpec *colorTable;  // an AZ pointer, or null
  int16 colorCount;
  Rect bounds;
  int32 depth;
};

// The bounds and depth of a picture or metafile (kinds 8, 9, 16), an AZ
// handle the entry's second word holds.
struct PictInfo {
  Rect bounds;
  int32 depth;
  int32 toolCount;  // a picture's tool records
};
static_assert(sizeof(PictInfo) == 16);

// The entry an image names; a DAbort "bad image in ValidateImage" when it
// names none (index 0 or past the table after masking with 0xFFFF, or a
// free entry).
ImageEntry *IValidEntry(ImageID image);
// The entry an image names, or NULL.
ImageEntry *IEntryOf(ImageID image);
// The head of the free list, the table grown by 20 when none is free (up
// to 65,535 entries); 0 when it is full or cannot grow. The entry holds
// what it held: the caller fills it.
int32 IAllocImageSlot(void);
// Frees an entry: last freed, first reused.
void IFreeImageSlot(int32 index);
// The entry of an index just allocated.
ImageEntry *ISlot(int32 index);
// Allocates and fills an entry: its index, 0 when the table is full.
int32 INewEntry(int32 kind, int32 flags, uintptr_t w1, uintptr_t w2 = 0, uintptr_t w3 = 0, uintptr_t w4 = 0);
// The number of entries; whether the table is being shut down.
int32 IImageCount(void);
bool IShuttingDown(void);

// The records of an entry of the right kind (checked by the caller).
inline PixmapRecord *IPixmapOf(const ImageEntry *entry) {
  return reinterpret_cast<PixmapRecord *>(*reinterpret_cast<UHandle>(entry->words[0]));
}
inline PictInfo *IPictInfoOf(const ImageEntry *entry) {
  return reinterpret_cast<PictInfo *>(*reinterpret_cast<UHandle>(entry->words[1]));
}
inline UHandle IHandleWord(const ImageEntry *entry, int32 word) {
  return reinterpret_cast<UHandle>(entry->words[word]);
}

// Releases the texts and images a picture owns (its list of them; images
// not while the table is being shut down) and empties the list.
void IReleasePictureOwned(const ImageEntry *picture);
// The size of a handle of either zone (0 for one of neither), and its
// disposal through its own zone.
int32 IAnyZoneSize(UHandle h);
void IDisposeAnyZone(UHandle h);

// Draws the picture image into a new pixmap of the rect (at the depth of
// the port's context) painted with the background, in black on white: the
// pixmap, or 0 with the error.
MgErr IDrawPictureIntoPixmap(ImageID picture, const Rect &rect, DColor background, ImageID *pixmap);
