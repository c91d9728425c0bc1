// Stored panel heaps loaded as the loader does (checked, converted from
// big-endian, then the load broadcast), with hostile stored places and
// sub-resources: each gives a load error, never a crash or a sanitizer
// report, and leaves nothing loaded behind.
#include <string>

#include "fixtures/heap_image_builder.h"
#include "fixtures/vi_builder_heaps.h"
#include "tests/panel/panel_load_fixture.h"

namespace {
using namespace paneltest;

using StoredHeapLoadTest = PanelLoadTest;

struct StoredPanel {
  Bytes image;
  uint32_t numeric, display;
};

// A Front Panel (no load id), a Numeric (load id 10) whose place is
// {ds, td}, and its numeric text display (load id 20, a Numeric Label
// reading 'TRec' 21 and 'STRG' 22).
StoredPanel PanelImage(uint32_t ds, uint32_t td) {
  heapimg::Builder heap("FPHP");
  const uint32_t root = heap.Object(vifix::kRootClass, 0, Bytes(vifix::kRootSize, 0));
  const uint32_t fp = heap.Object(kClassFrontPanel, 0, Bytes(76, 0));
  // Part: flags, owner, part id and index, delegate, resize mode, bounds;
  // grouper: parts; display object: help, range words, type id.
  const auto base = [](uint32_t owner, uint16_t partId) {
    return heapimg::Fields().U32(0).U32(owner).U16(partId).U16(0).U16(0).U16(0).Zeros(8);
  };
  const uint32_t numeric = heap.Object(
      kClassNumeric, 10, base(fp, 0).U32(0).U32(0).U32(0).U32(1).U32(0).U32(ds).U32(td).Data());
  // Cosmetic: image tag, two colours; label: text; numeric label: strings.
  const uint32_t display = heap.Object(
      kClassNumericLabel, 20, base(numeric, kPartNumericText).U32(0).Zeros(8).U32(0x5151).U32(0x6161).Data());
  Bytes image = heap.Root(root).Build();
  PutBig32(image, root, fp);  // the root's top object
  return {image, numeric, display};
}

Bytes StoredHeapLoadLongString(uint32_t length, const std::string &text) {
  Bytes b(4, 0);
  PutBig32(b, 0, length);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

TEST_F(StoredHeapLoadTest, HostileStoredPlacesAndSubResourcesGiveLoadErrors) {
  struct Case {
    const char *what;
    bool code;
    uint32_t ds, td;
    Bytes strings;  // empty: no 'STRG' 22
    MgErr expected;
    int32 expectedDs;
  };
  const Case cases[] = {
      {"sound", false, 0, 46, StoredHeapLoadLongString(2, "ab"), kErrNone, 344},
      {"negative td", false, 0, 0x80000000u, StoredHeapLoadLongString(2, "ab"), kErrBadData, 0},
      {"huge td", false, 0, 0x7FFFFFFFu, StoredHeapLoadLongString(2, "ab"), kErrBadData, 0},
      {"td inside a descriptor", false, 0, 17, StoredHeapLoadLongString(2, "ab"), kErrBadData, 0},
      {"kept ds past the data space", true, 0xFFFFFFF0u, 46, StoredHeapLoadLongString(2, "ab"), kErrBadData, 0},
      {"kept ds inside the header", true, 12, 46, StoredHeapLoadLongString(2, "ab"), kErrBadData, 0},
      {"strings missing", false, 0, 46, Bytes(), kErrNoSuchRes, 0},
      {"strings too short", false, 0, 46, Bytes{0, 0}, kErrGeneric, 0},
      {"strings longer than stored", false, 0, 46, StoredHeapLoadLongString(0xFFFFFFFFu, "ab"), kErrBadData, 0},
  };
  for (const Case &c : cases) {
    GiveCode(c.code);
    RsrcBuilder resources;
    resources.Add("TRec", 21, StoredTextRec("1.0"));
    if (!c.strings.empty()) resources.Add("STRG", 22, c.strings);
    const StoredPanel stored = PanelImage(c.ds, c.td);
    UHandle h = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(stored.image.data(), &h, int32(stored.image.size())), kErrNone);
    ObjHeap heap = reinterpret_cast<ObjHeap>(h);
    ASSERT_EQ(ObjHeapLoadImage(heap, oStandardize), kErrNone) << c.what;
    *PanelRecord<VI *>(heap, (*heap)->root + kHdrExtOwnerVI) = vi();
    GiveFile(resources, heap);

    int32 fence = -1;
    EXPECT_EQ(LoadHeapObjects(heap, file(), &fence), c.expected) << c.what;
    const int32 display = int32(stored.display);
    if (c.expected == kErrNone) {
      EXPECT_EQ(PanelRecord<PanelNumeric>(heap, int32(stored.numeric))->priv.dsOffset, c.expectedDs) << c.what;
      EXPECT_NE(PanelRecord<PanelLabel>(heap, display)->text, nullptr) << c.what;
      EXPECT_EQ(oUnload(heap, display), 0);
    } else {
      // Unloaded if it was reached, untouched (its stored words) if not.
      const bool reached = fence >= display;
      EXPECT_EQ(PanelRecord<PanelLabel>(heap, display)->text, reached ? nullptr : reinterpret_cast<UHandle>(0x51510000))
          << c.what;
    }
    EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  }
}

}  // namespace
