// What a recorded picture owns: the copies of texts and images the
// recorder made for its records. Only these are the picture's to dispose
// of; a picture the engine did not record (stored data, a handle given to
// ICreatePict) owns nothing, whatever its records name.
//
// The list follows the picture's PictInfo in the same handle:
// {i32 count, count x {i32 kind, u32 value}}. It is present (perhaps with
// a count of 0) exactly when the engine recorded the picture: opening a
// picture as the port starts it, and only such pictures follow the text
// and region handles their records name.
#pragma once

#include <vector>

#include "draw/images/image_entries.h"

// An image entry other holders share (also the temporary images drawn
// from bitmap records): a picture recording a draw of it stores a copy
// of its own.
constexpr int32 kPictSharedImage = 0x100;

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
// Keeps the first count items (0: the picture owns nothing; a list that
// is present stays present).
void PictOwnedTrim(const ImageEntry *picture, int32 count);
// Starts an empty list, marking the picture as recorded by the engine:
// false without memory (the picture is then taken as one from outside).
[[nodiscard]] bool PictOwnedStart(const ImageEntry *picture);
// Whether the engine recorded the picture (its list is present).
bool PictRecordedHere(const ImageEntry *picture);
// Whether the picture's list holds the item.
bool PictOwns(const ImageEntry *picture, int32 kind, uInt32 value);
