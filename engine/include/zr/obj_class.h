// Object classes and method dispatch. Every object of an object heap
// belongs to a class named by the 32-bit class id in the word before the
// object; the id indexes one constant table of 307 entries, of which 78
// name a class. A class has a class-info record and a method table of
// numbered slots (0 to 145 for every class, 146 and 147 added by the
// descendants of "DataDisplayObject", 148 by "Cluster" and its
// descendants), each slot inherited from the parent class or replaced.
// Callers never call a method directly: one dispatcher per named slot
// takes (heap, object, the slot's further arguments), finds the object's
// class and calls that class's method.
//
// Dispatchers do not check the class id: an object passed to them carries
// the id of a class in the table (heaps read from files are refused when
// one does not), slots 146 and 147 are called only for descendants of
// "DataDisplayObject" and slot 148 only for clusters; callers test with
// ObjIsKindOf where an object may be of another kind.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// The class-info record of a class (what slot 0 returns).
struct ClassInfo {
  uInt8 name[32];  // Pascal string: length byte, at most 31 characters, zero fill
  int32 parent;    // class id of the parent, -1 for a root class
  int32 size;      // instance size: the length of an object created by class name
  uInt32 family;   // four characters in reading order: "GNRC", "COSM", "LIST", "DCO ", "DDO ", ...
};
static_assert(sizeof(ClassInfo) == 44 && offsetof(ClassInfo, parent) == 32 && offsetof(ClassInfo, family) == 40);

constexpr int32 kClassTableSize = 307;  // class ids 0 to 306; 0 names no class
constexpr int32 kClassDataDisplayObject = 77;
constexpr int32 kClassCluster = 83;

// A method's further argument: one 32-bit word holding a number or an
// address, as the slot defines it.
typedef intptr_t ObjArg;

// 1 when the two ids are equal or ancestorId is an ancestor of classId; 0
// otherwise, and always 0 for an id outside the table or naming no class.
ZR_EXPORT Bool32 ClassIsKindOf(int32 classId, int32 ancestorId);
// ClassIsKindOf on the object's class; 0 for object offset 0 or a NULL heap.
ZR_EXPORT Bool32 ObjIsKindOf(ObjHeap heap, int32 object, int32 ancestorId);
// The lowest class id whose name equals name byte for byte (length
// included); 0 when none does or name is NULL.
ZR_EXPORT int32 ClassIDFromName(ConstPStr name);
// A new object of the named class's instance size and id: its offset, or
// 0 when no class has that name or memory runs out. A NULL heap is fatal.
ZR_EXPORT [[nodiscard]] int32 NewObjectByClassName(ObjHeap heap, ConstPStr name);

// ---------------------------------------------------------------------
// Dispatchers, by slot. Each returns the method's result; slots whose
// method does nothing return 0.

ZR_EXPORT int32 oAdopt(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);            // 1
ZR_EXPORT int32 oMsg3(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                        // 3
ZR_EXPORT int32 oMouse(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);            // 5
ZR_EXPORT int32 oBuildRecipe(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4,
                             ObjArg a5);                                                        // 6
ZR_EXPORT int32 oBuildTextRecipe(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);             // 7
ZR_EXPORT int32 oCopy(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);             // 9
ZR_EXPORT int32 oMsg10(ObjHeap heap, int32 object);                                             // 10
ZR_EXPORT int32 oMsg11(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);            // 11
ZR_EXPORT int32 oLoad(ObjHeap heap, int32 object);                                              // 13
ZR_EXPORT int32 oOffset(ObjHeap heap, int32 object, ObjArg a1);                                 // 15
ZR_EXPORT int32 oPrivateDataBackup(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);           // 16
ZR_EXPORT int32 oPrivateDataUndoRedo(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);         // 17
ZR_EXPORT int32 oResize(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                      // 25
ZR_EXPORT int32 oMsg28(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);            // 28
ZR_EXPORT int32 oInit(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);             // 37
ZR_EXPORT int32 oMsg44(ObjHeap heap, int32 object, ObjArg a1);                                  // 44
ZR_EXPORT int32 oMsg45(ObjHeap heap, int32 object);                                             // 45
ZR_EXPORT int32 oGetPairedObj(ObjHeap heap, int32 object);                                      // 48
ZR_EXPORT int32 oMsg57(ObjHeap heap, int32 object, ObjArg a1);                                  // 57
ZR_EXPORT int32 oSetColors(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4,
                           ObjArg a5);                                                          // 58
ZR_EXPORT int32 oDataPtr(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);          // 59
ZR_EXPORT int32 oDisplayVal(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                  // 61
ZR_EXPORT int32 oDoit(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);             // 63
ZR_EXPORT int32 oEditSelection(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);               // 64
ZR_EXPORT int32 oEditSelectionCore(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);           // 65
ZR_EXPORT int32 oHelp(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                        // 75
ZR_EXPORT int32 oMethodInvoke(ObjHeap heap, int32 object, ObjArg a1);                           // 84
ZR_EXPORT int32 oHitTest(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);          // 89
ZR_EXPORT int32 oMsg91(ObjHeap heap, int32 object);                                             // 91
ZR_EXPORT int32 oPopUp(ObjHeap heap, int32 object, ObjArg a1);                                  // 93
ZR_EXPORT int32 oMsg94(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                       // 94
ZR_EXPORT int32 oMsg95(ObjHeap heap, int32 object, ObjArg a1);                                  // 95
ZR_EXPORT int32 oMsg97(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);            // 97
ZR_EXPORT int32 oMsg98(ObjHeap heap, int32 object, ObjArg a1);                                  // 98
ZR_EXPORT int32 oProperty(ObjHeap heap, int32 object, ObjArg a1);                               // 99
ZR_EXPORT int32 oTypeChange(ObjHeap heap, int32 object, ObjArg a1);                             // 100
ZR_EXPORT int32 oMsg101(ObjHeap heap, int32 object, ObjArg a1);                                 // 101
ZR_EXPORT int32 oSetIndicator(ObjHeap heap, int32 object, ObjArg a1);                           // 103
ZR_EXPORT int32 oTraverse(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                    // 111
ZR_EXPORT int32 oUnload(ObjHeap heap, int32 object);                                            // 112
ZR_EXPORT int32 oAllocPrivateData(ObjHeap heap, int32 object);                                  // 113
ZR_EXPORT int32 oBlink(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                       // 114
ZR_EXPORT int32 oMsg117(ObjHeap heap, int32 object, ObjArg a1);                                 // 117
ZR_EXPORT int32 oDraw(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);             // 119
ZR_EXPORT int32 oDrawSelFrame(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);     // 121
ZR_EXPORT int32 oGetBounds(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                   // 125
ZR_EXPORT int32 oInval(ObjHeap heap, int32 object, ObjArg a1);                                  // 130
ZR_EXPORT int32 oPrivateDataCommit(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3); // 131
// Slot 132: converts a stored object's own fields, then its ancestors', to
// machine order (direction 0). 0; 74 when a count or length in the object
// reaches past its end (the object is left partly converted, and a heap
// holding it must be refused); 1 for any other direction when the class
// has fields to convert (stored objects are only ever read).
ZR_EXPORT [[nodiscard]] MgErr oStandardize(ObjHeap heap, int32 object, int32 direction);
ZR_EXPORT int32 oGetCellAttr(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);       // 137
ZR_EXPORT int32 oMsg138(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);            // 138
ZR_EXPORT int32 oMsg139(ObjHeap heap, int32 object);                                             // 139
ZR_EXPORT int32 oMsg140(ObjHeap heap, int32 object);                                             // 140
ZR_EXPORT int32 oSetHidden(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4); // 141
ZR_EXPORT int32 oGrabHandle(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                   // 142
ZR_EXPORT int32 oGrabHandleOwn(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);     // 143
ZR_EXPORT int32 oMsg144(ObjHeap heap, int32 object);                                             // 144
ZR_EXPORT int32 oMsg145(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2);                       // 145
// Descendants of "DataDisplayObject" only.
ZR_EXPORT int32 oScaleMarkerColors(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3, ObjArg a4); // 146
ZR_EXPORT int32 oMsg147(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg a3);                       // 147

// ---------------------------------------------------------------------
// Private data of controls, stored big-endian beside their objects: the
// twelve record layouts, converted in place by converter number (1 to 12).
// Converters 1 to 5, 10 and 11 convert towards machine order only
// (direction 0); the others both ways (any other direction: towards
// stored order). Fields lying wholly inside the record's length bytes are
// converted, others left alone. 0; 74 when a count, length or offset read
// from the record reaches past its end (the record is left partly
// converted); 1 for an unknown converter, a negative length, or a
// direction the converter does not convert.
[[nodiscard]] MgErr StandardizePrivateData(int32 converter, void *record, int32 length, int32 direction);
