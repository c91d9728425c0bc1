// The dispatchers: one per named method slot, each finding the object's
// class from the class id before the object and calling that class's
// method for the slot with the same arguments. Nothing is checked here: a
// heap read from a file holds only ids of classes (the image check refuses
// others), and the engine creates objects of the classes it knows.
#include "data/type_heap/type_heap.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/editor.h"

namespace {
using namespace objheap;

// Turns a call on an object into an indirect call through its class's method table. The
// dispatchers all end in Call, two of them by way of CallCollecting. The table entry is the
// class's own method, an inherited one or a shared default, and its int32 result comes back
// unchanged. Call treats the arguments as plain values, though some methods read one as an
// address.
int32 Call(int32 slot, ObjHeap heap, int32 object, ObjArg a1 = 0, ObjArg a2 = 0, ObjArg a3 = 0, ObjArg a4 = 0,
           ObjArg a5 = 0) {
  // The slot indexes the table unchecked. Entry 0 stands for the class's info and is null, so it
  // must not be called.
  return ClassOfObject(heap, object).methods[slot](heap, object, a1, a2, a3, a4, a5);
}

// With the debug switch "Agressive Type GC" on, the type heap is collected
// before and after the call, so that a descriptor the method still needs
// but no type list names is found at once.
template <typename Method>
int32 CallCollecting(Method method) {
  // The switch is read once, so a change made while the method runs cannot leave the collections
  // unpaired.
  if (!AgressiveTypeGC()) return method();
  CollectTypeHeapGarbage();
  const int32 result = method();
  CollectTypeHeapGarbage();
  return result;
}
}  // namespace

// The lambda holds the arguments by reference, which works because CallCollecting runs it before
// returning; it must not be stored for later.
int32 oAdopt(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return CallCollecting([&] { return Call(1, heap, object, a1, a2, a3); });
}
int32 oMsg3(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(3, heap, object, a1, a2); }
int32 oMouse(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(5, heap, object, a1, a2, a3); }
int32 oBuildRecipe(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4, ObjArg a5) {
  return Call(6, heap, object, a1, a2, a3, a4, a5);
}
int32 oBuildTextRecipe(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(7, heap, object, a1, a2); }
int32 oCopy(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(9, heap, object, a1, a2, a3); }
// Methods take five arguments whatever the dispatcher offers, so a method of slot 10 sees zeros in
// all of them.
int32 oMsg10(ObjHeap heap, int32 object) { return Call(10, heap, object); }
int32 oMsg11(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(11, heap, object, a1, a2, a3); }
// A class without a Load method in kPanelClassLoads inherits its nearest ancestor's. A class's own
// method replaces the inherited one, so the ancestor's work is done only if that method does it or
// calls for it.
int32 oLoad(ObjHeap heap, int32 object) { return Call(13, heap, object); }
int32 oOffset(ObjHeap heap, int32 object, ObjArg a1) { return Call(15, heap, object, a1); }
int32 oPrivateDataBackup(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(16, heap, object, a1, a2); }
int32 oPrivateDataUndoRedo(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(17, heap, object, a1, a2); }
int32 oResize(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(25, heap, object, a1, a2); }
int32 oMsg28(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(28, heap, object, a1, a2, a3); }
int32 oInit(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(37, heap, object, a1, a2, a3); }
int32 oMsg44(ObjHeap heap, int32 object, ObjArg a1) { return Call(44, heap, object, a1); }
int32 oMsg45(ObjHeap heap, int32 object) { return Call(45, heap, object); }
int32 oGetPairedObj(ObjHeap heap, int32 object) { return Call(48, heap, object); }
int32 oMsg57(ObjHeap heap, int32 object, ObjArg a1) { return Call(57, heap, object, a1); }
int32 oSetColors(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4, ObjArg a5) {
  return Call(58, heap, object, a1, a2, a3, a4, a5);
}
int32 oDataPtr(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(59, heap, object, a1, a2, a3);
}
int32 oDisplayVal(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) {
  const int32 result = CallCollecting([&] { return Call(61, heap, object, a1, a2); });
  // The panel of the VI owning the heap may need fitting again.
  if (VI *owner = ObjHeapOwnerVI(heap)) ScaleToFitNotifyChange(owner);
  return result;
}
int32 oDoit(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(63, heap, object, a1, a2, a3); }
int32 oEditSelection(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(64, heap, object, a1, a2); }
// MethodForwardsToEditSelectionCore comes back through here, so slot 65 is looked up afresh on the
// object's class. A class can thus replace the core alone and still be reached through the
// forwarding default.
int32 oEditSelectionCore(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(65, heap, object, a1, a2); }
int32 oHelp(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(75, heap, object, a1, a2); }
int32 oMethodInvoke(ObjHeap heap, int32 object, ObjArg a1) { return Call(84, heap, object, a1); }
int32 oHitTest(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(89, heap, object, a1, a2, a3);
}
int32 oMsg91(ObjHeap heap, int32 object) { return Call(91, heap, object); }
int32 oPopUp(ObjHeap heap, int32 object, ObjArg a1) { return Call(93, heap, object, a1); }
int32 oMsg94(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(94, heap, object, a1, a2); }
int32 oMsg95(ObjHeap heap, int32 object, ObjArg a1) { return Call(95, heap, object, a1); }
int32 oMsg97(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(97, heap, object, a1, a2, a3); }
int32 oMsg98(ObjHeap heap, int32 object, ObjArg a1) { return Call(98, heap, object, a1); }
int32 oProperty(ObjHeap heap, int32 object, ObjArg a1) { return Call(99, heap, object, a1); }
int32 oTypeChange(ObjHeap heap, int32 object, ObjArg a1) { return Call(100, heap, object, a1); }
int32 oMsg101(ObjHeap heap, int32 object, ObjArg a1) { return Call(101, heap, object, a1); }
int32 oSetIndicator(ObjHeap heap, int32 object, ObjArg a1) { return Call(103, heap, object, a1); }
int32 oTraverse(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(111, heap, object, a1, a2); }
// Load and Unload methods come from separate tables, so a class may have its own for one and
// inherit the other.
int32 oUnload(ObjHeap heap, int32 object) { return Call(112, heap, object); }
int32 oAllocPrivateData(ObjHeap heap, int32 object) { return Call(113, heap, object); }
int32 oBlink(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(114, heap, object, a1, a2); }
int32 oMsg117(ObjHeap heap, int32 object, ObjArg a1) { return Call(117, heap, object, a1); }
int32 oDraw(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) { return Call(119, heap, object, a1, a2, a3); }
int32 oDrawSelFrame(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(121, heap, object, a1, a2, a3);
}
int32 oGetBounds(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(125, heap, object, a1, a2); }
int32 oInval(ObjHeap heap, int32 object, ObjArg a1) { return Call(130, heap, object, a1); }
int32 oPrivateDataCommit(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(131, heap, object, a1, a2, a3);
}
int32 oGetCellAttr(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(137, heap, object, a1, a2, a3);
}
int32 oMsg138(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(138, heap, object, a1, a2, a3);
}
int32 oMsg139(ObjHeap heap, int32 object) { return Call(139, heap, object); }
int32 oMsg140(ObjHeap heap, int32 object) { return Call(140, heap, object); }
// The default for kSlotSetHidden is MethodClearsSixthArgument. Counting heap and object, the sixth
// argument is a4, which that method takes as the address of an int32 to zero, or 0 for none.
int32 oSetHidden(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4) {
  return Call(141, heap, object, a1, a2, a3, a4);
}
int32 oGrabHandle(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(142, heap, object, a1, a2); }
int32 oGrabHandleOwn(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(143, heap, object, a1, a2, a3);
}
int32 oMsg144(ObjHeap heap, int32 object) { return Call(144, heap, object); }
int32 oMsg145(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2) { return Call(145, heap, object, a1, a2); }
// Only descendants of DataDisplayObject gain slots 146 and 147, which start out returning 0. Other
// classes count 146 slots, 0 to 145, and start with MethodAbsentSlot here, which reports an
// internal error and returns 0.
int32 oScaleMarkerColors(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4) {
  return Call(146, heap, object, a1, a2, a3, a4);
}
int32 oMsg147(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3) {
  return Call(147, heap, object, a1, a2, a3);
}

// Direction 0 converts to machine order; a converter answers any other with kErrArg and leaves the
// object alone. A class whose row names no converter uses its parent's: "Label" is converted as
// "Cosmetic". With none in the whole chain, as for "GenericObject", the default returns 0 and the
// bytes stay as they are.
MgErr oStandardize(ObjHeap heap, int32 object, int32 direction) {
  return Call(kSlotStandardize, heap, object, direction);
}
