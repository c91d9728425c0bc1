// Fuzzes the readers of 3-D part model files: the first byte chooses the
// form (0 machine-form patches ".ptc", 1 text patches ".pat", else a 3DS
// mesh ".3ds"), the rest is written as the file and read, with the
// normalisation, smoothing and normals. No GL is involved. Every input
// must be refused or read without a crash, a sanitizer report or a leak;
// a model that loads has its counts and every face index within its
// arrays.
//
// The seeds in corpus/model_file_fuzzer are a one-patch file in both
// forms, a triangular patch, and a two-face 3DS mesh with two smoothing
// groups, written by hand from the formats.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "draw/render/part_models.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    return !ScratchFolder().empty();
  }();
  return started;
}

void CheckModel(const RMModel &m) {
  if (m.kind == kRM3DSModel) {
    for (uInt32 i = 0; i < 3u * m.faceCount; ++i)
      if (m.faces[i] >= m.vertexCount) CheckFailed("face index", std::to_string(m.faces[i]));
    for (uInt32 i = 0; i < 3u * m.vertexCount; ++i)
      if (!std::isfinite(m.vertices[i])) CheckFailed("vertex", std::to_string(i));
  } else if (!m.patches || m.patchCount == 0) {
    CheckFailed("patches", "a loaded model without patches");
  }
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size < 1) return;
  static const char *const kNames[] = {"/model.ptc", "/model.pat", "/model.3ds"};
  const int form = bytes[0] < 2 ? bytes[0] : 2;
  const std::string path = ScratchFolder() + kNames[form];
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes + 1, 1, size - 1, file);
  std::fclose(file);
  RMModel model;
  model.kind = form == 2 ? kRM3DSModel : kRMPatchModel;
  const bool read = form == 2 ? RMRead3DSFile(path.c_str(), &model) : RMReadPatchFile(path.c_str(), &model);
  if (read) CheckModel(model);
  RMFreeModelGeometry(&model);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (!Started()) return 0;
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
