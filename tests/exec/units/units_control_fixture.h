// Front-panel heaps built in memory for the tests of control units: a VI
// registered with the type manager whose panel heap holds controls of
// given value types, their unit labels (text parts with a text record),
// their scales with private data in a data space, and graphs with their
// scales and scale labels. Text records and the data space are written by
// hand at their fixed offsets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fixtures/descriptor_builder.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/panel/panel_fixture.h"
#include "zr/memory.h"
#include "zr/panel_object.h"
#include "zr/text_record.h"
#include "zr/units.h"

using paneltest::Place;

class UnitControlTest : public paneltest::PanelHeapTest {
 protected:
  static constexpr int32 kScaleDso = 336;  // the first place after the data-space header
  static constexpr int32 kDataSpaceSize = 336 + 96;
  static constexpr int16 kPartScale = 17;

  static void SetUpTestSuite() {
    PanelHeapTest::SetUpTestSuite();
    EnsureTypeManager();
    UnitTableInit();
  }
  void SetUp() override {
    vi_ = std::make_unique<TestVI>();
    heap_ = vi_->fp();
    ASSERT_NE(heap_, nullptr);
    vi()->fpHeap = heap_;
    dataSpace_ = DSNewHandle(kDataSpaceSize);
    ASSERT_NE(dataSpace_, nullptr);
    const int32 ds = int32(uintptr_t(dataSpace_));
    std::memcpy(Root() + kHdrExtDataSpace, &ds, 4);
    UnitLabelClearSaved();
  }
  void TearDown() override {
    UnitLabelClearSaved();
    for (TextRecHandle record : records_) {
      if (const LStrHandle text = TGetText(record)) {
        EXPECT_EQ(AZDisposeHandle(reinterpret_cast<UHandle>(text)), kErrNone);
      }
      EXPECT_EQ(DSDisposeHandle(record), kErrNone);
    }
    vi_.reset();
    EXPECT_EQ(DSDisposeHandle(dataSpace_), kErrNone);
    PanelHeapTest::TearDown();
  }

  uInt8 *Root() { return reinterpret_cast<uInt8 *>(*heap_) + (*heap_)->root; }
  VI *vi() { return vi_->vi(); }

  // A data-display object of the class showing a value of the type.
  int32 Control(const tdb::Desc &type, int32 classId = kClassNumeric, int32 owner = 0, int16 partId = 0) {
    const int32 control = Place(heap_, classId, sizeof(PanelNumeric), owner, partId);
    const auto td = type.Native();
    PanelRecord<PanelDDO>(heap_, control)->typeId = NewTypeIDForTD(heap_, td.data());
    return control;
  }
  // A label part with its own text record holding the text.
  int32 Label(int32 owner, int16 partId, const std::string &text, int16 partIndex = 0) {
    const int32 label = Place(heap_, kClassLabel, sizeof(PanelLabel), owner, partId, partIndex);
    PanelRecord<PanelLabel>(heap_, label)->text = NewTextRec(text);
    return label;
  }
  int32 UnitLabel(int32 control, const std::string &text) { return Label(control, kPartUnitLabel, text); }
  // A text record by hand: a cleared header without runs whose third word
  // is the text's AZ handle.
  TextRecHandle NewTextRec(const std::string &text) {
    UHandle record = DSNewHClr(kTextRecRunsAt);
    EXPECT_NE(record, nullptr);
    UHandle body = AZNewHandle(4 + text.size());
    EXPECT_NE(body, nullptr);
    const int32 length = int32(text.size());
    std::memcpy(*body, &length, 4);
    std::memcpy(*body + 4, text.data(), text.size());
    std::memcpy(*record + 8, &body, 4);
    records_.push_back(record);
    return record;
  }
  std::string LabelText(int32 label) {
    const UHandle record = PanelRecord<PanelLabel>(heap_, label)->text;
    UHandle body = nullptr;
    std::memcpy(&body, *record + 8, 4);
    int32 length = 0;
    std::memcpy(&length, *body, 4);
    return std::string(reinterpret_cast<const char *>(*body + 4), size_t(length));
  }
  // The control's scale part with its display conversion at the first
  // place of the data space.
  int32 ScaleWithConversion(int32 owner, double multiplier, double offset, int16 partId = kPartScale) {
    const int32 scale = Place(heap_, kClassScale, sizeof(PanelScale), owner, partId);
    PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = kScaleDso;
    std::memcpy(*dataSpace_ + kScaleDso + 40, &multiplier, 8);
    std::memcpy(*dataSpace_ + kScaleDso + 48, &offset, 8);
    return scale;
  }
  double Multiplier() const { return At(40); }
  double Offset() const { return At(48); }

  static tdb::Desc Metres() { return tdb::Unit(0x1A, {{3, 1}}); }
  static tdb::Desc Kelvins() { return tdb::Unit(0x1A, {{6, 1}}); }
  static tdb::Desc Speed() { return tdb::Unit(0x1A, {{2, -1}, {3, 1}}); }
  static std::basic_string<uInt8> P(const std::string &text) {
    std::basic_string<uInt8> p(1, uInt8(text.size()));
    p.append(text.begin(), text.end());
    return p;
  }
  static std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

  ObjHeap heap_ = nullptr;

 private:
  double At(int32 field) const {
    double v;
    std::memcpy(&v, *dataSpace_ + kScaleDso + field, 8);
    return v;
  }
  std::unique_ptr<TestVI> vi_;
  UHandle dataSpace_ = nullptr;
  std::vector<TextRecHandle> records_;
};
