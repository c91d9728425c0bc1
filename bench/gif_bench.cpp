// GIF decoding of one 1024 x 1024 8-bit frame, in one run: the frame's LZW
// data, sub-block by sub-block, through GIFLZWDecoder into a frame buffer,
// against libgif decoding the same file from memory into a buffer of its
// own (goal: at most 1.2 times). The file is written by the tests' GIF
// writer: a picture of gradients with short runs and a little noise, its
// LZW data with a clear code whenever the table fills.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio_main.h"
#include "draw/codecs/gif_lzw_decoder.h"
#include "tests/support/gif_writer.h"
#include "zr/memory.h"

namespace {
constexpr int kSide = 1024;
using Bytes = std::vector<uInt8>;

const Bytes &Indices() {
  static const Bytes indices = [] {
    Bytes p(size_t(kSide) * kSide);
    std::mt19937 random{5};
    for (int y = 0; y < kSide; y++)
      for (int x = 0; x < kSide; x++) {
        const int noise = random() % 8 == 0 ? int(random() % 3) : 0;
        p[size_t(y) * kSide + x] = uInt8(((x / 6 + y / 5) + noise) & 0xFF);
      }
    return p;
  }();
  return indices;
}

const Bytes &File() {
  static const Bytes file = gif_writer::WriteFile(gif_writer::OneFrame(kSide, kSide, 8, Indices()));
  return file;
}

// The sub-blocks of the frame's data: 13 bytes of header and screen, the
// global table, the 10-byte descriptor, the code size, then sub-blocks.
struct FrameData {
  int minCodeSize = 0;
  std::vector<std::pair<const uInt8 *, int32>> blocks;
};

FrameData Blocks() {
  FrameData data;
  const Bytes &file = File();
  size_t at = 13 + 3 * 256 + 10;
  data.minCodeSize = file[at++];
  while (at < file.size() && file[at] != 0) {
    data.blocks.push_back({&file[at + 1], file[at]});
    at += 1 + file[at];
  }
  return data;
}

void EngineDecodesFrame(benchmark::State &state) {
  const FrameData data = Blocks();
  uInt32 size = 0;
  if (GIFFrameBufferSize(kSide, kSide, 8, &size) != kErrNone) return state.SkipWithError("frame size refused");
  Bytes buffer(size);
  for (auto _ : state) {
    GIFLZWDecoder decoder;
    if (decoder.Setup(data.minCodeSize, buffer.data(), kSide, kSide, false, 8, 0) != kErrNone)
      return state.SkipWithError("set-up failed");
    for (const auto &[bytes, count] : data.blocks)
      if (decoder.Decode(bytes, count) != kErrNone) return state.SkipWithError("decode failed");
    decoder.Finish();
    benchmark::DoNotOptimize(buffer.data());
  }
  if (buffer != Indices()) state.SkipWithError("the engine decoded other pixels");
  state.counters["lzw_bytes"] = double(File().size());
}

struct GifInput {
  const Bytes *bytes;
  size_t at;
};
int ReadGif(GifFileType *gif, GifByteType *to, int count) {
  auto *input = static_cast<GifInput *>(gif->UserData);
  const size_t n = std::min(size_t(count), input->bytes->size() - input->at);
  std::memcpy(to, input->bytes->data() + input->at, n);
  input->at += n;
  return int(n);
}

// libgif's decoding of the file's first image into pixels.
bool LibgifDecode(Bytes *pixels) {
  GifInput input{&File(), 0};
  int error = 0;
  GifFileType *gif = DGifOpen(&input, ReadGif, &error);
  if (!gif) return false;
  bool ok = false;
  GifRecordType type;
  while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type != IMAGE_DESC_RECORD_TYPE) break;
    if (DGifGetImageDesc(gif) != GIF_OK) break;
    ok = DGifGetLine(gif, pixels->data(), kSide * kSide) == GIF_OK;
    break;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

void LibgifDecodesFrame(benchmark::State &state) {
  Bytes pixels(size_t(kSide) * kSide);
  for (auto _ : state) {
    if (!LibgifDecode(&pixels)) return state.SkipWithError("libgif failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  if (pixels != Indices()) state.SkipWithError("libgif decoded other pixels");
}

BENCHMARK(EngineDecodesFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(LibgifDecodesFrame)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = [] { return MemInit() == kErrNone; },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("GIFLZWDecoder 1024 x 1024 8-bit / libgif decode ratio",
                                                    "EngineDecodesFrame", "LibgifDecodesFrame", 1.2);
                              }});
}
