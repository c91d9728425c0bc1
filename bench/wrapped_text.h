// Long word-wrapped text for the text benchmarks: records made as their
// owners make them (header, text handle, one font reference for the
// header run), and paragraphs of words of varied lengths that wrap into
// at least a given number of lines.
#pragma once

#include <cstring>
#include <iterator>
#include <string>

#include "ui/text/text_record_fields.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_layout.h"

namespace wrapped_text {

// A record of the text in the font, laid into the view with the mode;
// null without memory.
inline TextRecHandle MakeRecord(const std::string &text, FontIndex font, uInt32 mode, const Rect &view) {
  TextRecHandle record = DSNewHClr(size_t(kTextRecRunsAt));
  auto handle = reinterpret_cast<LStrHandle>(AZNewHandle(4 + text.size()));
  if (!record || !handle) return nullptr;
  (**handle).cnt = int32(text.size());
  std::memcpy((**handle).str, text.data(), text.size());
  textrec::Text(record) = handle;
  textrec::Mode(record) = mode;
  textrec::ViewRect(record) = view;
  textrec::HeaderRun(record) = TextRun{0, TDupFont(font), 0};
  TXSetViewRect(record, &view);
  return record;
}

// Paragraphs of 40 words each, ended by CR, until the text lays out into
// at least `lines` lines of the view.
inline std::string Paragraphs(FontIndex font, int32 lines, uInt32 mode, const Rect &view) {
  static const char *const kWords[] = {"text", "of",        "panel",    "labels", "wraps", "at",           "words",
                                       "and",  "line-ends", "measured", "in",     "a",     "proportional", "font"};
  std::string text;
  uInt32 pick = 7;
  for (;;) {
    for (int32 word = 0; word < 40; ++word, pick = pick * 1103515245 + 12345)
      text += std::string(kWords[(pick >> 16) % std::size(kWords)]) + " ";
    text += "\r";
    if (text.size() < size_t(lines) * 40) continue;
    TextRecHandle probe = MakeRecord(text, font, mode, view);
    if (!probe) return text;
    TXEnsureLayout(probe);
    const int32 count = textrec::LineHeader(textrec::LineTable(probe))->count;
    TDispose(probe);
    if (count >= lines) return text;
  }
}

}  // namespace wrapped_text
