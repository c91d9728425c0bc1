// Finishing and undoing the load of a stored front-panel heap, object by
// object: each class's Load method (slot 13) re-creates what is not stored
// as such (images, text records, string lists, links to the data space),
// reads the object's own sub-resources from the VI file and repairs fields
// older VIs stored differently; its Unload method (slot 112) releases what
// Load made. The class table installs these methods for the classes that
// have their own; every other class keeps the default, which does nothing.
#pragma once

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
// The load broadcast's state

// Sub-resources: the object being loaded reads its sub-resources with the
// ids that follow its load id, in the order its Load reads them.
void PanelLoadSetSubResourceID(int32 loadId);
int32 PanelLoadSubResourceID(void);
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
};
// Clears the object's run-time words (those its length holds).
void PanelClearRunTimeWords(ObjHeap heap, int32 object);
