// The VI server's object type table: one entry per object type, sorted by
// type code (types 5 and 6 have one entry for each of the panel classes
// they stand for; 45 has none). An entry gives the panel class of objects
// of its type (-1 for types that name no panel object), flag bit 0 for
// the types that name panel objects object references may address, and
// the resource id of the icon that refnum controls of the type show. The
// icon is read from the engine's resource chain the first time it is
// asked for and kept in the entry (a missing icon is asked for only once).
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/images.h"
#include "zr/server.h"

namespace {

// {type code, panel class, spare, flags, icon}; the icon cache starts
// empty. The spare word is read by no operation.
ZRObjTypeEntry gObjTypes[] = {
    {1, -1, 47, 0, 100, 0},      {2, -1, 48, 0, 101, 0},      {3, -1, 54, 1, 11000, 0},    {4, 9, 55, 1, 11001, 0},
    {5, 10, 56, 1, 11002, 0},    {5, 149, 56, 1, 11002, 0},   {5, 13, 56, 1, 11002, 0},    {6, 77, 57, 1, 11015, 0},
    {6, 97, 57, 1, 11015, 0},    {6, 100, 57, 1, 11015, 0},   {7, 86, 58, 1, 3008, 0},     {8, 79, 59, 1, 3111, 0},
    {9, 85, 60, 1, 3402, 0},     {10, 194, 61, 1, 3310, 0},   {11, 91, 62, 1, 3203, 0},    {12, 105, 63, 1, 3206, 0},
    {13, 92, 64, 1, 3301, 0},    {14, 82, 65, 1, 3300, 0},    {15, 95, 66, 1, 3508, 0},    {16, 175, 67, 1, 2072, 0},
    {17, 80, 68, 1, 11003, 0},   {18, 80, 69, 1, 3000, 0},    {19, 87, 70, 1, 3014, 0},    {20, 101, 71, 1, 3022, 0},
    {21, 88, 72, 1, 3007, 0},    {22, 94, 73, 1, 11004, 0},   {23, 94, 74, 1, 3501, 0},    {24, 94, 75, 1, 3504, 0},
    {25, 94, 76, 1, 3509, 0},    {26, 94, 77, 1, 3510, 0},    {27, 81, 78, 1, 3200, 0},    {28, 148, 79, 1, 3302, 0},
    {29, 181, 80, 1, 3304, 0},   {30, 83, 81, 1, 3400, 0},    {31, 76, 82, 1, 11005, 0},   {32, 89, 121, 1, 3005, 0},
    {33, 88, 122, 1, 11034, 0},  {34, 87, 127, 1, 3014, 0},   {35, 87, 128, 1, 3023, 0},   {36, -1, 135, 1, 11035, 0},
    {37, -1, 136, 1, 11036, 0},  {38, -1, 137, 1, 11037, 0},  {39, -1, 139, 1, 11039, 0},  {40, -1, 140, 1, 11040, 0},
    {41, -1, 141, 1, 11041, 0},  {42, -1, 142, 1, 11042, 0},  {43, -1, 143, 1, 11043, 0},  {44, 85, 144, 1, 11044, 0},
    {46, 92, 165, 1, 3307, 0},   {47, 184, 166, 1, 3312, 0},  {48, 148, 168, 1, 3302, 0},  {49, 148, 169, 1, 3320, 0},
    {50, 85, 170, 1, 3409, 0},   {51, 85, 171, 1, 3414, 0},   {52, -1, 173, 0, 21007, 0},  {53, 195, 176, 1, 3331, 0},
    {54, 199, 177, 0, 3331, 0},  {55, 195, 178, 1, 3331, 0},  {56, 127, 179, 0, 11068, 0}, {57, 85, 198, 1, 21770, 0},
    {58, 85, 199, 1, 3422, 0},   {59, 85, 200, 1, 3438, 0},   {60, 223, 202, 1, 5555, 0},  {61, 226, 205, 1, 21216, 0},
    {62, 225, 64, 1, 21790, 0},  {63, 230, 63, 1, 21791, 0},  {64, 230, 63, 1, 21792, 0},  {65, 207, 211, 0, 21810, 0},
    {66, 231, 212, 1, 21793, 0}, {67, 85, 213, 1, 21745, 0},  {68, 85, 214, 1, 3428, 0},   {69, -1, 217, 0, 21007, 0},
    {70, 238, 223, 1, 21810, 0}, {71, 238, 223, 1, 21810, 0}, {72, 239, 254, 1, 22001, 0}, {73, 306, 263, 1, 21812, 0},
    {0, 0, 0, 0, 0, 0},
};
constexpr int32 kObjTypeCount = int32(sizeof gObjTypes / sizeof gObjTypes[0]) - 1;
static_assert(kObjTypeCount == 76);

// Icons that could not be read, so that a missing one is asked for once.
bool gIconMissing[kObjTypeCount];

}  // namespace

ZRObjTypeEntry *ZRObjTypeLookup(uInt16 objectType) {
  const int16 code = int16(objectType);
  if (gObjTypes[0].type == code) return &gObjTypes[0];
  // The first entry was compared alone; low stays below the entry sought.
  int32 low = 0, high = kObjTypeCount;
  while (low + 1 < high) {
    const int32 mid = (low + high) / 2;
    if (gObjTypes[mid].type == code) return &gObjTypes[mid];
    if (gObjTypes[mid].type < code)
      low = mid;
    else
      high = mid;
  }
  return nullptr;
}

int32 ZRObjTypeFlag(uInt16 objectType) {
  const ZRObjTypeEntry *entry = ZRObjTypeLookup(objectType);
  return entry ? int32(entry->flags & 1) : 0;
}

int32 ZRObjTypeKnown(uInt16 objectType) { return objectType != 0 && ZRObjTypeLookup(objectType) != nullptr; }

ImageID ZRObjTypeImage(ZRObjTypeEntry *entry) {
  if (!entry) return 0;
  const int32 at = int32(entry - gObjTypes);
  const bool listed = at >= 0 && at < kObjTypeCount;
  if (entry->image || !listed || gIconMissing[at]) return entry->image;
  ImageID icon = 0;
  const MgErr err = IGet(EngineResChain(), kIconFamilyImage, entry->icon, &icon, 1);
  if (err != kErrNone || !icon) {
    DPrintf("ZRObjTypeImage: no icon %ld for object type %ld (error %ld)", long(entry->icon), long(entry->type),
            long(err));
    gIconMissing[at] = true;
    return 0;
  }
  entry->image = icon;
  return icon;
}

void ZRObjTypeReleaseImages(void) {
  for (int32 i = 0; i < kObjTypeCount; ++i) {
    if (gObjTypes[i].image) (void)IRelease(gObjTypes[i].image);
    gObjTypes[i].image = 0;
    gIconMissing[i] = false;
  }
}
