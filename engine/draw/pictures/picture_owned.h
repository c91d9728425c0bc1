// What a recorded picture owns: the copies of texts and images the
// recorder made for its records. Only these are the picture's to dispose
// of; a picture the engine did not record (stored data, a handle given to
// ICreatePict) owns nothing, whatever its records name.
//
// The list follows the picture's PictInfo in the same handle:
// {i32 count, count x {i32 kind, u32 value}}, absent while empty.
#pragma once

#include <vector>

#include "draw/images/image_entries.h"

enum : int32 {
  kPictOwnedText = 1,   // a text record handle
  kPictOwnedImage = 2,  // an ImageID
};
struct PictOwnedItem {
  int32 kind;
  uInt32 value;
};

// Adds an item to the list of the picture's entry: false without memory,
// the list as it was.
[[nodiscard]] bool PictOwnAdd(const ImageEntry *picture, int32 kind, uInt32 value);
// How many items the list holds.
int32 PictOwnedCount(const ImageEntry *picture);
// The items, in the order they were added.
std::vector<PictOwnedItem> PictOwnedItems(const ImageEntry *picture);
// Keeps the first count items (0: the picture owns nothing).
void PictOwnedTrim(const ImageEntry *picture, int32 count);
