// Layout without memory: a layout whose line tables cannot be had leaves
// the old lines and dest rect as they were and keeps the change pending,
// so that the next layout does it; nothing leaks.
#include "tests/support/fault_sweep.h"
#include "tests/ui/text/text_layout_fixture.h"

namespace text_layout_memory_test {

class TextLayoutMemoryTest : public TextLayoutTest {};

TEST_F(TextLayoutMemoryTest, AFailedLayoutKeepsTheOldLinesAndItsChange) {
  // Enough lines that the new lines outgrow their first block.
  std::string text;
  for (int32 i = 0; i < 300; ++i) text += "word ";
  const Rect view = ViewForWidth(Width(sans_, "word"));
  for (const bool incremental : {true, false}) {
    const int faults = SweepAllocationFaults("TXEnsureLayout", [&](FaultRun &run) {
      TextRecHandle record = textkit::MakeRecord(text, kTextKindWordWrap, view, sans_);
      TXSetViewRect(record, &view);
      TXEnsureLayout(record);
      textrec::SelStart(record) = textrec::SelEnd(record) = 0;
      ASSERT_EQ(TXInsertBytes(record, reinterpret_cast<const uInt8 *>("xx "), 3, false), kErrNone);
      if (!incremental) TXMarkChanged(record, -1, 0, 0);
      const std::vector<LineEntry> before = textkit::LinesOf(record);
      const LRect destBefore = textrec::DestRect(record);
      run([&] { TXEnsureLayout(record); });
      if (run.Fired()) {
        const std::vector<LineEntry> after = textkit::LinesOf(record);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(textrec::DestRect(record).bottom, destBefore.bottom);
        EXPECT_TRUE(textrec::LineHeader(textrec::LineTable(record))->dirty & 1);
        TXEnsureLayout(record);
      }
      EXPECT_FALSE(textrec::LineHeader(textrec::LineTable(record))->dirty & 1);
      EXPECT_EQ(LineTexts(record).front(), "xx ");
      EXPECT_EQ(textkit::LinesOf(record).size(), 301u);
      TDispose(record);
    });
    EXPECT_GE(faults, 2) << "the new lines and their growth are both asked for";
  }
}

}  // namespace text_layout_memory_test
