// Live text records for the text tests, made field by field the way a
// record is held in memory: header in machine order, the text in its own
// AZ handle, one font reference per run and for the header run. Built
// without the record operations under test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/fonts/font_fixture.h"
#include "ui/text/text_record_fields.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace textkit {

struct RunSpec {
  int32 start;
  FontIndex font;  // a reference is taken for the record
  DColor colour;
};

// A record of the text with the mode, view rect and runs; the dest rect
// starts as the view rect (32-bit), the selection as a caret at the end.
inline TextRecHandle MakeRecord(const std::string &text, uInt32 mode, Rect view, FontIndex headerFont,
                                const std::vector<RunSpec> &runs = {}) {
  TextRecHandle record = DSNewHClr(size_t(kTextRecRunsAt) + sizeof(TextRun) * runs.size());
  auto handle = reinterpret_cast<LStrHandle>(AZNewHandle(4 + text.size()));
  (**handle).cnt = int32(text.size());
  if (!text.empty()) std::memcpy((**handle).str, text.data(), text.size());
  textrec::Text(record) = handle;
  textrec::Mode(record) = mode;
  textrec::ViewRect(record) = view;
  textrec::DestRect(record) = LRect{view.top, view.left, view.bottom, view.right};
  textrec::SelStart(record) = textrec::SelEnd(record) = int32(text.size());
  textrec::HeaderRun(record) = TextRun{0, TDupFont(headerFont), 0};
  textrec::RunCount(record) = int32(runs.size());
  for (size_t i = 0; i < runs.size(); ++i)
    textrec::Runs(record)[i] = TextRun{runs[i].start, TDupFont(runs[i].font), runs[i].colour};
  return record;
}

inline std::string TextOf(TextRecHandle record) {
  return std::string(reinterpret_cast<const char *>(textrec::TextBytes(record)), size_t(textrec::TextLength(record)));
}

// The line starts and widths of the record's line table.
inline std::vector<LineEntry> LinesOf(TextRecHandle record) {
  const UHandle table = textrec::LineTable(record);
  if (!table) return {};
  const LineEntry *lines = textrec::Lines(table);
  return std::vector<LineEntry>(lines, lines + textrec::LineHeader(table)->count);
}

}  // namespace textkit
