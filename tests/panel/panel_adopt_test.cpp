// Adoption by the Front Panel through the Adopt slot: decorations and
// controls placed on the panel by mask and VI kind, groupers of controls
// given data controllers, the refusals of every other class, and damaged
// parts lists (entries that are no objects, groupers containing themselves,
// counts past the list's end) reported and skipped.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/panel/panel_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/vi.h"

namespace {
using namespace paneltest;

// CountAdoptObject is passed to ObjHeapForEach as a plain function and can capture nothing, so the
// running count lives in a global. ObjectCount sets it back to zero before each walk.
int32 gAdoptObjectCount = 0;
int32 CountAdoptObject(ObjHeap, int32) { return ++gAdoptObjectCount; }

// The tests call MakeHeap themselves, because the kind of the VI differs between cases. Each call
// builds a new heap and sets heap_, panel_ and old_ again, so offsets kept from an earlier case
// must not be used after it.
class PanelAdoptTest : public PanelHeapTest {
 protected:
  // A panel heap of a VI of the kind, with one decoration already on it.
  void MakeHeap(int16 viKind) {
    heap_ = MakePanelHeap();
    // The heap's root record is given the address of vi_, so the VI is a member of the fixture and
    // not a local of this method. The address is stored as an int32.
    vi_.kind = viKind;
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(&vi_));
    panel_ = PanelFrontPanelOf(heap_);
    old_ = Place(heap_, kClassCosmetic, sizeof(PanelCosmetic), panel_);
    // Four bytes are just the count word of an empty list. ObjListInsert takes the variable by
    // address, so the panel's member list is set after the insert, from the value the variable
    // then holds.
    int32 members = NewObject(heap_, 4, kListClass);
    ASSERT_EQ(ObjListInsert(heap_, &members, old_, 0), kErrNone);
    PanelRecord<PanelCluster>(heap_, panel_)->members = members;
  }

  // Word 0 of a list is its count and the entries follow: the words 2, a, b read as {a, b}. Offset
  // 0 means no list and reads as empty. The count is used as it stands, so the caller must pass an
  // intact list.
  std::vector<int32> List(int32 list) const {
    std::vector<int32> entries;
    if (list == 0) return entries;
    const int32 count = *PanelRecord<int32>(heap_, list);
    for (int32 i = 0; i < count; ++i) entries.push_back(PanelRecord<int32>(heap_, list)[1 + i]);
    return entries;
  }
  std::vector<int32> Members() const { return List(PanelRecord<PanelCluster>(heap_, panel_)->members); }
  std::vector<int32> Elements() const { return List(PanelRecord<PanelCluster>(heap_, panel_)->elements); }
  std::vector<int32> Parts(int32 grouper) const { return List(PanelRecord<PanelGrouper>(heap_, grouper)->parts); }
  int32 ObjectCount() const {
    gAdoptObjectCount = 0;
    EXPECT_EQ(ObjHeapForEach(heap_, &CountAdoptObject), kErrNone);
    return gAdoptObjectCount;
  }
  int32 Owner(int32 object) const { return PanelPartOf(heap_, object)->owner; }
  uInt32 Flags(int32 object) const { return PanelPartOf(heap_, object)->flags; }
  // A data controller already showing the control.
  int32 LinkedControl(int32 controllerOwner) {
    // The owner passed in belongs to the controller, not to the control. Tests get from the
    // returned control to its controller with Owner(control).
    const int32 dco = Place(heap_, kClassFrontPanelDataController, sizeof(PanelFPDCO), controllerOwner);
    const int32 control = Place(heap_, kClassNumeric, sizeof(PanelNumeric), dco);
    // Place sets the owner link from control to controller; the link back through display has to
    // be written by hand.
    PanelRecord<PanelFPDCO>(heap_, dco)->display = control;
    return control;
  }

  ObjHeap heap_ = nullptr;
  VI vi_;
  // old_ is the decoration that MakeHeap puts on the panel, the one entry of its member list
  // before an adoption.
  int32 panel_ = 0, old_ = 0;
};

// A new control has no data controller yet, while a linked one is already shown by one. The page
// stands for an object the panel refuses.
enum AdoptSubject { kSubjectDecoration, kSubjectNewControl, kSubjectLinkedControl, kSubjectPage };

TEST_F(PanelAdoptTest, FrontPanelAdoptsByMaskAndVIKind) {
  struct Case {
    const char *name;
    AdoptSubject subject;
    uInt32 flags;
    int16 viKind;
    // With mask 3 the subject goes to the front whatever the position: position 5 still gives
    // "SO". With mask 1 the position counts: position 1 gives "OS". With mask 0 the member list
    // stays as it is.
    int32 position, mask;
    // 1 means adopted, 0 that the panel does not take such an object, 3 that a handed-over object
    // came to a VI that is not the clipboard.
    int32 result;
    const char *members;  // 'S': the subject's member (a control's data controller), 'O': the decoration there before
    // The expected length of the panel's elements list, which holds the controllers of controls. A
    // decoration adds nothing to it.
    int32 elements;
    bool adopted;  // flag 0x100, the hidden bit (outside kind 0) and the part fields cleared
    // Expected on a controller that the adoption itself made; one that was there before does not
    // get the flag.
    bool newLink;
  };
  // The grab bit makes the VI kind matter: with it, kind 2 answers 3 and changes nothing, while
  // kind 3 adopts and clears the bit.
  const uInt32 hidden = kPartHidden, handed = kPartGrabBit;
  const Case cases[] = {
      {"new decoration, in front", kSubjectDecoration, hidden, 2, 5, 3, 1, "SO", 0, true, false},
      {"new control gets a controller", kSubjectNewControl, hidden, 2, 5, 3, 1, "SO", 1, true, true},
      {"linked control keeps its controller", kSubjectLinkedControl, 0, 2, 5, 3, 1, "SO", 1, true, false},
      {"not new: inserted at the position", kSubjectLinkedControl, 0, 2, 1, 1, 1, "OS", 1, true, false},
      {"no mask: only the fields", kSubjectDecoration, hidden, 2, 0, 0, 1, "O", 0, true, false},
      {"a page is no panel object", kSubjectPage, 0, 2, 0, 3, 0, "O", 0, false, false},
      {"handed over outside the clipboard", kSubjectDecoration, handed, 2, 0, 3, 3, "O", 0, false, false},
      {"handed over, new control", kSubjectNewControl, handed, 2, 0, 3, 3, "O", 0, false, false},
      {"handed over to the clipboard", kSubjectDecoration, handed | hidden, 3, 0, 3, 1, "SO", 0, true, false},
      {"panel-only VI keeps hidden", kSubjectDecoration, hidden, 0, 0, 3, 1, "SO", 0, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeHeap(c.viKind);
    // `object` is what oAdopt is given, `member` what should end up in the panel's lists. They are
    // the same for a decoration or a page; for a control, `member` is its controller.
    int32 object = 0, member = 0;
    switch (c.subject) {
      case kSubjectDecoration: object = member = Place(heap_, kClassLabel, sizeof(PanelLabel), 0, kPartLabel, 2); break;
      case kSubjectNewControl: object = Place(heap_, kClassNumeric, sizeof(PanelNumeric), 0, kPartLabel, 2); break;
      case kSubjectLinkedControl:
        object = LinkedControl(0);
        member = Owner(object);
        // LinkedControl sets no part id or index, so they are given here the values the other
        // subjects get from Place, which the checks after the call expect.
        PanelPartOf(heap_, object)->partId = kPartLabel;
        PanelPartOf(heap_, object)->partIndex = 2;
        {
          // The controller is listed as an element beforehand. The expected length stays 1, so an
          // adoption that entered it a second time would fail.
          int32 elements = NewObject(heap_, 4, kListClass);
          ASSERT_EQ(ObjListInsert(heap_, &elements, member, 0), kErrNone);
          PanelRecord<PanelCluster>(heap_, panel_)->elements = elements;
        }
        break;
      case kSubjectPage: object = member = Place(heap_, kClassPage, sizeof(PanelPage), 0); break;
    }
    PanelPartOf(heap_, object)->flags = c.flags;
    // Together with the part index 2, these values are not zero, so that clearing them on
    // adoption, or keeping them on refusal, can be seen.
    PanelPartOf(heap_, object)->delegatePartId = 21;
    PanelPartOf(heap_, object)->resizeMode = 3;
    const int32 objectsBefore = ObjectCount();

    EXPECT_EQ(oAdopt(heap_, panel_, object, c.position, c.mask), c.result);

    // The controller of a new control exists only after the call and is found as the control's
    // owner. When the call refuses, member stays 0, which no expected list of those cases uses.
    if (c.subject == kSubjectNewControl && c.result == 1) member = Owner(object);
    std::vector<int32> members;
    // Turns the letters into offsets in list order: "SO" becomes {member, old_}, so the comparison
    // also checks the position.
    for (const char *m = c.members; *m; ++m) members.push_back(*m == 'S' ? member : old_);
    EXPECT_EQ(Members(), members);
    const std::vector<int32> elements = Elements();
    ASSERT_EQ(int32(elements.size()), c.elements);
    if (c.elements == 1) {
      EXPECT_EQ(elements[0], member);
    }
    if (c.subject == kSubjectNewControl || c.subject == kSubjectLinkedControl) {
      if (c.result == 1) {
        EXPECT_EQ(PanelObjClass(heap_, member), kClassFrontPanelDataController);
        EXPECT_EQ(PanelRecord<PanelFPDCO>(heap_, member)->display, object);
        EXPECT_EQ(Owner(object), member);
        EXPECT_EQ(bool(PanelRecord<PanelFPDCO>(heap_, member)->dco.flags & kDCONewLink), c.newLink);
      }
    }
    if (c.mask & kAdoptInsert && c.result == 1) {
      EXPECT_EQ(Owner(member), panel_);
    }
    // A refusal must leave no object behind, such as a controller made for the control before the
    // refusal was decided.
    if (c.result != 1) {
      EXPECT_EQ(ObjectCount(), objectsBefore);
    }
    const PanelPart *p = PanelPartOf(heap_, object);
    // The hidden bit survives in two cases: the object was refused, or the VI is panel-only. A
    // hidden decoration thus stays hidden with kind 0 and is shown with kind 2.
    const bool keepsHidden = !c.adopted || c.viKind == kVIKindPanelOnly;
    EXPECT_EQ(p->flags & kPartHidden, keepsHidden ? (c.flags & kPartHidden) : 0u);
    EXPECT_EQ(p->flags & kPartGrabBit, c.adopted ? 0u : (c.flags & kPartGrabBit));
    // The page was placed without part id and index, so the values expected below do not apply to
    // it.
    if (c.subject != kSubjectPage) {
      EXPECT_EQ(p->partId, c.adopted ? 0 : kPartLabel);
      EXPECT_EQ(p->partIndex, c.adopted ? 0 : 2);
      EXPECT_EQ(p->delegatePartId, c.adopted ? 0 : 21);
      EXPECT_EQ(p->resizeMode, c.adopted ? 0 : 3);
    }
  }
}

TEST_F(PanelAdoptTest, EveryOtherClassRefusesWithItsReport) {
  MakeHeap(kVIKindTopLevel);
  struct Case {
    int32 classId, size;
    const char *report;
    int32 result;
  };
  const Case cases[] = {
      {kClassRadioButtons, sizeof(PanelRadioButtons), "RadioClustOAdopt in runtime", 3},
      {kClassCluster, sizeof(PanelCluster), "StdClustOAdopt in runtime", 3},
      {kClassRefNum, sizeof(PanelRefNum), "StdRefNumOAdopt in runtime", 3},
      {kClassArray, sizeof(PanelArray), "IndArrOAdopt in runtime", 3},
      {kClassNumeric, sizeof(PanelNumeric), "DDOOAdopt in runtime", 3},
      {kClassString, sizeof(PanelDDO), "DDOOAdopt in runtime", 3},
      {kClassKnob, sizeof(PanelKnob), "DDOOAdopt in runtime", 3},
      {kClassTabControl, sizeof(PanelTabControl), "TabControlMeth::Adopt in runtime", 3},
      {kClassPage, sizeof(PanelPage), "PageMeth::Adopt in runtime", 3},
      {kClassDataController, sizeof(PanelDataController), "DCOOAdopt in runtime", 3},
      {kClassFrontPanelDataController, sizeof(PanelFPDCO), "FPDCOOAdopt in runtime", 3},
      {kClassGrouperObject, sizeof(PanelGrouper), "GrouperMeth::Adopt in runtime", 0},
      {kClassScale, sizeof(PanelScale), "GrouperMeth::Adopt in runtime", 0},
      {kClassGridPart, 48, "GrouperMeth::Adopt in runtime", 0},
  };
  // One label serves the whole table. That works because each refusal must leave its owner and
  // part id alone, which is checked after every call.
  const int32 label = Place(heap_, kClassLabel, sizeof(PanelLabel), 0, kPartLabel);
  for (const Case &c : cases) {
    const int32 adopter = NewObject(heap_, c.size, c.classId);
    ASSERT_NE(adopter, 0);
    int32 result = -1;
    // Mask 3 is the one with which the Front Panel takes a decoration, so the answer here depends
    // on the class of the adopter.
    const std::string out = CaptureDebugOutput([&] { result = oAdopt(heap_, adopter, label, 0, 3); });
    EXPECT_EQ(result, c.result) << c.report;
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    EXPECT_EQ(Owner(label), 0);
    EXPECT_EQ(PanelPartOf(heap_, label)->partId, kPartLabel);
  }
}

TEST_F(PanelAdoptTest, GrouperControlsGetControllersThatTakeTheirPlacesInItsList) {
  MakeHeap(kVIKindTopLevel);
  const int32 g = Place(heap_, kClassGrouperObject, sizeof(PanelGrouper), 0);
  // Place also enters each object in the grouper's parts list, so that list reads n1, s1, deco
  // before the adoption.
  const int32 n1 = Place(heap_, kClassNumeric, sizeof(PanelNumeric), g);
  const int32 s1 = Place(heap_, kClassString, sizeof(PanelDDO), g);
  const int32 deco = Place(heap_, kClassLabel, sizeof(PanelLabel), g, kPartLabel);
  // Read before the call, because a successful adoption gives the grouper another list.
  const int32 oldList = PanelRecord<PanelGrouper>(heap_, g)->parts;

  EXPECT_EQ(oAdopt(heap_, panel_, g, 0, 3), 1);

  const int32 d1 = Owner(n1), d2 = Owner(s1);
  const std::vector<int32> parts = {d1, d2, deco};
  EXPECT_EQ(Parts(g), parts);
  const std::vector<int32> elements = Elements();
  ASSERT_EQ(elements.size(), 2u);
  // Either order of the two controllers is accepted among the elements; in the parts list their
  // order is fixed.
  EXPECT_TRUE((elements[0] == d1 && elements[1] == d2) || (elements[0] == d2 && elements[1] == d1));
  for (int32 control : {n1, s1}) {
    const int32 dco = Owner(control);
    EXPECT_EQ(PanelObjClass(heap_, dco), kClassFrontPanelDataController);
    EXPECT_EQ(PanelRecord<PanelFPDCO>(heap_, dco)->display, control);
    // The new controller goes between the control and the grouper: n1 is owned by d1, d1 by g, and
    // g by the panel.
    EXPECT_EQ(Owner(dco), g);
    EXPECT_TRUE(Flags(dco) & kDCONewLink);
  }
  EXPECT_EQ(Owner(deco), g);
  EXPECT_EQ(Owner(g), panel_);
  EXPECT_EQ(Members(), (std::vector<int32>{g, old_}));
  EXPECT_FALSE(ObjHeapIsObject(heap_, oldList));  // replaced by its copy
}

TEST_F(PanelAdoptTest, NestedGroupersAndLinkedControlsKeepTheirShape) {
  MakeHeap(kVIKindTopLevel);
  const int32 g = Place(heap_, kClassGrouperObject, sizeof(PanelGrouper), 0);
  const int32 inner = Place(heap_, kClassGrouperObject, sizeof(PanelGrouper), g);
  const int32 n3 = Place(heap_, kClassNumeric, sizeof(PanelNumeric), inner);
  // This controller already shows n4 and must stay in place, while n3, one level further down, has
  // none and must get one owned by the inner grouper.
  const int32 d = Place(heap_, kClassFrontPanelDataController, sizeof(PanelFPDCO), g);
  const int32 n4 = Place(heap_, kClassNumeric, sizeof(PanelNumeric), d);
  PanelRecord<PanelFPDCO>(heap_, d)->display = n4;

  EXPECT_EQ(oAdopt(heap_, panel_, g, 0, 3), 1);

  EXPECT_EQ(Owner(inner), g);
  const int32 d3 = Owner(n3);
  EXPECT_EQ(PanelObjClass(heap_, d3), kClassFrontPanelDataController);
  EXPECT_EQ(Owner(d3), inner);
  EXPECT_EQ(Parts(inner), std::vector<int32>{d3});
  EXPECT_EQ(Parts(g), (std::vector<int32>{inner, d}));
  EXPECT_EQ(Owner(n4), d);  // no second controller
  const std::vector<int32> elements = Elements();
  // Two entries, with both controllers found among them, also rule out a duplicate.
  EXPECT_EQ(elements.size(), 2u);
  EXPECT_NE(std::find(elements.begin(), elements.end(), d), elements.end());
  EXPECT_NE(std::find(elements.begin(), elements.end(), d3), elements.end());
}

// A failing adoption leaves the grouper's list as it was and its copy is
// not left in the heap.
TEST_F(PanelAdoptTest, FailedGrouperAdoptionKeepsItsListAndLeavesNoCopy) {
  struct Case {
    const char *name;
    int32 result;
    const char *report;
  };
  const Case cases[] = {
      {"a control of another owner", 0, "AdoptGrouperToSupC: incorrect owner of object"},
      {"a controller of another owner", 0, "AdoptGrouperToSupC: incorrect owner of object"},
      {"a controller without control", 2, "AdoptGrouperToSupC: invalid object"},
      {"a count past the list", 2, "is no list of the heap"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeHeap(kVIKindTopLevel);
    const int32 g = Place(heap_, kClassGrouperObject, sizeof(PanelGrouper), 0);
    // The case names select the damage below. A renamed case would fall through to the last
    // branch, so change both together.
    const std::string name = c.name;
    if (name == "a control of another owner") {
      const int32 stray = Place(heap_, kClassNumeric, sizeof(PanelNumeric), g);
      // The control stays in the parts list of g but now names another owner, so list and owner
      // disagree.
      PanelPartOf(heap_, stray)->owner = old_;
    } else if (name == "a controller of another owner") {
      const int32 control = LinkedControl(g);
      // Here the control is still owned by its controller; it is the controller that no longer
      // names the grouper as its owner.
      PanelPartOf(heap_, Owner(control))->owner = panel_;
    } else if (name == "a controller without control") {
      const int32 control = LinkedControl(g);
      PanelRecord<PanelFPDCO>(heap_, Owner(control))->display = 0x7FFFFFF0;
    } else {
      // Leaves a list of one entry, whose count word is then set to 1000.
      Place(heap_, kClassNumeric, sizeof(PanelNumeric), g);
      *PanelRecord<int32>(heap_, PanelRecord<PanelGrouper>(heap_, g)->parts) = 1000;
    }
    // Taken after the damage is done, so the comparisons below show just what the call changed.
    const int32 list = PanelRecord<PanelGrouper>(heap_, g)->parts;
    const int32 objectsBefore = ObjectCount();
    int32 result = -1;
    const std::string out = CaptureDebugOutput([&] { result = oAdopt(heap_, panel_, g, 0, 3); });
    EXPECT_EQ(result, c.result);
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    // Compares offsets: a copy put in place of the list would show up as a different one.
    EXPECT_EQ(PanelRecord<PanelGrouper>(heap_, g)->parts, list);
    EXPECT_EQ(ObjectCount(), objectsBefore);
    EXPECT_EQ(Members(), std::vector<int32>{old_});
    EXPECT_EQ(Owner(g), 0);
  }
}

TEST_F(PanelAdoptTest, BadEntriesAndCyclesInPartsListsAreReportedOnceAndSkipped) {
  MakeHeap(kVIKindTopLevel);
  const int32 g = Place(heap_, kClassGrouperObject, sizeof(PanelGrouper), 0);
  const int32 inner = Place(heap_, kClassGrouperObject, sizeof(PanelGrouper), g);
  const int32 n1 = Place(heap_, kClassNumeric, sizeof(PanelNumeric), g);
  AddPart(heap_, g, 0x7FFFFFF0);                                                        // past the heap
  AddPart(heap_, g, n1 + 4);                                                            // inside an object
  AddPart(heap_, g, g);                                                                 // itself
  AddPart(heap_, inner, g);                                                             // itself, one level down
  const int32 shortGrouper = NewObject(heap_, sizeof(PanelPart), kClassGrouperObject);  // without parts word
  // NewObject sets no owner here, so it is written by hand; otherwise the entry could be turned
  // down for its owner instead of its missing parts word.
  PanelPartOf(heap_, shortGrouper)->owner = g;
  AddPart(heap_, g, shortGrouper);
  int32 result = -1;
  const std::string out = CaptureDebugOutput([&] { result = oAdopt(heap_, panel_, g, 0, 3); });
  // Unlike a wrong owner or a controller without control, these entries do not fail the adoption.
  EXPECT_EQ(result, 1);
  const auto count = [&](const std::string &what) {
    int32 n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  // The three are the offset past the heap, the one inside n1 and the short grouper. The two cycle
  // reports come from g listed in itself and g listed in inner.
  EXPECT_EQ(count("is no object of the heap"), 3) << out;
  EXPECT_EQ(count("contains itself"), 2) << out;
  const int32 d1 = Owner(n1);
  EXPECT_EQ(PanelObjClass(heap_, d1), kClassFrontPanelDataController);
  // The sound control still gets its controller, and no skipped entry leaves anything among the
  // elements.
  EXPECT_EQ(Elements(), std::vector<int32>{d1});
  EXPECT_EQ(Owner(g), panel_);
  EXPECT_EQ(Owner(inner), g);
}

}  // namespace
