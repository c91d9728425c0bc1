// Front-panel object records: the objects of a panel heap (the panel, its
// controls and indicators, their parts, decorations, labels and data
// controllers) as the panel code reads and writes them, in machine order
// (a stored heap holds the same fields big-endian until its objects are
// standardised). Every record starts with the `Part` fields; an object is
// named by its offset in the heap, and a pointer to a record is valid only
// until the next allocation in that heap.
//
// The words that carry no meaning for the panel code are kept as `wordNN`
// (their byte offset) so that loading and saving keep them unchanged.
#pragma once

#include <cstddef>

#include "zr/geometry.h"
#include "zr/objheap.h"
#include "zr/types.h"

// ---------------------------------------------------------------------
// Class ids of panel objects (ids of the class table)

enum : int32 {
  kClassCosmetic = 9,
  kClassLabel = 10,
  kClassMultiCosmetic = 11,
  kClassBigMultiCosmetic = 12,
  kClassMultiLabel = 13,
  kClassBigMultiLabel = 14,
  kClassDataController = 17,
  kClassFrontPanelDataController = 18,
  kClassFrontPanel = 76,
  // 77 DataDisplayObject and 83 Cluster: zr/obj_class.h
  kClassBoolean = 79,
  kClassNumeric = 80,
  kClassString = 81,
  kClassArray = 82,
  kClassRefNum = 85,
  kClassColorBox = 86,
  kClassRing = 87,
  kClassSlide = 88,
  kClassKnob = 89,
  kClassPath = 91,
  kClassStdTable = 92,  // "Table"
  kClassGraphChart = 94,
  kClassPicture = 95,
  kClassPixmap = 96,
  kClassUserItem = 97,
  kClassTypeDefinition = 100,
  kClassColorRamp = 101,
  kClassAnnex = 104,
  kClassListbox = 105,
  kClassCrossList = 124,
  kClassConnectorPane = 127,
  kClassScale = 143,
  kClassTag = 148,
  kClassSelLabel = 149,
  kClassWizardData = 166,
  kClassOleVariant = 171,
  kClassGrouperObject = 172,
  kClassActiveXContainer = 175,
  kClassComboBox = 181,
  kClassMeasurementData = 184,
  kClassCLStrObject = 193,
  kClassZrVariant = 194,
  kClassTabControl = 195,
  kClassPage = 199,
  kClassTabArray = 200,
  kClassPart = 201,
  kClassSubPanelControl = 207,
  kClassGridPart = 210,
  kClassTimeStamp = 223,
  kClassNumericLabel = 224,
  kClassTableControl = 225,
  kClassDigitalTable = 226,
  kClassListboxControl = 230,
  kClassTreeControl = 231,
  kClassBaseTableControl = 233,
  kClassBaseListboxControl = 234,
  kClassPlugInControl = 238,
  kClassRadioButtons = 239,
  kClassHTMLControl = 306,
};

// ---------------------------------------------------------------------
// Part ids: the role of a part inside its owner

enum : int16 {
  kPartTopLevel = 0,
  kPartSlideThumb = 8,
  kPartFrame = 9,
  kPartNumericText = 10,
  kPartStringText = 11,
  kPartMultiLabel = 12,
  kPartRadixLabel = 15,
  kPartLabel = 16,
  kPartSlideScale = 17,
  kPartGraphXScale = 18,
  kPartGraphYScale = 19,
  kPartBooleanButton = 21,
  kPartBooleanText = 22,
  kPartSlideHousing = 23,
  kPartListboxRows = 26,
  kPartScaleMarkers = 27,
  kPartContent = 28,
  kPartArrayIndexScroll = 30,
  kPartSlideTrack = 31,
  kPartUnitLabel = 65,
  kPartAnnex = 66,
  kPartGraphZScale = 68,
  kPartCaption = 82,
  kPartRefNumBody = 83,
  kPartTabStrip = 90,
  kPartTabCaption = 92,
  kPartTabSelectedCaption = 93,
  kPartTipBody = 96,
  kPartRefNumClassArea = 97,
  kPartRefNumClassData = 98,
  kPartSlideNumericText = 8001,
  kPartArrayIndexDisplay = 8002,
  kPartMeasurementContent = 8006,
  kPartTypeDefControl = 8010,
  kPartPathText = 8017,
  kPartTabPageSelector = 8018,
  kPartTimeStampBrowse = 8019,
};

// ---------------------------------------------------------------------
// Flag bits of the `Part` flag word the panel code tests

enum : uInt32 {
  kPartIndicator = 0x1,
  kPartInvalidateOnly = 0x4,
  kPartHidden = 0x8,
  kPartNotGrabbable = 0x10,
  kPartFocusShown = 0x40,
  kPartGreyed = 0x80,
  kPartGrabBit = 0x100,
  kPartDisabled = 0x200,
  kPartTextLocked = 0x400,
  kPartNoPopUp = 0x800,
  kPartNotTabStop = 0x2000,
  kPartTypeChanged = 0x8000,    // `typeChangedMask`: never set in a saved VI
  kPartStaleDisplay = 0x80000,  // the Front Panel: data refresh needed
};

// ---------------------------------------------------------------------
// Records

// `Part` (201): the first fields of every panel object.
struct PanelPart {
  uInt32 flags;
  int32 owner;  // offset of the owning object; 0 for the root
  int16 partId;
  int16 partIndex;
  int16 delegatePartId;
  int16 resizeMode;
  Rect bounds;
};
static_assert(sizeof(PanelPart) == 24 && offsetof(PanelPart, owner) == 4 && offsetof(PanelPart, partId) == 8);
static_assert(offsetof(PanelPart, partIndex) == 10 && offsetof(PanelPart, delegatePartId) == 12);
static_assert(offsetof(PanelPart, resizeMode) == 14 && offsetof(PanelPart, bounds) == 16);

// `GrouperObject` (172): a Part with a parts list (an object list:
// {i32 count, count x i32 object}).
struct PanelGrouper {
  PanelPart part;
  int32 parts;
};
static_assert(sizeof(PanelGrouper) == 28 && offsetof(PanelGrouper, parts) == 24);

// `DataDisplayObject` (77): a control or indicator.
struct PanelDDO {
  PanelGrouper grouper;
  int32 helpStrings;  // a `CLStrObject`, 0 when none
  int16 rangeFlags;
  int16 word34;
  int32 typeId;  // index into the VI's type table
};
static_assert(sizeof(PanelDDO) == 40 && offsetof(PanelDDO, helpStrings) == 28);
static_assert(offsetof(PanelDDO, rangeFlags) == 32 && offsetof(PanelDDO, typeId) == 36);

// A control's place in the VI's data space: the offset of its data there
// (`dsOffset`, 0 when it has none) and the byte offset of its type
// descriptor in the data-space type map (`tdOffset`, 0 when none).
struct PanelDSPlace {
  int32 dsOffset;
  int32 tdOffset;
};
static_assert(sizeof(PanelDSPlace) == 8);

// `Numeric` (80), `Color Box` (86), `Color Ramp` (101): the private data
// (range and format) at `priv`.
struct PanelNumeric {
  PanelDDO ddo;
  int32 word40;
  PanelDSPlace priv;
};
static_assert(sizeof(PanelNumeric) == 52 && offsetof(PanelNumeric, priv) == 44);

// `Slide` (88): a Numeric with the number of its active thumb.
struct PanelSlide {
  PanelNumeric numeric;
  int32 imageLink;
  int32 activeThumb;  // compared with a thumb part's part index
};
static_assert(sizeof(PanelSlide) == 60 && offsetof(PanelSlide, imageLink) == 52);
static_assert(offsetof(PanelSlide, activeThumb) == 56);

// `Ring` (87): a Numeric with its item list in the data space.
struct PanelRing {
  PanelNumeric numeric;
  int32 word52;
  int16 word56;
  int16 word58;
  PanelDSPlace items;
};
static_assert(sizeof(PanelRing) == 68 && offsetof(PanelRing, items) == 60);

// `Cluster` (83): elements in cluster (tab) order and every member front
// to back.
struct PanelCluster {
  PanelDDO ddo;
  int32 elements;  // object list
  int32 members;   // object list
};
static_assert(sizeof(PanelCluster) == 48 && offsetof(PanelCluster, elements) == 40);
static_assert(offsetof(PanelCluster, members) == 44);

// `Front Panel` (76): the panel object, root of the heap. Its element
// list holds the panel's FrontPanelDataControllers in tab order.
struct PanelFrontPanel {
  PanelCluster cluster;
  int32 word48;
  int32 word52;
  UHandle dataSpace;  // the VI's operate data space bound to the panel
  uInt32 background;  // `DColor`
  UHandle region;     // opaque region
  int32 list;
  int32 word72;
};
static_assert(sizeof(PanelFrontPanel) == 76 && offsetof(PanelFrontPanel, dataSpace) == 56);
static_assert(offsetof(PanelFrontPanel, background) == 60 && offsetof(PanelFrontPanel, region) == 64);

// `Radio Buttons` (239): a Cluster whose value data (per-button values and
// defaults) lies at `values`.
struct PanelRadioButtons {
  PanelCluster cluster;
  PanelDSPlace values;
};
static_assert(sizeof(PanelRadioButtons) == 56 && offsetof(PanelRadioButtons, values) == 48);

// `Array` (82).
struct PanelArray {
  PanelDDO ddo;
  int32 element;  // the one DDO that shows every element
  int16 visibleRowsMinus1;
  int16 visibleColumnsMinus1;
  int16 currentRow;
  int16 currentColumn;
  PanelDSPlace priv;  // three handles (index values, selection start and end), then the default element
};
static_assert(sizeof(PanelArray) == 60 && offsetof(PanelArray, element) == 40 && offsetof(PanelArray, priv) == 52);

// `RefNum` (85).
struct PanelRefNum {
  PanelDDO ddo;
  int32 element;  // a DDO showing the refnum's class data
};
static_assert(sizeof(PanelRefNum) == 44 && offsetof(PanelRefNum, element) == 40);

// `Tab Control` (195).
struct PanelTabControl {
  PanelDDO ddo;
  int32 pages;        // object list of `Page` objects
  PanelDSPlace priv;  // page records of 16 bytes
};
static_assert(sizeof(PanelTabControl) == 52 && offsetof(PanelTabControl, pages) == 40);
static_assert(offsetof(PanelTabControl, priv) == 44);

// `Page` (199): one page of a tab control; not a Part.
struct PanelPage {
  uInt32 flags;
  int32 owner;
  Rect bounds;  // the union of its objects' bounds
  int32 objects;
  int32 helpStrings;
};
static_assert(sizeof(PanelPage) == 24 && offsetof(PanelPage, bounds) == 8 && offsetof(PanelPage, objects) == 16);

// `Time Stamp` (223).
struct PanelTimeStamp {
  PanelDDO ddo;
  PanelDSPlace priv;
};
static_assert(sizeof(PanelTimeStamp) == 48 && offsetof(PanelTimeStamp, priv) == 40);

// `Scale` (143): a GrouperObject whose private data (`ScaleMapData`) lies
// in the data space at `priv`.
struct PanelScale {
  PanelGrouper grouper;
  PanelDSPlace priv;
  Rect labelArea;
  int16 word44;
  int16 majorTicks;
  int16 markerIndex;  // tick label being edited (marker texts in paths), -1 none
  int16 word50;
  UHandle format;  // display-format string; absent in objects of older VIs
};
static_assert(sizeof(PanelScale) == 56 && offsetof(PanelScale, priv) == 28 && offsetof(PanelScale, labelArea) == 36);
static_assert(offsetof(PanelScale, markerIndex) == 48 && offsetof(PanelScale, format) == 52);

// `Picture` (95): the rendered picture kept off-screen, the picture's
// bounds and the part of it shown (picture coordinates), and the zoom (0
// or 1: none).
struct PanelPicture {
  PanelDDO ddo;
  int32 cache;  // ImageID, 0 none
  Rect pictureBounds;
  Rect view;
  float zoom;
};
static_assert(sizeof(PanelPicture) == 64 && offsetof(PanelPicture, cache) == 40);
static_assert(offsetof(PanelPicture, view) == 52 && offsetof(PanelPicture, zoom) == 60);

// `Graph/Chart` (94). Its places in the data space: the graph private
// data, the chart history, and the colour private data of the intensity
// kinds, whose two words lie apart.
struct PanelGraph {
  PanelDDO ddo;
  int32 historyType;    // TypeID of the chart history buffer
  PanelDSPlace priv;    // the graph private data
  PanelDSPlace history;  // the chart history record
  int32 plotImage;      // ImageID of the plot areas, 0 none
  int32 scrollOffset;
  int32 colourPrivEntry;  // the colour private data's type-map offset
  int32 legendText;
  int32 colourPriv;       // ... and its data-space offset
  int32 activePlot;
  int32 legendSampleWidth;
  int32 activeXScale;
  int32 activeYScale;
  int16 paletteTool;
  int16 kind;  // 101 to 199: charts
};
static_assert(sizeof(PanelGraph) == 100 && offsetof(PanelGraph, priv) == 44 && offsetof(PanelGraph, history) == 52);
static_assert(offsetof(PanelGraph, plotImage) == 60 && offsetof(PanelGraph, colourPrivEntry) == 68);
static_assert(offsetof(PanelGraph, colourPriv) == 76 && offsetof(PanelGraph, kind) == 98);

// `DataController` (17) and `FrontPanelDataController` (18).
struct PanelDataController {
  uInt32 flags;  // bit 0: indicator
  int32 owner;
  int32 crossList;
  int32 typeDesc;
  int16 dcoFlags;
  int16 word18;
};
static_assert(sizeof(PanelDataController) == 20 && offsetof(PanelDataController, dcoFlags) == 16);

struct PanelFPDCO {
  PanelDataController dco;
  int32 display;       // the control's DDO
  PanelDSPlace place;  // its 12-byte transfer header, then the operate data
  int16 index;         // in the data space's controller table; -1 until set up
  int16 word34;
};
static_assert(sizeof(PanelFPDCO) == 36 && offsetof(PanelFPDCO, display) == 20);
static_assert(offsetof(PanelFPDCO, place) == 24 && offsetof(PanelFPDCO, index) == 32);

// `Annex` (104): a Part with part id 66; its control ID names the control
// in registered events and references.
struct PanelAnnex {
  PanelPart part;
  int32 words24[3];
  int32 word36;
  int16 state;
  int16 controlId;
};
static_assert(sizeof(PanelAnnex) == 44 && offsetof(PanelAnnex, state) == 40 && offsetof(PanelAnnex, controlId) == 42);

// `Cosmetic` (9): a decoration, a picture with two colours; `Label` (10)
// adds a text record.
struct PanelCosmetic {
  PanelPart part;
  int32 imageTag;  // stored: the image's tag; loaded: the resolved image
  uInt32 colors[2];
};
static_assert(sizeof(PanelCosmetic) == 36 && offsetof(PanelCosmetic, imageTag) == 24);

struct PanelLabel {
  PanelCosmetic cosmetic;
  UHandle text;  // `TextRec` handle
};
static_assert(sizeof(PanelLabel) == 40 && offsetof(PanelLabel, text) == 36);

// `MultiLabel` (13): a label with the item texts (a concatenated list of
// Pascal strings) and the current item.
struct PanelMultiLabel {
  PanelLabel label;
  int32 currentItem;
  UHandle items;
};
static_assert(sizeof(PanelMultiLabel) == 48 && offsetof(PanelMultiLabel, currentItem) == 40);
static_assert(offsetof(PanelMultiLabel, items) == 44);

// ---------------------------------------------------------------------
// Access

// The record of the object at offset object of the heap, as type T.
template <typename T>
inline T *PanelRecord(ObjHeap heap, int32 object) {
  return reinterpret_cast<T *>(reinterpret_cast<uInt8 *>(*heap) + object);
}
inline PanelPart *PanelPartOf(ObjHeap heap, int32 object) { return PanelRecord<PanelPart>(heap, object); }
// The class id: the word before the record.
inline int32 PanelObjClass(ObjHeap heap, int32 object) { return *PanelRecord<int32>(heap, object - 4); }

// `FindPart`: the part with that part id and part index in the object's
// parts list, or 0. The object must be of a class with a parts list (a
// GrouperObject or one derived from it) and the list an object of the
// heap; a list entry that is a FrontPanelDataController stands for its
// display object, and entries that name no object of the heap are skipped.
int32 FindPart(ObjHeap heap, int32 object, int32 partId, int32 partIndex);
// The object's owner (0 for the root or for an object that is not one of
// the heap's objects).
int32 PanelOwner(ObjHeap heap, int32 object);
// The first object of the class (or one derived from it) on the owner
// chain above object, object itself excluded; 0 when the chain ends, leaves
// the heap's objects or loops.
int32 PanelOwnerOfKind(ObjHeap heap, int32 object, int32 classId);
// The panel's Front Panel object: the top object of the heap's root
// record; 0 when the heap has none.
int32 PanelFrontPanelOf(ObjHeap heap);
