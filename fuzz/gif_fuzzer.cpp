// Fuzzes the GIF reader: the input is written as a file, parsed with a
// sink that decodes every frame with the LZW decoder into a frame buffer
// sized as the converter sizes it, followed by guard bytes that must stay
// untouched. Every input must be refused or read without a crash, a
// sanitizer report or a leak; the parse answers 0, 1, 2 or 4, a frame's
// set-up 0, 1 or 42 (42 only for a minimum code size above 11). The file
// is then converted to an MNG image (plain text drawn into pixmaps, the
// stream written to the temporary folder and read back): the conversion
// answers 0 with an image or an error without one.
//
// The seeds in corpus/gif_fuzzer are small files: the hand-written 2 x 2
// image, an 87a frame with a local table, and an animated file with
// graphic controls, an interlaced frame, a comment, an application block
// and plain text; and a frame of 18,690 x 14,406 pixels without data,
// which the target must only parse.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/codecs/gif_context.h"
#include "draw/codecs/gif_lzw_decoder.h"
#include "draw/codecs/gif_to_mng.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/drawing_scratch_file.h"
#include "fuzz/support/leak_guard.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {

// Largest frame buffer a fuzzed file may make: far below libFuzzer's
// allocation limit.
constexpr uInt32 kMaxFuzzFrameBytes = 4 << 20;
// The largest screen, frame or text grid converted (pixels): the read-back
// image holds 4 bytes a pixel, and more than one such buffer at a time.
constexpr uInt64 kMaxConvertedArea = 1 << 20;
constexpr size_t kGuardBytes = 32;
constexpr uInt8 kGuardValue = 0x5A;

class DecodingSink : public GIFSink {
 public:
  ~DecodingSink() override { EndFrame(); }
  MgErr GraphicControl(int32, bool, bool, int32, int32, int32) override { return kErrNone; }
  MgErr ImageDescriptor(int32, int32, int32 width, int32 height, bool localTable, bool interlaced, bool,
                        int32 localBits, int32) override {
    width_ = width;
    height_ = height;
    interlaced_ = interlaced;
    NoteArea(width, height);
    bits_ = localTable ? localBits : globalBits_;
    return kErrNone;
  }
  MgErr ImageDataStart(int32 minCodeSize, int32) override {
    EndFrame();
    uInt32 size = 0;
    const int32 depth = bits_ ? bits_ : 8;
    const MgErr sized = GIFFrameBufferSize(uInt32(width_), uInt32(height_), depth, &size);
    if (sized != kErrNone && sized != kErrArg) CheckFailed("frame size", std::to_string(sized));
    if (sized != kErrNone || size > kMaxFuzzFrameBytes) return kErrNone;
    buffer_.assign(size, 0);
    buffer_.resize(size + kGuardBytes, kGuardValue);
    size_ = size;
    decoder_ = new GIFLZWDecoder;
    const MgErr setup =
        decoder_->Setup(minCodeSize, buffer_.data(), uInt32(width_), uInt32(height_), interlaced_, depth, 0);
    if (setup == kErrGeneric && minCodeSize <= 11)
      CheckFailed("set-up refused a code size", std::to_string(minCodeSize));
    if (setup != kErrNone && setup != kErrArg && setup != kErrGeneric) CheckFailed("set-up", std::to_string(setup));
    if (setup != kErrNone) EndFrame();
    return kErrNone;
  }
  MgErr LocalColourTable(const uInt8 *, int32, int32) override { return kErrNone; }
  MgErr ImageDataBlock(const uInt8 *bytes, int32 count, int32) override {
    if (decoder_ && decoder_->Decode(bytes, count) != kErrNone) EndFrame();
    return kErrNone;
  }
  MgErr ImageDataEnd(int32) override {
    if (decoder_) decoder_->Finish();
    EndFrame();
    return kErrNone;
  }
  MgErr LogicalScreen(int32 width, int32 height, bool globalTable, bool, int32, int32 globalBits, int32,
                      int32) override {
    NoteArea(width, height);
    globalBits_ = globalTable ? globalBits : 0;
    return kErrNone;
  }
  MgErr GlobalColourTable(const uInt8 *, int32) override { return kErrNone; }
  MgErr Comment(UHandle text, int32 size, int32) override { return Touch(text, size); }
  MgErr Application(const uInt8 *, UHandle data, int32 size, int32) override { return Touch(data, size); }
  MgErr Version(const char *) override { return kErrNone; }
  MgErr EndOfStream() override { return kErrNone; }
  MgErr PlainText(int32, int32 gridWidth, int32 gridHeight, int32, int32, int32, int32, UHandle text, int32 size,
                  int32) override {
    NoteArea(gridWidth, gridHeight);
    return Touch(text, size);
  }

  // The largest area (pixels) of the screen, a frame or a plain-text grid.
  uInt64 largestArea_ = 0;

 private:
  void NoteArea(int32 width, int32 height) {
    const uInt64 area = uInt64(uInt32(width)) * uInt64(uInt32(height));
    if (area > largestArea_) largestArea_ = area;
  }
  // Reads every byte the reader says a handle holds.
  MgErr Touch(UHandle handle, int32 size) {
    if (size < 0 || (size > 0 && (!handle || DSGetHandleSize(handle) < size)))
      CheckFailed("a handle smaller than its size", std::to_string(size));
    uInt32 sum = 0;
    for (int32 i = 0; i < size; ++i) sum += (*handle)[i];
    checksum_ += sum;
    return kErrNone;
  }
  void EndFrame() {
    if (!decoder_) return;
    delete decoder_;
    decoder_ = nullptr;
    for (size_t i = size_; i < buffer_.size(); ++i)
      if (buffer_[i] != kGuardValue) CheckFailed("the decoder wrote past the frame buffer", std::to_string(i));
  }

  int32 globalBits_ = 0, bits_ = 0, width_ = 0, height_ = 0;
  bool interlaced_ = false;
  std::vector<uInt8> buffer_;
  size_t size_ = 0;
  GIFLZWDecoder *decoder_ = nullptr;
  uInt32 checksum_ = 0;
};

void FuzzOne(const uint8_t *bytes, size_t size) {
  const DrawingScratchFile *scratch = StartDrawingScratchFile("in.gif");
  if (!scratch) CheckFailed("the file manager or a scratch folder did not start", "");
  if (size > 1 << 20) return;
  FILE *out = std::fopen(scratch->name.c_str(), "wb");
  if (!out) return;
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) return;
  DecodingSink sink;
  GIFContext context(scratch->path);
  const MgErr err = context.Parse(sink);
  if (err != kErrNone && err != kErrArg && err != kErrMemFull && err != kErrEOF)
    CheckFailed("parse", std::to_string(err));

  // A file within the codecs' limits may still ask the conversion for
  // buffers past the fuzzer's allocation limit (a frame of 18,690 x 14,406
  // pixels without data asks for 64 MiB): such files are only parsed.
  if (sink.largestArea_ > kMaxConvertedArea) return;
  MNGImageObj *image = nullptr;
  const MgErr converted = IGIFFileToMNGImage(scratch->path, &image);
  if (converted == kErrNone && !image) CheckFailed("a conversion without an image", "");
  if (converted != kErrNone && image) CheckFailed("a failed conversion with an image", std::to_string(converted));
  if (image) {
    Rect bounds{};
    image->GetRect(&bounds);
    delete image;
  }
  if (MNGImageObj::LiveCount() != 0) CheckFailed("image objects left", std::to_string(MNGImageObj::LiveCount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
