/*
 * Collects machine code, labels and references call by call, then lays out a whole code block in
 * Build. The emitting calls only append: a reference is kept as its offset, with four zero bytes
 * holding its place, so a label may be placed after the code that uses it. Build fills in the
 * label references, adds the patch list and the trailer, and last sets the header words that point
 * at them. It works on a fresh buffer and leaves the builder unchanged, so it can be called again
 * after more code is added.
 */
#include "tests/support/code_block_builder.h"

#include <algorithm>
#include <stdexcept>

namespace vifix {

namespace {

constexpr uint32_t kPageSize = 65536;

void PutLittle32(Bytes &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

void Little16(Bytes &out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Little32(Bytes &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void Tag(Bytes &out, size_t at, const char *tag) { std::copy(tag, tag + 4, out.begin() + at); }

}  // namespace

CodeBuilder &CodeBuilder::Emit(const Bytes &bytes) {
  code_.insert(code_.end(), bytes.begin(), bytes.end());
  return *this;
}

// A label placed after the last byte is valid and equals the end of the code.
CodeBuilder &CodeBuilder::Label(const std::string &name) {
  if (!labels_.emplace(name, Here()).second) throw std::invalid_argument("label placed twice: " + name);
  return *this;
}

CodeBuilder &CodeBuilder::Routine(int32_t slot) {
  // The offset is recorded before Emit, because Here() moves with the appended bytes. The slot's
  // range is checked only in Build.
  routines_.push_back({Here(), slot});
  return Emit(Bytes(4, 0));
}

CodeBuilder &CodeBuilder::Relocated(const std::string &label, int32_t addend) {
  fixups_.push_back({Here(), label, addend, false});
  return Emit(Bytes(4, 0));
}

CodeBuilder &CodeBuilder::Rel32(const std::string &label) {
  fixups_.push_back({Here(), label, 0, true});
  return Emit(Bytes(4, 0));
}

CodeBuilder &CodeBuilder::Initialiser(const std::string &label) {
  initialiser_ = label;
  return *this;
}

CodeBuilder &CodeBuilder::RawPatchBytes(const Bytes &bytes) {
  rawPatch_.insert(rawPatch_.end(), bytes.begin(), bytes.end());
  return *this;
}

CodeBuilder &CodeBuilder::Unterminated() {
  terminated_ = false;
  return *this;
}

uint32_t CodeBuilder::LabelOffset(const std::string &name) const { return labels_.at(name); }

Bytes RelocationBlock(const std::vector<uint32_t> &offsets, uint32_t codeEnd) {
  // Rounded up: a codeEnd of 65536 gives one page, 65537 gives two. An offset beyond the last page
  // makes at() throw std::out_of_range.
  const uint32_t pages = (codeEnd + kPageSize - 1) / kPageSize;
  std::vector<std::vector<uint16_t>> perPage(pages);
  for (uint32_t offset : offsets) perPage.at(offset / kPageSize).push_back(uint16_t(offset % kPageSize));
  Bytes out;
  Little32(out, 1);  // base: never relocated
  Little32(out, uint32_t(-1));
  Little16(out, uint16_t(pages));
  size_t words = 1;
  for (auto &page : perPage) {
    std::sort(page.begin(), page.end());
    // A page without offsets still writes its count of 0, since a page is known only by its
    // position.
    Little16(out, uint16_t(page.size()));
    for (uint16_t o : page) Little16(out, o);
    words += 1 + page.size();
  }
  // One offset on one page makes 3 words (page count, n, offset), so 14 bytes are padded to 16.
  out.resize(8 + 8 * ((words + 3) / 4), 0);
  return out;
}

Bytes CodeBuilder::Build() const {
  Bytes out(kCodeHeaderSize, 0);
  out.insert(out.end(), code_.begin(), code_.end());
  // Taken before the patch list is appended, so the relocation pages cover the header and code
  // alone.
  const uint32_t codeEnd = uint32_t(out.size());
  for (const Fixup &f : fixups_) {
    const auto label = labels_.find(f.label);
    if (label == labels_.end()) throw std::invalid_argument("label never placed: " + f.label);
    // The displacement may wrap as unsigned: a word at 33 with its label at 32 gives 32 - 37 = -5,
    // stored as 0xFFFFFFFB.
    PutLittle32(out, f.at, f.relative ? label->second - (f.at + 4) : label->second + uint32_t(f.addend));
  }
  // The patch list, when anything is patched.
  uint32_t patchList = 0;
  std::vector<uint32_t> relocated;
  for (const Fixup &f : fixups_)
    if (!f.relative) relocated.push_back(f.at);
  if (!routines_.empty() || !relocated.empty() || !rawPatch_.empty()) {
    out.resize((out.size() + 7) & ~size_t(7), 0);
    patchList = uint32_t(out.size());
    for (const auto &[at, slot] : routines_) {
      if (slot < 0 || slot >= kRoutineSlots) throw std::invalid_argument("routine slots are 0 to 776");
      Little32(out, at);
      Little32(out, uint32_t(slot));
    }
    if (!relocated.empty()) {
      const Bytes block = RelocationBlock(relocated, codeEnd);
      out.insert(out.end(), block.begin(), block.end());
    }
    out.insert(out.end(), rawPatch_.begin(), rawPatch_.end());
    if (terminated_) out.resize(out.size() + 8, 0);  // the terminating entry
  }
  // Matters for an unpatched block or raw patch bytes; the other patch-list parts are multiples of
  // 8.
  out.resize((out.size() + 3) & ~size_t(3), 0);
  const uint32_t trailer = uint32_t(out.size());
  out.resize(trailer + kCodeTrailerSize, 0);
  Tag(out, trailer, "CODE");
  PutLittle32(out, trailer + 16, trailer);
  if (!initialiser_.empty()) {
    const auto label = labels_.find(initialiser_);
    if (label == labels_.end()) throw std::invalid_argument("initialiser never placed: " + initialiser_);
    PutLittle32(out, kCodeInitialiserWord, label->second);
  }
  Tag(out, kCodePlatformWord, "i386");
  PutLittle32(out, kCodePatchListWord, patchList);
  Tag(out, kCodeEntryTagWord, "code");
  PutLittle32(out, kCodeTrailerWord, trailer);
  return out;
}

}  // namespace vifix
