// Finishing and undoing the load of a stored front-panel heap, object by
// object: each class's Load method (slot 13) re-creates what is not stored
// as such (images, text records, string lists, links to the data space),
// reads the object's own sub-resources from the VI file and repairs fields
// older VIs stored differently; its Unload method (slot 112) releases what
// Load made. The class table installs these methods for the classes that
// have their own; every other class keeps the default, which does nothing.
#pragma once

#include "zr/draw.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_object.h"
#include "zr/resources.h"
#include "zr/types.h"

struct VI;

// ---------------------------------------------------------------------
// Data-space places

// The offset in the data space of the value whose type descriptor lies at
// byte tdOffset of the type map: the elements of the map's cluster are
// walked in order, each aligned (alignMode 0: packed, else as the
// code-generation target aligns it) and sized, entering a cluster (0x50)
// or a measurement (0x54) that holds the offset. 0 for an offset that
// starts no element ("bad tdOffset?") and for a null map or an offset
// below 1 ("no ds tm, or bad td!"). A damaged map is refused whole.
int32 TDOffsetToDSOffset(UHandle typeMap, int32 tdOffset, int32 alignMode);

// The first byte of a data space after its header: no control's data lies
// below it.
constexpr int32 kDSFirstDataOffset = 336;

// ---------------------------------------------------------------------
// Loading a VI's heap from its file

// The load error of the VI being loaded, 0 for none. The loader saves it
// on entry and restores it on exit, so nested loads each have their own.
extern int32 gZRLoadErrorCode;
// Sets the load error unless one is set already.
void SetLoadErrorUnlessSet(int32 code);

// Flag bits of a panel heap being loaded.
enum : uInt32 {
  kPanelHeapLoading = 0x10000,
  kPanelHeapNeedsFixUp = 0x2000000,  // an internal warning when the heap is fixed up
  kPanelHeapUnfixed = 0x4000000,
  kPanelHeapLoadFailed = 0x8000000,
  kPanelHeapCheckFontSizes = 0x40000000,
};

// Reads the VI's heap of heapType (only 'FPHP' is a panel) with id from
// file: checked, converted to machine order, its link info 'LIfp' read and
// every object's Load run; then the VI's types are registered and read.
// 0 with the heap as the VI's panel heap; on failure the VI is left
// without one and the load error is set: errorBase without 'LIfp',
// errorBase + 1 without the heap or for any failure that set no code of
// its own, 28 for a file changed since its date was recorded, 23 or 29
// for the types. A second load while one runs fails with 1. *status
// receives the link status: 5 or 6 when a link load answered so, else 0.
[[nodiscard]] MgErr LoadVIHeap(VI *vi, uInt32 heapType, int32 rsrcId, ResRefnum file, int32 errorBase, int32 *status);

// The resources that belong with a loaded panel, read from the VI's open
// file (an internal error without one): the information resources, the
// retrieval information, the run-time menu path (a relative one from the
// VI's folder; load error 31 when it cannot be read) and the print record.
// 0, or the first error.
[[nodiscard]] MgErr LoadFPHeapResources(ObjHeap heap);
// The datalog retrieval information of a top-level VI (kinds 2 and 10)
// that has none, from its open file: 0; load error 23 and the error for a
// damaged type or control map, or without memory.
[[nodiscard]] MgErr LoadVIRetrievalInfo(VI *vi);
// After the VI's load: the panel's font sizes checked when its heap asks
// for it (the flag cleared once done), without marking the VI modified.
[[nodiscard]] MgErr FixUpPanelHeapAfterLoad(VI *vi);
// After the VI's load: the panel's own post-load step.
[[nodiscard]] MgErr PanelPostLoadStep(VI *vi);
// Loads the VI's panel heap when it has none, from its open file or else
// its file found again by its path (and closed afterwards), then fixes it
// up and runs its post-load step: 0 (also when it is loaded already), 2
// (the error base) when the file cannot be found, or the load's error.
[[nodiscard]] MgErr LoadFPHeapIfNeeded(VI *vi);

// The VI's information resources from its open file (else from its file
// found by its path and closed again): description, help path and tag,
// icon, window title and the connector pane's type list. With an icon
// present nothing is read, unless refresh is set: then only the title.
// 0; 7 without a path or file; 2 with load error 13 when the icon cannot
// be read (a file with an 'ICON' that is not a sound icon).
[[nodiscard]] MgErr LoadVIInfoResources(VI *vi, Bool32 refresh);
// The VI's icon, read on demand; when the resources cannot be read, a copy
// of the engine's default icon (0 when the engine has none either).
ImageID GetVIIcon(VI *vi);

// Rewrites the owner name of a link-info block's first section to name
// (padded to an even field): 0, 2 without memory; a block that does not
// start with a section is left as it is.
[[nodiscard]] MgErr LinkInfoSetOwnerName(UHandle block, ConstPStr name);

// ---------------------------------------------------------------------
// The load broadcast's state

// Sub-resources: the object being loaded reads its sub-resources (custom
// pictures among them) with the ids that follow its load id, in the order
// its Load reads them. The custom picture id counter is set to the load id
// before the object's Load (SetCustomPictBase); NextCustomPictId counts
// one resource read and answers its id; CurCustomPictId is the last id.
void SetCustomPictBase(int32 id);
int32 NextCustomPictId(void);
int32 CurCustomPictId(void);
// Before a panel is loaded: the custom pictures of earlier loads can no
// longer be matched by their resource ids.
void ForgetCustomPictIds(void);
// Reads the next sub-resource of the type from the VI file recorded in the
// heap's root record, detached (the caller owns the AZ handle): 0, or the
// resource manager's error.
[[nodiscard]] MgErr PanelLoadNextSubResource(ObjHeap heap, uInt32 type, UHandle *out);

// The load broadcast over a panel heap just read and converted: with the
// objects' scratch words holding their load ids and file recorded in the
// heap's root record for their sub-resources, every object with a load id
// gets its own offset as its scratch word (the loaded mark) and its Load
// method run with the sub-resources numbered from its id; objects without
// one are skipped, their run-time words cleared. A Load error stops the
// broadcast ("load aborted during broadcast, h %lx, err %lx, fence %lx"):
// every object up to and including the failing one, and every object
// without a load id, is then unloaded. 0 or the Load's error; *fence
// receives the failing object (0 when none).
[[nodiscard]] MgErr LoadHeapObjects(ObjHeap heap, ResRefnum file, int32 *fence);

// ---------------------------------------------------------------------
// The methods

typedef MgErr (*PanelLoadMethod)(ObjHeap heap, int32 object);

// Decorations and labels.
MgErr CosmeticLoad(ObjHeap heap, int32 object);
MgErr CosmeticUnload(ObjHeap heap, int32 object);
MgErr MultiCosmeticLoad(ObjHeap heap, int32 object);
MgErr MultiCosmeticUnload(ObjHeap heap, int32 object);
MgErr BigMultiCosmeticLoad(ObjHeap heap, int32 object);
MgErr BigMultiCosmeticUnload(ObjHeap heap, int32 object);
MgErr LabelLoad(ObjHeap heap, int32 object);
MgErr LabelUnload(ObjHeap heap, int32 object);
MgErr MultiLabelLoad(ObjHeap heap, int32 object);
MgErr MultiLabelUnload(ObjHeap heap, int32 object);
MgErr NumericLabelLoad(ObjHeap heap, int32 object);
MgErr NumericLabelUnload(ObjHeap heap, int32 object);
MgErr AnnexLoad(ObjHeap heap, int32 object);
// The root record of a panel heap.
MgErr HeapRootUnload(ObjHeap heap, int32 object);
MgErr WizardDataLoad(ObjHeap heap, int32 object);
MgErr WizardDataUnload(ObjHeap heap, int32 object);
// The panel and its data controllers.
MgErr FrontPanelLoad(ObjHeap heap, int32 object);
MgErr FrontPanelUnload(ObjHeap heap, int32 object);
MgErr FPDCOLoad(ObjHeap heap, int32 object);
// Controls.
MgErr DDOLoad(ObjHeap heap, int32 object);
MgErr NumericLoad(ObjHeap heap, int32 object);
MgErr RingLoad(ObjHeap heap, int32 object);
MgErr SlideLoad(ObjHeap heap, int32 object);
MgErr SlideUnload(ObjHeap heap, int32 object);
MgErr TabControlLoad(ObjHeap heap, int32 object);
MgErr TabArrayLoad(ObjHeap heap, int32 object);
MgErr ArrayLoad(ObjHeap heap, int32 object);
MgErr RadioButtonsLoad(ObjHeap heap, int32 object);
MgErr PathLoad(ObjHeap heap, int32 object);
MgErr ComboBoxLoad(ObjHeap heap, int32 object);
MgErr TimeStampLoad(ObjHeap heap, int32 object);
MgErr StdTableLoad(ObjHeap heap, int32 object);
MgErr StdTableUnload(ObjHeap heap, int32 object);
MgErr DigitalTableLoad(ObjHeap heap, int32 object);
MgErr TableControlLoad(ObjHeap heap, int32 object);
MgErr ListboxLoad(ObjHeap heap, int32 object);
MgErr ScaleLoad(ObjHeap heap, int32 object);
MgErr ScaleUnload(ObjHeap heap, int32 object);
MgErr PictureLoad(ObjHeap heap, int32 object);
MgErr PictureUnload(ObjHeap heap, int32 object);
MgErr GraphLoad(ObjHeap heap, int32 object);
MgErr GraphUnload(ObjHeap heap, int32 object);

// A class's own Load or Unload method.
struct PanelClassMethod {
  int32 classId;
  PanelLoadMethod method;
};

// The classes with Load and Unload methods of their own. A class derived
// from one of these inherits its method unless it has a row too.
inline constexpr PanelClassMethod kPanelClassLoads[] = {
    {kClassCosmetic, &CosmeticLoad},
    {kClassMultiCosmetic, &MultiCosmeticLoad},
    {kClassBigMultiCosmetic, &BigMultiCosmeticLoad},
    {kClassSelLabel, &LabelLoad},
    {kClassMultiLabel, &MultiLabelLoad},
    {kClassNumericLabel, &NumericLabelLoad},
    {kClassAnnex, &AnnexLoad},
    {kClassWizardData, &WizardDataLoad},
    {kClassFrontPanel, &FrontPanelLoad},
    {kClassFrontPanelDataController, &FPDCOLoad},
    {kClassDataDisplayObject, &DDOLoad},
    {kClassNumeric, &NumericLoad},
    {kClassRing, &RingLoad},
    {kClassSlide, &SlideLoad},
    {kClassTabControl, &TabControlLoad},
    {kClassTabArray, &TabArrayLoad},
    {kClassArray, &ArrayLoad},
    {kClassRadioButtons, &RadioButtonsLoad},
    {kClassPath, &PathLoad},
    {kClassComboBox, &ComboBoxLoad},
    {kClassTimeStamp, &TimeStampLoad},
    {kClassScale, &ScaleLoad},
    {kClassStdTable, &StdTableLoad},
    {kClassDigitalTable, &DigitalTableLoad},
    {kClassBaseTableControl, &TableControlLoad},
    {kClassListbox, &ListboxLoad},
    {kClassPicture, &PictureLoad},
    {kClassGraphChart, &GraphLoad},
};
inline constexpr PanelClassMethod kPanelClassUnloads[] = {
    {kClassCosmetic, &CosmeticUnload},
    {kClassMultiCosmetic, &MultiCosmeticUnload},
    {kClassBigMultiCosmetic, &BigMultiCosmeticUnload},
    {kClassSelLabel, &LabelUnload},
    {kClassMultiLabel, &MultiLabelUnload},
    {kClassNumericLabel, &NumericLabelUnload},
    {kClassWizardData, &WizardDataUnload},
    {kClassFrontPanel, &FrontPanelUnload},
    {kClassSlide, &SlideUnload},
    {kClassScale, &ScaleUnload},
    {kClassStdTable, &StdTableUnload},
    {kClassObjHeapHdrExtension, &HeapRootUnload},
    {kClassPicture, &PictureUnload},
    {kClassGraphChart, &GraphUnload},
};

// The words of stored objects that hold handles in memory, by class (an
// object of a derived class has its ancestors' too). What a file put there
// means nothing: an object whose Load does not run has them cleared before
// anything may release them.
struct PanelRunTimeWord {
  int32 classId;
  int32 offset;
};
inline constexpr PanelRunTimeWord kPanelRunTimeWords[] = {
    {kClassLabel, offsetof(PanelLabel, text)},
    {kClassMultiLabel, offsetof(PanelMultiLabel, items)},
    {kClassNumericLabel, 40},
    {kClassWizardData, 40},
    {kClassSlide, offsetof(PanelSlide, imageLink)},
    {kClassStdTable, 68},
    {kClassStdTable, 72},
    {kClassScale, offsetof(PanelScale, format)},
    {kClassFrontPanel, offsetof(PanelFrontPanel, dataSpace)},
    {kClassFrontPanel, offsetof(PanelFrontPanel, region)},
    {kClassPicture, offsetof(PanelPicture, cache)},
    {kClassGraphChart, offsetof(PanelGraph, plotImage)},
};
// Clears the object's run-time words (those its length holds), and gives
// its picture tags their stored meaning (an object without a load id
// reads none of its resources, so no tag of it is live).
void PanelClearRunTimeWords(ObjHeap heap, int32 object);
