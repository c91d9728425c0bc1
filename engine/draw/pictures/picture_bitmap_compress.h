// Storing the pixels of a picture's bitmaps as PNG data and back: a
// picture rewritten in place, record by record.
#pragma once

#include "draw/pictures/picture_records.h"
#include "zr/types.h"

// Rewrites every CopyBits record (29) of the picture whose length word lies
// at lengthOffset in the handle (either zone): compress 1 stores
// uncompressed pixels as PNG data where that is smaller, compress 0
// expands PNG data back into pixels. Other records, and bitmap records
// whose fields describe more than they hold, stay as they are. A record
// is either kept or wholly replaced. 0; 1 for a null handle or a record
// reaching past the picture (the rest unchanged); otherwise the error that
// ended the walk. The length word and *newLength (may be null) hold the
// picture's length on every exit once the walk began.
MgErr CompressDecompressBitMapsInZRPict(UHandle picture, int32 lengthOffset, int32 compress, int32 *newLength);

// PNG-encodes the pixels of one uncompressed CopyBits record into *png
// (made, the size of the record's data, when null; grown as needed):
// *pngSize its bytes, *newDataSize the record's data size with them
// (24, or 26 with a colour table, plus the PNG). 0; 1 for a record it
// does not take or an encoder failure; 2 without memory.
MgErr CompressZRBitmap(const PictRecordReader &record, UHandle *png, int32 *pngSize, int32 *newDataSize);
