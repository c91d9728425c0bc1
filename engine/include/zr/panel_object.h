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
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_layout.h"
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
  kPartRangeState = 20,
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
  int32 historyType;     // TypeID of the chart history buffer
  PanelDSPlace priv;     // the graph private data
  PanelDSPlace history;  // the chart history record
  int32 plotImage;       // ImageID of the plot areas, 0 none
  int32 scrollOffset;
  int32 colourPrivEntry;  // the colour private data's type-map offset
  int32 legendText;
  int32 colourPriv;  // ... and its data-space offset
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

// `MultiCosmetic` (11): a decoration showing one of a list of pictures:
// their count, the index of the one shown and, from byte 40, count images
// (stored: their tags; loaded: the resolved images). The record holds room
// for one; an object holds as many as its length allows.
struct PanelMultiCosmetic {
  PanelCosmetic cosmetic;
  int16 count;
  int16 current;
  int32 images[1];
};
static_assert(sizeof(PanelMultiCosmetic) == 44 && offsetof(PanelMultiCosmetic, count) == 36);
static_assert(offsetof(PanelMultiCosmetic, current) == 38 && offsetof(PanelMultiCosmetic, images) == 40);

// One picture of a `BigMultiCosmetic`: its own rectangle and its image.
struct PanelBigPicture {
  Rect bounds;
  int32 image;  // stored: the image's tag; loaded: the resolved image
  int32 word12;
  int32 word16;
};
static_assert(sizeof(PanelBigPicture) == 20 && offsetof(PanelBigPicture, image) == 8);

// `BigMultiCosmetic` (12): a MultiCosmetic whose pictures carry their own
// rectangles.
struct PanelBigMultiCosmetic {
  PanelCosmetic cosmetic;
  int16 count;
  int16 current;
  PanelBigPicture pictures[1];
};
static_assert(sizeof(PanelBigMultiCosmetic) == 60 && offsetof(PanelBigMultiCosmetic, count) == 36);
static_assert(offsetof(PanelBigMultiCosmetic, current) == 38 && offsetof(PanelBigMultiCosmetic, pictures) == 40);

// `Numeric Label` (224): the text display of a numeric value (part 10),
// a label with its display-format record (a long string, read as the
// label's last sub-resource).
struct PanelNumericLabel {
  PanelLabel label;
  UHandle format;
};
static_assert(sizeof(PanelNumericLabel) == 44 && offsetof(PanelNumericLabel, format) == 40);

// `Type Definition` (100): a control made from a type definition, which
// holds the defined control as its part 8010. The definition is set while
// the object is an instance connected to its definition's VI.
struct PanelTypeDefinition {
  PanelDDO ddo;
  int32 word40;
  int32 strictness;  // 0 for a plain type definition
  VI *definition;
};
static_assert(sizeof(PanelTypeDefinition) == 52 && offsetof(PanelTypeDefinition, strictness) == 44);
static_assert(offsetof(PanelTypeDefinition, definition) == 48);

// Flag bits of a Type Definition.
enum : uInt32 {
  kTypeDefClassFlag = 0x20000,      // class-specific
  kTypeDefDisconnected = 0x100000,  // the definition field is not to be followed
};

// `MeasurementData` (184): a control that holds its content control as
// its part 8006; no fields beyond those of a control.
struct PanelMeasurementData {
  PanelDDO ddo;
};
static_assert(sizeof(PanelMeasurementData) == 40);

// `Knob` (89): a Slide with two words of its own.
struct PanelKnob {
  PanelSlide slide;
  int32 word60;
  int32 word64;  // absent in objects of older VIs
};
static_assert(sizeof(PanelKnob) == 68 && offsetof(PanelKnob, word60) == 60);

// `Color Box` (86): a Numeric with one word of its own.
struct PanelColorBox {
  PanelNumeric numeric;
  int32 word52;
};
static_assert(sizeof(PanelColorBox) == 56 && offsetof(PanelColorBox, word52) == 52);

// `Combo Box` (181): a String with its place in the data space (VIs of
// older engines stored it one word earlier, at byte 52).
struct PanelComboBox {
  PanelDDO ddo;
  int32 word40;
  int32 word44;
  int32 word48;
  int32 word52;
  PanelDSPlace priv;
};
static_assert(sizeof(PanelComboBox) == 64 && offsetof(PanelComboBox, word52) == 52);
static_assert(offsetof(PanelComboBox, priv) == 56);

// `Path` (91): a control whose private data lies at `priv` (absent in
// objects of older VIs).
struct PanelPath {
  PanelDDO ddo;
  PanelDSPlace priv;
};
static_assert(sizeof(PanelPath) == 48 && offsetof(PanelPath, priv) == 40);

// `Tab Array` (200): the tab strip of a tab control (its part 8018): the
// strip's thickness, the tab records of 20 bytes (the last word the tab's
// picture tag) at `priv`, and the strip's rectangle.
struct PanelTabArray {
  PanelDDO ddo;
  int32 stripThickness;
  PanelDSPlace priv;
  Rect strip;
  int16 word60;
  int16 word62;
};
static_assert(sizeof(PanelTabArray) == 64 && offsetof(PanelTabArray, stripThickness) == 40);
static_assert(offsetof(PanelTabArray, priv) == 44 && offsetof(PanelTabArray, strip) == 52);

// `SubPanelControl` (207): a control showing the panel of another VI; its
// sub-panel flags lead its own fields.
struct PanelSubPanel {
  PanelDDO ddo;
  uInt32 subPanelFlags;
};
static_assert(sizeof(PanelSubPanel) == 44 && offsetof(PanelSubPanel, subPanelFlags) == 40);
// Sub-panel flag: the shown panel is transparent (the host's background
// shows through it).
constexpr uInt32 kSubPanelTransparent = 0x2;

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
// the heap's objects or loops (both reported).
int32 PanelOwnerOfKind(ObjHeap heap, int32 object, int32 classId);
// The panel's Front Panel object: the top object of the heap's root
// record; 0 when the heap has none (a top object that is no Front Panel
// object of the heap, as long as its record, is none).
int32 PanelFrontPanelOf(ObjHeap heap);

// ---------------------------------------------------------------------
// Owner chains. Each walks from the object's owner upwards; an owner word
// that names no object of the heap, or a chain that loops, is reported
// and ends the walk with the answer for "not found".

// The first owner that is a FrontPanelDataController, else 0.
int32 GetOwningFPDCO(ObjHeap heap, int32 object);
// The first owner that is an Array whose element object is the object just
// below it on the chain, else 0.
int32 GetOwningArray(ObjHeap heap, int32 object);
// The first owner that is a RefNum whose contained element is the object
// just below it on the chain, else 0.
int32 GetOwningRefNum(ObjHeap heap, int32 object);
// Whether ancestor is an owner of object (object itself does not count; a
// null object gives false).
Bool32 IsOwnedBy(ObjHeap heap, int32 ancestor, int32 object);
// Whether an owner below the nearest Page is a Type Definition with its
// definition set (an instance of a type definition).
Bool32 IsInTypeDefInstance(ObjHeap heap, int32 object);
// Whether an owner below the nearest Page is a Type Definition.
Bool32 IsInTypeDef(ObjHeap heap, int32 object);
// Walking while the objects are controls or decorations, stopping at a
// Page and at a part id other than 0 and 8010: whether an owner is a Type
// Definition without definition and without its class flag 0x20000.
Bool32 IsInTypeDefContent(ObjHeap heap, int32 object);
// True for the part ids of defined and content controls (8010, 8006).
Bool32 IsTypeDefPartID(int32 partId);
// Part 8010 of a Type Definition, part 8006 of a MeasurementData, else 0.
int32 GetTypeDefContent(ObjHeap heap, int32 object);
// The outermost control that part shows: from part 8006 up to its
// MeasurementData, then from part 8010 up through Type Definitions. An
// owner of the wrong class is warned of and gives 0.
int32 GetMainDDO(ObjHeap heap, int32 part);
// Whether object is a control (not a Scale or GrouperObject) whose owner is
// a data controller.
Bool32 IsPanelControl(ObjHeap heap, int32 object);

// ---------------------------------------------------------------------
// Adoption: only the Front Panel adopts (places a decoration, control or
// group of controls on the panel, making the data controllers that link
// controls to the VI's data); every other class refuses.

// Results of `Adopt`.
enum : int32 {
  kAdoptUnknown = 0,
  kAdoptDone = 1,
  kAdoptNoMemory = 2,
  kAdoptRefused = 3,
};
// `Adopt` mask bits.
enum : int32 {
  kAdoptInsert = 0x1,  // insert into the panel's member list at the position
  kAdoptNew = 0x2,     // the object is new on the panel: make its data controllers
};
// Flag of a data controller made or moved by adoption (a new link).
constexpr uInt32 kDCONewLink = 0x8000;
// Flag 0x80000 of a GrouperObject: its parts are not adopted with it.
constexpr uInt32 kGrouperKeepParts = 0x80000;

// `SupCMeth::Adopt` (slot 1 of the Front Panel): adopts object into the
// panel as the mask says. An object with flag 0x100 outside the clipboard
// VI is refused before any list changes.
int32 SupCAdopt(ObjHeap heap, int32 panel, int32 object, int32 position, int32 mask);
// Gives the control a data controller on the panel (the one that owns it,
// or a new one) listed in the panel's element list at the position.
int32 AdoptDDOToSupC(ObjHeap heap, int32 panel, int32 control, int32 position, int32 *dataController, int32 mask);
// Adopts a grouper's parts (controls get data controllers, which take
// their places in its parts list) and places the grouper on the panel. A
// failure leaves the grouper's parts list as it was.
int32 AdoptGrouperToSupC(ObjHeap heap, int32 panel, int32 grouper, int32 position);
// `InitDCO` (slot 44 of FrontPanelDataController), least form: links the
// controller and the control (the controller owns the control and shows
// it, with the control's indicator bit; index -1): the controller.
int32 InitDCO(ObjHeap heap, int32 dataController, int32 control);

// The panel classes' own methods for the slots above, by class: a class
// takes its own and inherits its parent's otherwise.
typedef int32 (*PanelSlotMethod)(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4, ObjArg a5);
struct PanelClassSlotMethod {
  int32 classId;
  int32 slot;
  PanelSlotMethod method;
};
int32 SupCMethAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 RadioClustOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdClustOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdRefNumOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 IndArrOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 DDOOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 TabControlMethAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 PageMethAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 DCOOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 GrouperMethAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOInitDCO(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);

// Drawing (slot 119) and the element data of a cluster's member (148).
int32 SupCMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 GrouperMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 ClusterMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 IndArrMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 TypeDefMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MeasDataMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 OleVariantMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 DDOMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 CosmeticMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MultiCosmeticMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 BigMultiCosmeticMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 LabelMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MultiLabelMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 NumericLabelMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 NumMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 TimeStampMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 RingMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StringMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 ComboBoxMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 TagMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 PathMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 ColorRampMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdRefNumMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 ZrVariantMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 BoolMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 UserItemMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 PlugInMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 SlideMethDraw(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 SupCMethGetElemDrawData(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
// Where values lie (slot 59), bounds (125) and invalidation (130).
int32 FPDCODataPtr(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 DDODataPtr(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 GrouperDataPtr(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 ClusterDataPtr(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 RadioClustDataPtr(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 NoDataPtr(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 PartGetBounds(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOGetBounds(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 PageGetBounds(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 SupCGetBounds(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 PartInval(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);

// Showing new values (slot 61, DisplayVal) and clearing indicators when a
// run starts (slot 117, ResetAtRun): zr/panel_display.h.
int32 SupCMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 DDOMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 IndArrMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdClustMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 RadioClustMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdNumMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdRingMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdStringMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdBoolMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdColorNumMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdSlideMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdPathMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 TypeDefMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 UserItemMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MultiCosmMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 BigMultiCosmMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 LabelMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 NumericLabelMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MultiLabelMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 RampODisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdComboBoxMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdTagMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdRefNumMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdZrVariantMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 PlugInDDOMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 SupCMethResetAtRun(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOMethResetAtRun(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdGraphMethResetAtRun(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);

constexpr int32 kSlotAdopt = 1;
constexpr int32 kSlotOffset = 15;
constexpr int32 kSlotInitDCO = 44;
constexpr int32 kSlotDataPtr = 59;
constexpr int32 kSlotDisplayVal = 61;
constexpr int32 kSlotResetAtRun = 117;
constexpr int32 kSlotDraw = 119;
constexpr int32 kSlotGetBounds = 125;
constexpr int32 kSlotInval = 130;
constexpr int32 kSlotGetElemDrawData = 148;
inline constexpr PanelClassSlotMethod kPanelClassSlotMethods[] = {
    {kClassFrontPanel, kSlotAdopt, &SupCMethAdopt},
    {kClassRadioButtons, kSlotAdopt, &RadioClustOAdopt},
    {kClassCluster, kSlotAdopt, &StdClustOAdopt},
    {kClassRefNum, kSlotAdopt, &StdRefNumOAdopt},
    {kClassArray, kSlotAdopt, &IndArrOAdopt},
    {kClassDataDisplayObject, kSlotAdopt, &DDOOAdopt},
    {kClassTabControl, kSlotAdopt, &TabControlMethAdopt},
    {kClassPage, kSlotAdopt, &PageMethAdopt},
    {kClassDataController, kSlotAdopt, &DCOOAdopt},
    {kClassFrontPanelDataController, kSlotAdopt, &FPDCOOAdopt},
    {kClassGrouperObject, kSlotAdopt, &GrouperMethAdopt},
    {kClassFrontPanelDataController, kSlotInitDCO, &FPDCOInitDCO},
    {kClassGrouperObject, kSlotOffset, &GrouperOffset},
    {kClassCluster, kSlotOffset, &SupCOffset},
    {kClassFrontPanelDataController, kSlotOffset, &FPDCOOffset},
    {kClassCosmetic, kSlotOffset, &CosmeticOffset},
    {kClassLabel, kSlotOffset, &LabelOffset},
    {kClassFrontPanel, kSlotDraw, &SupCMethDraw},
    {kClassFrontPanelDataController, kSlotDraw, &FPDCOMethDraw},
    {kClassGrouperObject, kSlotDraw, &GrouperMethDraw},
    {kClassCluster, kSlotDraw, &ClusterMethDraw},
    {kClassArray, kSlotDraw, &IndArrMethDraw},
    {kClassTypeDefinition, kSlotDraw, &TypeDefMethDraw},
    {kClassMeasurementData, kSlotDraw, &MeasDataMethDraw},
    {kClassOleVariant, kSlotDraw, &OleVariantMethDraw},
    {kClassDataDisplayObject, kSlotDraw, &DDOMethDraw},
    {kClassCosmetic, kSlotDraw, &CosmeticMethDraw},
    {kClassMultiCosmetic, kSlotDraw, &MultiCosmeticMethDraw},
    {kClassBigMultiCosmetic, kSlotDraw, &BigMultiCosmeticMethDraw},
    {kClassLabel, kSlotDraw, &LabelMethDraw},
    {kClassMultiLabel, kSlotDraw, &MultiLabelMethDraw},
    {kClassNumericLabel, kSlotDraw, &NumericLabelMethDraw},
    {kClassNumeric, kSlotDraw, &NumMethDraw},
    {kClassSlide, kSlotDraw, &SlideMethDraw},
    {kClassTimeStamp, kSlotDraw, &TimeStampMethDraw},
    {kClassRing, kSlotDraw, &RingMethDraw},
    {kClassString, kSlotDraw, &StringMethDraw},
    {kClassComboBox, kSlotDraw, &ComboBoxMethDraw},
    {kClassTag, kSlotDraw, &TagMethDraw},
    {kClassPath, kSlotDraw, &PathMethDraw},
    {kClassColorRamp, kSlotDraw, &ColorRampMethDraw},
    {kClassRefNum, kSlotDraw, &StdRefNumMethDraw},
    {kClassZrVariant, kSlotDraw, &ZrVariantMethDraw},
    {kClassBoolean, kSlotDraw, &BoolMethDraw},
    {kClassUserItem, kSlotDraw, &UserItemMethDraw},
    {kClassPlugInControl, kSlotDraw, &PlugInMethDraw},
    {kClassCluster, kSlotGetElemDrawData, &SupCMethGetElemDrawData},
    {kClassFrontPanelDataController, kSlotDataPtr, &FPDCODataPtr},
    {kClassDataDisplayObject, kSlotDataPtr, &DDODataPtr},
    {kClassGrouperObject, kSlotDataPtr, &GrouperDataPtr},
    {kClassRadioButtons, kSlotDataPtr, &RadioClustDataPtr},
    {kClassCluster, kSlotDataPtr, &ClusterDataPtr},
    {kClassFrontPanel, kSlotDataPtr, &NoDataPtr},
    {kClassPart, kSlotGetBounds, &PartGetBounds},
    {kClassFrontPanelDataController, kSlotGetBounds, &FPDCOGetBounds},
    {kClassPage, kSlotGetBounds, &PageGetBounds},
    {kClassFrontPanel, kSlotGetBounds, &SupCGetBounds},
    {kClassPart, kSlotInval, &PartInval},
    {kClassFrontPanelDataController, kSlotInval, &PartInval},
    {kClassFrontPanel, kSlotDisplayVal, &SupCMethDisplayVal},
    {kClassFrontPanelDataController, kSlotDisplayVal, &FPDCOMethDisplayVal},
    {kClassDataDisplayObject, kSlotDisplayVal, &DDOMethDisplayVal},
    {kClassArray, kSlotDisplayVal, &IndArrMethDisplayVal},
    {kClassCluster, kSlotDisplayVal, &StdClustMethDisplayVal},
    {kClassRadioButtons, kSlotDisplayVal, &RadioClustMethDisplayVal},
    {kClassNumeric, kSlotDisplayVal, &StdNumMethDisplayVal},
    {kClassRing, kSlotDisplayVal, &StdRingMethDisplayVal},
    {kClassString, kSlotDisplayVal, &StdStringMethDisplayVal},
    {kClassBoolean, kSlotDisplayVal, &StdBoolMethDisplayVal},
    {kClassColorBox, kSlotDisplayVal, &StdColorNumMethDisplayVal},
    {kClassSlide, kSlotDisplayVal, &StdSlideMethDisplayVal},
    {kClassKnob, kSlotDisplayVal, &StdSlideMethDisplayVal},
    {kClassPath, kSlotDisplayVal, &StdPathMethDisplayVal},
    {kClassTypeDefinition, kSlotDisplayVal, &TypeDefMethDisplayVal},
    {kClassUserItem, kSlotDisplayVal, &UserItemMethDisplayVal},
    {kClassMultiCosmetic, kSlotDisplayVal, &MultiCosmMethDisplayVal},
    {kClassBigMultiCosmetic, kSlotDisplayVal, &BigMultiCosmMethDisplayVal},
    {kClassLabel, kSlotDisplayVal, &LabelMethDisplayVal},
    {kClassNumericLabel, kSlotDisplayVal, &NumericLabelMethDisplayVal},
    {kClassMultiLabel, kSlotDisplayVal, &MultiLabelMethDisplayVal},
    {kClassColorRamp, kSlotDisplayVal, &RampODisplayVal},
    {kClassComboBox, kSlotDisplayVal, &StdComboBoxMethDisplayVal},
    {kClassTag, kSlotDisplayVal, &StdTagMethDisplayVal},
    {kClassRefNum, kSlotDisplayVal, &StdRefNumMethDisplayVal},
    {kClassZrVariant, kSlotDisplayVal, &StdZrVariantMethDisplayVal},
    {kClassPlugInControl, kSlotDisplayVal, &PlugInDDOMethDisplayVal},
    {kClassFrontPanel, kSlotResetAtRun, &SupCMethResetAtRun},
    {kClassCluster, kSlotResetAtRun, &SupCMethResetAtRun},
    {kClassFrontPanelDataController, kSlotResetAtRun, &FPDCOMethResetAtRun},
    {kClassGraphChart, kSlotResetAtRun, &StdGraphMethResetAtRun},
};
