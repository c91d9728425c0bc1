/*
 * Collects blocks in order behind a header that is written only by Build. Offsets handed out count
 * from the start of the image, while blocks_ starts after the header, hence the kHeaderSize
 * corrections. Build works on a copy, so blocks can be added and the image built again.
 */
#include "tests/support/heap_image_builder.h"

#include <stdexcept>

namespace heapimg {

namespace {

void AppendBig32(Bytes &out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

}  // namespace

Fields &Fields::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

Fields &Fields::U16(uint16_t v) {
  bytes_.push_back(uint8_t(v >> 8));
  bytes_.push_back(uint8_t(v));
  return *this;
}

Fields &Fields::U32(uint32_t v) {
  AppendBig32(bytes_, v);
  return *this;
}

Fields &Fields::I32(int32_t v) { return U32(uint32_t(v)); }

Fields &Fields::Raw(const Bytes &bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Fields &Fields::Zeros(size_t n) {
  bytes_.insert(bytes_.end(), n, 0);
  return *this;
}

uint32_t UsedSizeWord(uint32_t length) {
  // For length 6, 12 + 6 = 18 rounds up to 20, and bit 1 records the 2 bytes added: the word is
  // 22, from which a reader gets 20 - 2 - 12 = 6.
  const uint32_t block = (kBlockHeaderSize + length + 3) & ~3u;
  return block | (length % 4 == 2 ? 2u : 0u);
}

Builder::Builder(const std::string &kind) : kind_(kind) {
  if (kind.size() != 4) throw std::invalid_argument("heap kind must be four characters");
}

Builder &Builder::Flags(uint32_t flags) {
  flags_ = flags;
  return *this;
}

Builder &Builder::Root(uint32_t objectOffset) {
  root_ = objectOffset;
  return *this;
}

uint32_t Builder::Object(uint32_t classId, uint32_t scratch, const Bytes &body) {
  // The size word can record padding of 0 or 2 bytes only, so an odd length could not be
  // recovered.
  if (body.size() % 2) throw std::invalid_argument("object bodies are stored with an even length");
  const uint32_t at = End();
  const uint32_t size = UsedSizeWord(uint32_t(body.size()));
  AppendBig32(blocks_, size);
  AppendBig32(blocks_, scratch);
  AppendBig32(blocks_, classId);
  blocks_.insert(blocks_.end(), body.begin(), body.end());
  // Pads to the block's full size with the flag bits masked off.
  blocks_.resize(at - kHeaderSize + (size & ~3u), 0);
  return at + kBlockHeaderSize;
}

uint32_t Builder::Free(uint32_t length) {
  if (length < 8 || length % 4) throw std::invalid_argument("a listed free block is a multiple of 4, at least 8");
  const uint32_t at = End();
  AppendBig32(blocks_, length | 1);
  // The link word stays zero until Build knows the next free block.
  blocks_.resize(at - kHeaderSize + length, 0);
  free_.push_back(at);
  return at;
}

uint32_t Builder::Sliver() {
  const uint32_t at = End();
  // Length 4 with the free bit set; there is no room for a link, so it stays out of free_.
  AppendBig32(blocks_, 5);
  return at;
}

Bytes Builder::Build() const {
  Bytes out(kHeaderSize, 0);
  out.insert(out.end(), blocks_.begin(), blocks_.end());
  PutBig32(out, kFlagsWord, flags_);
  for (size_t i = 0; i < 4; ++i) out[kKindWord + i] = uint8_t(kind_[i]);
  PutBig32(out, kRootWord, root_);
  PutBig32(out, kFirstWord, kHeaderSize);
  PutBig32(out, kFirstCopyWord, kHeaderSize);
  PutBig32(out, kFreeHeadWord, free_.empty() ? 0 : free_.front());
  // The offset of the image's last byte, not its size.
  PutBig32(out, kLastWord, uint32_t(out.size() - 1));
  // Each listed block links to the next one above it; the last ends the list.
  for (size_t i = 0; i < free_.size(); ++i) PutBig32(out, free_[i] + 4, i + 1 < free_.size() ? free_[i + 1] : 0);
  return out;
}

}  // namespace heapimg
