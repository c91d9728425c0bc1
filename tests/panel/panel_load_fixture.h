// Loading the objects of a panel heap built in memory: a VI with a data
// space over a type map written by hand, a resource file standing for the
// VI file (recorded in the heap's root record), objects with load ids in
// their scratch words, and the saved engine version of the VI being
// loaded. Everything is released after each test.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/text_record_builder.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/test_fonts.h"
#include "zr/compiled_code.h"
#include "zr/fonts.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/type_mutation.h"
#include "zr/vi.h"

namespace paneltest {

// The type map of the loading VI: the 336-byte header, an I32 (td 16, ds
// 336), a cluster of two I16 (td 20: 26 and 30, ds 340 and 342) and a
// measurement around a cluster of two I32 (td 34: 46 and 50, ds 344 and
// 348). 352 bytes of data.
inline const std::vector<uInt8> kLoadMap = {
    54, 0, 0x50, 0, 4, 0,                    //  0: cluster of 4
    10, 0, 0x63, 0, 0x50, 0x01, 0, 0, 4, 0,  //  6: padding of 336 bytes
    4, 0, 0x03, 0,                           // 16: I32
    14, 0, 0x50, 0, 2, 0,                    // 20: cluster of 2
    4, 0, 0x02, 0,                           // 26:   I16
    4, 0, 0x02, 0,                           // 30:   I16
    20, 0, 0x54, 0, 0, 0,                    // 34: measurement
    14, 0, 0x50, 0, 2, 0,                    // 40:   cluster of 2
    4, 0, 0x03, 0,                           // 46:     I32
    4, 0, 0x03, 0,                           // 50:     I32
};
constexpr int32 kLoadDataSize = 352;

// A stored text record as a VI file holds it, written from the format: a
// 72-byte big-endian header (flags, mode, a zero text word, rects, line
// table, background, selection, run count 0, header run) and the text
// after it as {u32 big-endian length, bytes}.
inline Bytes StoredTextRec(const std::string &text) {
  Bytes b(72, 0);
  PutBig32(b, 0, 0x1040);  // layout state the load clears
  PutBig32(b, 4, 0x10);    // mode: right-justified
  PutBig32(b, 36, 0x0BADF00D);  // a stale line-table word
  b.resize(76 + text.size(), 0);
  PutBig32(b, 72, uint32_t(text.size()));
  std::memcpy(b.data() + 76, text.data(), text.size());
  return b;
}

class PanelLoadTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ASSERT_EQ(TXInitFonts(), kErrNone);
    savedVersion_ = SetMutationVersion(0x08000000);
    vi_ = std::make_unique<VI>();
    heap_ = NewPanelHeap(kObjHeapFrontPanel);
    SetOwner(heap_);
    GiveDataSpace(kLoadDataSize, kLoadMap);
  }
  void TearDown() override {
    for (ObjHeap heap : heaps_) EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
    DropDataSpace();
    SetMutationVersion(savedVersion_);
    TXFinishFonts();
    RsrcTest::TearDown();
  }

  ObjHeap heap() const { return heap_; }
  VI *vi() const { return vi_.get(); }
  int32 panel() const { return PanelFrontPanelOf(heap_); }

  // Another heap of the kind belonging to the VI.
  ObjHeap OtherHeap(uInt32 kind) {
    ObjHeap heap = NewPanelHeap(kind);
    SetOwner(heap);
    return heap;
  }
  // The VI's data space: size bytes over the type map.
  void GiveDataSpace(int32 size, const std::vector<uInt8> &map) {
    DropDataSpace();
    UHandle typeMap = nullptr;
    ASSERT_EQ(DSNewHandleFromPtr(map.data(), &typeMap, int32(map.size())), kErrNone);
    vi_->dataSpace = DSNewHClr(size_t(size));
    ASSERT_NE(vi_->dataSpace, nullptr);
    std::memcpy(*vi_->dataSpace + ZR_DS_TYPE_MAP, &typeMap, 4);
    vi_->dsTypeDesc = typeMap;
  }
  // Compiled code for the VI (a record only), or none.
  void GiveCode(bool code) { vi_->code = code ? &code_ : nullptr; }
  // The VI file: a resource file of these resources, recorded in the
  // heap's root record.
  // Every VI file has a font table: an empty one unless the test gives one.
  void GiveFile(const RsrcBuilder &resources, ObjHeap heap = nullptr) {
    const std::string name = "vi" + std::to_string(files_++) + ".rsrc";
    RsrcBuilder withFonts = resources;
    if (!withFonts.Has("FTAB", 128)) withFonts.Add("FTAB", 128, FontTableBuilder().Build());
    WriteBytes(name, withFonts.Build());
    file_ = Open(name, 1);
    heap = heap ? heap : heap_;
    *PanelRecord<ResRefnum>(heap, (*heap)->root + kHdrExtLoadingFile) = file_;
  }
  ResRefnum file() const { return file_; }
  // The object's load id (its block's scratch word).
  static void SetLoadId(ObjHeap heap, int32 object, int32 id) { *PanelRecord<int32>(heap, object - 8) = id; }
  // Runs the object's Load with its sub-resources numbered from loadId.
  static MgErr LoadOne(ObjHeap heap, int32 object, int32 loadId = 0) {
    SetCustomPictBase(loadId);
    return MgErr(oLoad(heap, object));
  }

 private:
  void SetOwner(ObjHeap heap) {
    heaps_.push_back(heap);
    *PanelRecord<VI *>(heap, (*heap)->root + kHdrExtOwnerVI) = vi_.get();
  }
  void DropDataSpace() {
    if (vi_->dataSpace) DSDisposeHandle(vi_->dataSpace);
    if (vi_->dsTypeDesc) DSDisposeHandle(vi_->dsTypeDesc);
    vi_->dataSpace = nullptr;
    vi_->dsTypeDesc = nullptr;
  }

  uInt32 savedVersion_ = 0;
  std::unique_ptr<VI> vi_;
  VICode code_{0x1000, nullptr, 0, 0};
  ObjHeap heap_ = nullptr;
  std::vector<ObjHeap> heaps_;
  ResRefnum file_ = 0;
  int files_ = 0;
};

}  // namespace paneltest
