// Fixture of the panel drawing tests: a window port with the pinned test
// fonts (text_draw_fixture), and a front-panel heap built in memory on it
// whose objects are placed at device rects of the port. Drawn output is
// compared with pictures drawn by hand from the drawing rules.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/panel/panel_fixture.h"
#include "tests/ui/text/text_draw_fixture.h"
#include "zr/panel_draw.h"
#include "zr/panel_methods.h"
#include "zr/vi.h"

namespace panel_draw_fixture {

using paneltest::AddPart;
using paneltest::kListClass;
using paneltest::Place;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kYellow = 0xFFFF00;

class PanelDrawTest : public text_draw_fixture::TextDrawTest {
 public:
  void SetUp() override {
    TextDrawTest::SetUp();
    ResetPanelDrawReport();
    heap_ = paneltest::NewPanelHeap();
    panel_ = PanelFrontPanelOf(heap_);
    ds_ = DSNewHClr(64);
    PanelRecord<PanelFrontPanel>(heap_, panel_)->dataSpace = ds_;
    PanelRecord<PanelFrontPanel>(heap_, panel_)->background = kWhite;
  }
  void TearDown() override {
    for (ImageID image : images_) (void)IRelease(image);
    for (int32 label : labels_) PanelRecord<PanelLabel>(heap_, label)->text = nullptr;
    EXPECT_EQ(DisposeObjHeap(heap_), kErrNone);
    (void)DSDisposeHandle(ds_);
    TextDrawTest::TearDown();
  }

  // The panel's content: the device rect [0, w) x [0, h).
  void SetContent(int16 w, int16 h) {
    const Rect content = Device(0, 0, w, h);
    std::memcpy(reinterpret_cast<uInt8 *>(*heap_) + (*heap_)->root + kHdrExtContentRect, &content, sizeof content);
  }

  // Appends to an object list held at byte `at` of the object.
  void AppendTo(int32 object, int32 at, int32 entry) {
    int32 list = *PanelRecord<int32>(heap_, object + at);
    if (list == 0) list = NewObject(heap_, 4, kListClass);
    EXPECT_EQ(ObjListInsert(heap_, &list, entry, 0x7FFFFFFF), kErrNone);
    *PanelRecord<int32>(heap_, object + at) = list;
  }
  // A member of a container (the panel or a cluster), behind those before.
  void AddMember(int32 container, int32 member) {
    AppendTo(container, offsetof(PanelCluster, members), member);
    PanelPartOf(heap_, member)->owner = container;
  }

  // A decoration at the device rect with the image tag and colours.
  int32 Deco(int32 owner, int16 partId, const Rect &device, int32 tag, DColor fore, DColor back,
             int32 classId = kClassCosmetic, int32 size = sizeof(PanelCosmetic)) {
    const int32 d = Place(heap_, classId, size, owner, partId);
    PanelCosmetic *c = PanelRecord<PanelCosmetic>(heap_, d);
    c->part.bounds = Engine(device);
    c->imageTag = tag;
    c->colors[0] = fore;
    c->colors[1] = back;
    return d;
  }
  // A label at the device rect showing the text in ZrTest, black on the
  // background.
  int32 Label(int32 owner, int16 partId, const Rect &device, const std::string &text, DColor background,
              int32 classId = kClassLabel, int32 size = sizeof(PanelLabel)) {
    const int32 l = Deco(owner, partId, device, 0, 0, kTransparentColour, classId, size);
    PanelRecord<PanelLabel>(heap_, l)->text = Record(text, 0, Engine(device), background);
    labels_.push_back(l);
    return l;
  }
  // A control of the class at the device rect.
  int32 Control(int32 classId, int32 size, int32 owner, const Rect &device, int16 partId = 0) {
    const int32 c = Place(heap_, classId, size, owner, partId);
    PanelPartOf(heap_, c)->bounds = Engine(device);
    return c;
  }
  // A top-level control with its data controller, listed on the panel.
  int32 OnPanel(int32 control) {
    const int32 dco = NewObject(heap_, sizeof(PanelFPDCO), kClassFrontPanelDataController);
    PanelFPDCO *f = PanelRecord<PanelFPDCO>(heap_, dco);
    f->display = control;
    f->index = -1;
    PanelPartOf(heap_, control)->owner = dco;
    AppendTo(panel_, offsetof(PanelCluster, elements), dco);
    AddMember(panel_, dco);
    return dco;
  }
  // A cluster at the device rect with a content part (28) at the inner
  // rect whose inside is the colour.
  int32 Cluster(int32 owner, const Rect &device, const Rect &inner, DColor inside, int32 *content = nullptr) {
    const int32 c = Control(kClassCluster, sizeof(PanelCluster), owner, device);
    const int32 part = Deco(c, kPartContent, inner, 0, 0, inside);
    if (content) *content = part;
    return c;
  }
  // A one-bit image of the rows ('#' set) made a live tag.
  int32 OneBitTag(const std::vector<std::string> &rows) {
    const int16 h = int16(rows.size()), w = int16(rows[0].size());
    const int32 rowBytes = ((w + 15) / 16) * 2;
    std::vector<uInt8> bits(size_t(rowBytes * h), 0);
    for (int16 y = 0; y < h; ++y)
      for (int16 x = 0; x < w; ++x)
        if (rows[size_t(y)][size_t(x)] == '#') bits[size_t(y * rowBytes + x / 8)] |= uInt8(0x80 >> (x % 8));
    const Rect bounds{0, 0, h, w};
    ImageID image = 0;
    EXPECT_EQ(ICreatePixmap(0, &bounds, 1, &image, 0), kErrNone);
    EXPECT_EQ(IPutHostBits(image, 0, 1, &bounds, rowBytes, bits.data(), int32(bits.size())), kErrNone);
    images_.push_back(image);
    return int32(0x10000 | (uInt32(image) & 0xFFFF));
  }

  void DrawPanel() { (void)oDraw(heap_, panel_, 0, 0, kDrawNormal); }

  ObjHeap heap_ = nullptr;
  int32 panel_ = 0;
  UHandle ds_ = nullptr;
  std::vector<ImageID> images_;
  std::vector<int32> labels_;
};

// The drawing fixture's panel heap named by a VI registered with the type
// manager, so controls on it have types.
class TypedPanelDrawTest : public PanelDrawTest {
 public:
  void SetUp() override {
    PanelDrawTest::SetUp();
    EnsureTypeManager();
    vi_ = std::make_unique<VI>();
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(vi_.get()));
    ASSERT_EQ(RegisterVI(vi_.get()), kErrNone);
  }
  void TearDown() override {
    for (UHandle h : handles_) (void)DSDisposeHandle(h);
    *PanelRecord<UHandle>(heap_, (*heap_)->root + kHdrExtDataSpace) = nullptr;
    if (vi_ && HasInstrTypeRec(vi_.get())) {
      EXPECT_EQ(DisposeInstrTypeRec(vi_.get()), kErrNone);
    }
    vi_.reset();
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = 0;
    PanelDrawTest::TearDown();
  }

  // Names the fixture's data space (64 zeroed bytes) as the panel's, as
  // binding the panel does.
  void BindDataSpace() { *PanelRecord<UHandle>(heap_, (*heap_)->root + kHdrExtDataSpace) = ds_; }

 protected:
  std::unique_ptr<VI> vi_;
  std::vector<UHandle> handles_;  // disposed at the end
};

}  // namespace panel_draw_fixture
