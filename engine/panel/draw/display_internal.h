// What the DisplayVal methods of the panel classes share: the common
// steps every control takes before it shows a value, the comparison of
// old and new values, and the saving of the switches around their use.
#pragma once

#include "panel/draw/panel_draw_internal.h"
#include "zr/panel_display.h"

namespace paneldisplay {

// Saves a switch and sets it for as long as it lives.
class SwitchScope {
 public:
  SwitchScope(int32 *word, int32 value) : word_(word), saved_(*word) { *word = value; }
  ~SwitchScope() { *word_ = saved_; }
  SwitchScope(const SwitchScope &) = delete;
  SwitchScope &operator=(const SwitchScope &) = delete;

 private:
  int32 *word_;
  int32 saved_;
};

// The descriptor of a control's value (its type ID resolved), null when
// the object is no control or its type is unknown.
const TypeDesc *ControlValueType(ObjHeap heap, int32 control);
// The same for a control its caller has already checked to be one of the
// heap's objects: not looked up again.
const TypeDesc *KnownControlValueType(ObjHeap heap, int32 control);
// IsObjVisibleOnPanel for an object its caller has already checked to be
// one of the heap's objects (a method past its entry check): the owners
// are checked as there.
Bool32 VisibleOnPanel(ObjHeap heap, int32 object);
// Marks, for as long as it lives, a control that its DisplayVal has just
// found visible (VisibleOnPanel) while it hands its value to its parts:
// a part it owns directly is then seen unless the part is hidden itself,
// and its owners are not walked again. Displays are shown on the main
// thread; marks nest as the parts' own displays do.
class SeenControlScope {
 public:
  SeenControlScope(ObjHeap heap, int32 control);
  ~SeenControlScope();
  SeenControlScope(const SeenControlScope &) = delete;
  SeenControlScope &operator=(const SeenControlScope &) = delete;

 private:
  ObjHeap savedHeap_;
  int32 savedControl_;
};

// Whether the innermost SeenControlScope marks this control of the heap:
// one of the heap's objects, as its DisplayVal found it.
bool IsSeenControl(ObjHeap heap, int32 control);

// Marks, for as long as it lives, a control whose old and new values (at
// these addresses) its data controller's display has just found as one
// of the heap's objects, compared by the control's value type and found
// different: the data controller's DisplayVal does not look the control
// up again, the control's DisplayVal does not compare the values again,
// and its parts shown with the new value take the type from here. A null
// control marks nothing. Displays are shown on the main thread; marks
// nest.
class ComparedValueScope {
 public:
  ComparedValueScope(ObjHeap heap, int32 control, const TypeDesc *type, const void *oldData, const void *newData);
  ~ComparedValueScope();
  ComparedValueScope(const ComparedValueScope &) = delete;
  ComparedValueScope &operator=(const ComparedValueScope &) = delete;

 private:
  const ComparedValueScope *outer_;
  ObjHeap heap_;
  int32 control_;
  const TypeDesc *type_;
  const void *oldData_;
  const void *newData_;
  friend bool ComparedAsDifferent(ObjHeap, int32, const void *, const void *);
  friend const TypeDesc *ShownValueType(ObjHeap, int32, const void *);
};
// Whether the innermost ComparedValueScope marks these values of the
// control as different.
bool ComparedAsDifferent(ObjHeap heap, int32 control, const void *oldData, const void *newData);
// KnownControlValueType of a control shown with this new value: the type
// the innermost ComparedValueScope holds for it, or looked up.
const TypeDesc *ShownValueType(ObjHeap heap, int32 control, const void *newData);

// Whether old and new values of the type are equal: a byte comparison
// over the type's data size; for strings and paths the handles' sizes
// and contents (a missing handle has size 0). Without a type (or old
// data) nothing is equal.
bool SameValue(const TypeDesc *type, const void *oldData, const void *newData);
bool SameString(LStrHandle a, LStrHandle b);

// Reports a method sent no new data (the warning naming its method set).
int32 NoExecuteData(const char *methodSet);
// The same for a method whose warning says it otherwise.
int32 NoExecuteDataSaying(const char *message);

// The common steps 1 to 4 of a control's DisplayVal: the warning and 0x10
// without new data, 0 when it cannot be seen or its value is unchanged,
// an invalidation and 0x20000 when it is greyed or drawing is deferred.
// True when the method goes on to show the value; *result is what to
// return otherwise.
bool DisplayValBegins(ObjHeap heap, int32 control, const void *oldData, const void *newData, const char *methodSet,
                      bool compare, int32 *result);

// DisplayVal of the object's part with that id (index 0), 0 when it has
// none.
int32 PartDisplayVal(ObjHeap heap, int32 control, int32 partId, const void *oldData, const void *newData);

// Invalidates an object (kind 0: its bounds; 1: with what it covers):
// 0x20000.
int32 InvalObject(ObjHeap heap, int32 object, int32 kind);

// Whether drawing is to be replaced by invalidation for this object: it
// asks for it (flag 4) or drawing is deferred.
bool DrawsByInvalidation(ObjHeap heap, int32 object);

// The label redraw after a label's text changed (invalidation, or the
// text drawn again). text: the label's text record (LabelText), which
// the caller looked up before it replaced the text; a replacement keeps
// the record and changes only what it holds.
int32 LabelRedraw(ObjHeap heap, int32 label, TextRecHandle text, bool selectAll);

// The refit of a cluster to its elements after one changed its size
// (least form: the cluster's bounds grow to hold its elements' bounds).
// True when it refitted.
bool ClusterRefit(ObjHeap heap, int32 cluster);

void CountBadPlace();
void CountCellWalkCut();

}  // namespace paneldisplay
