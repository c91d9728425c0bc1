// The cache of metafiles rendered into bitmaps, as the metafile drawing
// and the tests read it. Internal to the image manager.
#pragma once

#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"

// One rendering; metafile 0 marks a free entry.
struct MetaBitmapEntry {
  uintptr_t metafile;
  platform::HBITMAP bitmap;
  ImageID mask;  // a one-bit pixmap, 0 when the rendering is solid
  Rect size;     // (0, 0, height, width)
  int32 depth;   // the port's depth at rendering
  int32 uses;
};

// Entries (free ones too) and one of them (null outside 0 .. count - 1).
int32 IMetaCacheCount(void);
const MetaBitmapEntry *IMetaCacheEntry(int32 index);
// The entry of a metafile rendered at the size, -1 when none.
int32 IMetaCacheFind(uintptr_t metafile, const Rect &size);
// Raises an entry's use count.
void IMetaCacheUse(int32 index);
// Stores a rendering in the first free entry, the cache grown by 10 when
// none is free: its index, -1 when the cache cannot grow.
int32 IMetaCacheStore(const MetaBitmapEntry &made);
// Counts one metafile draw; the 102nd since the last sweep sweeps: entries
// not drawn since are discarded, the others' counts set to 0.
void IMetaCacheAge(void);
// The cache switch (1 at start; 0 while IIsSolid renders for the cache):
// read, and set (the value before).
int32 IMetaCacheSwitch(void);
int32 ISetMetaCacheSwitch(int32 on);
int32 IMetaDrawCounter(void);
