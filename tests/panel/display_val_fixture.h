// Fixture of the DisplayVal tests: the drawing fixture's typed panel
// heap with helpers that build numerics, strings and an array of U8 on
// it, and a counter of the drawing calls that reach the screen's drawing
// table (windows and images), which tells whether showing a value drew
// anything, and where greying was asked for.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/panel/value_text_fixture.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_display.h"
#include "zr/panel_text.h"

namespace display_val_test {
using panel_draw_fixture::kWhite;
using panel_draw_fixture::TypedPanelDrawTest;
using value_text_fixture::Of;
using value_text_fixture::Text;

inline Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

// Counts the drawing calls that reach the screen's drawing table (windows
// and images; a hidden window draws through the refusing one), and where
// greying was asked for, while it lives.
struct DrawCount {
  int32 calls = 0;
  std::vector<Rect> greyed;
  std::vector<DColor> greyColours;  // the colour of each greying
};
inline DrawCount *gCount = nullptr;
inline void *gOriginal[kDrawSlotCount];

inline void CountPaintRect(const Rect *r) {
  ++gCount->calls;
  reinterpret_cast<void (*)(const Rect *)>(gOriginal[kDrawPaintRect])(r);
}
inline void CountFrameRect(const Rect *r) {
  ++gCount->calls;
  reinterpret_cast<void (*)(const Rect *)>(gOriginal[kDrawFrameRect])(r);
}
inline void CountSetPixel(int32 h, int32 v) {
  ++gCount->calls;
  reinterpret_cast<void (*)(int32, int32)>(gOriginal[kDrawSetPixel])(h, v);
}
inline void CountLineTo(int32 h, int32 v) {
  ++gCount->calls;
  reinterpret_cast<void (*)(int32, int32)>(gOriginal[kDrawLineTo])(h, v);
}
inline void CountGrayOut(const Rect *r, DColor c) {
  ++gCount->calls;
  gCount->greyed.push_back(*r);
  gCount->greyColours.push_back(c);
  reinterpret_cast<void (*)(const Rect *, DColor)>(gOriginal[kDrawGrayOutRect])(r, c);
}
inline void CountTextDraw(TextRecHandle t) {
  ++gCount->calls;
  reinterpret_cast<void (*)(TextRecHandle)>(gOriginal[kDrawTextDraw])(t);
}
inline int32 CountDrawImage(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back,
                            DColor bwFore, DColor bwBack, ImageID mask) {
  ++gCount->calls;
  return reinterpret_cast<int32 (*)(ImageID, const Rect *, const Rect *, DColor, DColor, DColor, DColor, ImageID)>(
      gOriginal[kDrawDrawImage])(image, source, dest, fore, back, bwFore, bwBack, mask);
}

class CountingDraws {
 public:
  CountingDraws() : table_(DScreenDrawFuncTable()) {
    std::memcpy(gOriginal, table_->slots, sizeof gOriginal);
    gCount = &count;
    Patch(kDrawPaintRect, reinterpret_cast<void *>(&CountPaintRect));
    Patch(kDrawFrameRect, reinterpret_cast<void *>(&CountFrameRect));
    Patch(kDrawSetPixel, reinterpret_cast<void *>(&CountSetPixel));
    Patch(kDrawLineTo, reinterpret_cast<void *>(&CountLineTo));
    Patch(kDrawGrayOutRect, reinterpret_cast<void *>(&CountGrayOut));
    Patch(kDrawTextDraw, reinterpret_cast<void *>(&CountTextDraw));
    Patch(kDrawDrawImage, reinterpret_cast<void *>(&CountDrawImage));
  }
  ~CountingDraws() {
    std::memcpy(table_->slots, gOriginal, sizeof gOriginal);
    gCount = nullptr;
  }
  DrawCount count;

 private:
  void Patch(int32 slot, void *f) { table_->slots[slot] = f; }
  DrawFuncTable *table_;
};

class DisplayValTest : public TypedPanelDrawTest {
 protected:
  void SetUp() override {
    TypedPanelDrawTest::SetUp();
    ResetPanelDisplayReport();
    gDeferDisplayDraw = gInArrayElement = gDlgSettingValue = 0;
  }
  void TearDown() override {
    for (int32 l : formatted_) {
      (void)DSDisposeHandle(reinterpret_cast<UHandle>(PanelRecord<PanelNumericLabel>(heap_, l)->format));
      PanelRecord<PanelNumericLabel>(heap_, l)->format = nullptr;
    }
    for (LStrHandle s : strings_) value_text_fixture::Dispose(s);
    gDeferDisplayDraw = gInArrayElement = gDlgSettingValue = 0;
    TypedPanelDrawTest::TearDown();
  }

  int32 TypeId(const tdb::Desc &type) {
    const std::vector<uInt8> td = type.Native();
    return NewTypeIDForTD(heap_, td.data());
  }
  // A numeric of the type owned by owner with its numeric text (part 10)
  // at the device rect in the format.
  int32 Numeric(int32 owner, const tdb::Desc &type, const Rect &device, const std::string &format, int32 *text) {
    const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), owner, device);
    PanelRecord<PanelDDO>(heap_, numeric)->typeId = TypeId(type);
    *text = Label(numeric, kPartNumericText, device, "", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
    PanelRecord<PanelNumericLabel>(heap_, *text)->format = reinterpret_cast<UHandle>(Text(format));
    formatted_.push_back(*text);
    return numeric;
  }
  // A string control with its text (part 11) at the device rect.
  int32 String(int32 owner, const Rect &device, int32 *text) {
    const int32 s = Control(kClassString, sizeof(PanelDDO), owner, device);
    PanelRecord<PanelDDO>(heap_, s)->typeId = TypeId(tdb::Str());
    *text = Label(s, kPartStringText, device, "", kWhite);
    return s;
  }
  LStrHandle Str(const std::string &s) {
    strings_.push_back(Text(s));
    return strings_.back();
  }
  // An array of U8 on the panel at device (0, 0), 8 x 30, framed in white,
  // its element a numeric showing "%x" in cells of 8 x 10; its private
  // data at 40 in the data space (grown to 128 zeroed bytes): three
  // handles, then the default element at 52.
  int32 ArrayOfU8(int32 *element) {
    BindDataSpace();
    EXPECT_EQ(DSSetHandleSize(ds_, 128), kErrNone);
    std::memset(*ds_, 0, 128);
    const int32 array = Control(kClassArray, sizeof(PanelArray), 0, D(0, 0, 8, 30));
    PanelRecord<PanelDDO>(heap_, array)->typeId = TypeId(tdb::Array({-1}, tdb::Scalar(0x05)));
    (void)Deco(array, kPartContent, D(0, 0, 8, 30), 0, 0, kWhite);
    int32 text = 0;
    *element = Numeric(array, tdb::Scalar(0x05), D(0, 0, 8, 10), "%x", &text);
    PanelArray *arr = PanelRecord<PanelArray>(heap_, array);
    arr->element = *element;
    arr->priv.dsOffset = 40;
    (void)OnPanel(array);
    return array;
  }
  int32 &RootWord(int32 offset) { return *PanelRecord<int32>(heap_, (*heap_)->root + offset); }
  std::string TextOf(int32 label) { return Of(TGetText(PanelRecord<PanelLabel>(heap_, label)->text)); }

  std::vector<int32> formatted_;
  std::vector<LStrHandle> strings_;
};

}  // namespace display_val_test
