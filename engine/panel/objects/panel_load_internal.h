// What the Load and Unload methods of the panel classes share: the VI a
// loading heap belongs to, the data-space place rule, the common base Load
// of data objects and the report macro that names the methods' source.
#pragma once

#include "zr/debug.h"
#include "zr/panel_load.h"
#include "zr/panel_object.h"
#include "zr/vi.h"

#define PL_PRINTF(...) DbgMsg("panelload", __LINE__, "", kDbgPrintf).Printf(__VA_ARGS__)
#define PL_WARN(...) DbgMsg("panelload", __LINE__, "", kDbgWarn).Printf(__VA_ARGS__)
#define PL_INTERNAL(...) DbgMsg("panelload", __LINE__, "", kDbgInternal).Printf(__VA_ARGS__)

namespace panelload {

// Engine versions at which stored objects changed.
enum : uInt32 {
  kVersionPathPlace = 0x06004022,        // Path: a data-space place after this
  kVersionComboPlaceMoved = 0x06502016,  // Combo Box: the place one word earlier before this
  kVersionTagOneString = 0x06002034,     // Tag: one stored string from this ...
  kVersionTagThreeStrings = 0x06502017,  // ... up to three from this
  kVersionTagThirdString = 0x06502018,
  kVersionScaleStrings = 0x06502044,     // Scale: its text list stored from this
  kVersionHdrExtField = 0x06502036,
  kVersionTimeStampPlace = 0x07004032,   // Time Stamp: a data-space place after this
  kVersionRadioOffsetsOrder = 0x07104002,
};

// The VI's second flag word: the data-space layout is to be recomputed.
constexpr uInt32 kVIRecomputeLayout = 0x40000;

// The VI whose panel heap is loading (the root record's), its data space
// and the data space's type map; null members when absent.
struct LoadTarget {
  VI *vi;
  UHandle dataSpace;
  UHandle typeMap;
};
LoadTarget TargetOf(ObjHeap heap);
// The version of the VI being loaded.
uInt32 LoadingVersion(void);

// The walk behind TDOffsetToDSOffset; *elementSize (when given) receives
// the data size of the element found.
int32 TDOffsetWalk(UHandle typeMap, int32 tdOffset, int32 alignMode, int32 *elementSize);

// What a place inside the data-space header gives: the report and error.
struct HeaderRefusal {
  MgErr error;
  const char *text;
};
inline constexpr HeaderRefusal kPlaceInHeader = {kErrBadData, "dsOffset inside the data-space header"};

// The bytes of an object that hold a place: its data-space offset and its
// type-map offset. Most objects keep the two words together (a
// PanelDSPlace at byte placeAt); some keep them apart.
struct DSPlaceWords {
  int32 dsAt;
  int32 tdAt;
  constexpr DSPlaceWords(int32 placeAt) : dsAt(placeAt), tdAt(placeAt + 4) {}
  constexpr DSPlaceWords(int32 ds, int32 td) : dsAt(ds), tdAt(td) {}
};

// The place rule on the object's place (an object too short to hold it
// has none): a VI with code keeps the stored offset; otherwise the offset
// is recomputed from the type-map offset. Either must name an element of
// the type map and lie inside the data space with the whole value. 0;
// refusal's error for an offset inside the header; 74 for any other place
// outside the data space or a type-map offset that names no element.
[[nodiscard]] MgErr LoadDSPlace(ObjHeap heap, int32 object, const DSPlaceWords &words,
                                const HeaderRefusal &refusal = kPlaceInHeader);
// Clears the place (when the object holds it).
void ClearDSPlace(ObjHeap heap, int32 object, const DSPlaceWords &words);
// The place's words (zeros when the object is too short to hold it).
PanelDSPlace DSPlaceOf(ObjHeap heap, int32 object, const DSPlaceWords &words);

// The common base Load of data objects: a saved VI never carries the
// type-changed mark; it is reported and cleared. 0.
MgErr DataObjectBaseLoad(ObjHeap heap, int32 object);

// The VI file recorded in the heap's root record for the load.
ResRefnum LoadingFile(ObjHeap heap);

// Sub-resource readers. Each takes the next id; the block is the caller's
// (an AZ handle) and its count or length has been checked against its
// size and converted to machine order. 'STRG': a long string {u32
// length, bytes}, 42 when shorter than 4 bytes. 'CPST': {u32 count,
// count Pascal strings}. 74 for a count or length past the block.
[[nodiscard]] MgErr ReadLongString(ObjHeap heap, UHandle *out);
[[nodiscard]] MgErr ReadStringTable(ObjHeap heap, UHandle *out);

// True when the object is at least length bytes long.
bool Holds(ObjHeap heap, int32 object, int32 length);

}  // namespace panelload
