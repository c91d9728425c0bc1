// The tools of the picture being recorded: pens and fonts are stored once
// each, as pen and font tool records, and drawing records name them by
// tool index, the count of tool records before them. While a picture
// records, its PictInfo's tool word holds the index, a handle of
// {i32 count, count x {i32 tool opcode, i32 offset of the tool record}};
// IClose replaces it by the count.
#pragma once

#include "zr/images.h"
#include "zr/text.h"

// The tool index of the pen in the picture, its pen tool appended when no
// equal pen is stored yet; -1 when it cannot be stored.
int32 PictInternPen(ImageID picture, int32 pen);
// The same for a font; the application, system and dialog fonts give their
// FontIndex minus 100 and are never stored.
int32 PictInternFont(ImageID picture, FontIndex font);
