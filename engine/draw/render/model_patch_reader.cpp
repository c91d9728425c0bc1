// Reading patch models: ".ptc" (little-endian u32 patch count, per patch
// a u32 kind and 16 or 15 points of three float32) or ".pat" (the same
// numbers as text). Every coordinate is scaled by 0.01 as it is read; the
// model is then moved so its lowest z sits at its zOffset and scaled so its
// larger half-extent of x and y is 1. The count is checked against what
// the file holds before anything is allocated.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw/render/part_models.h"
#include "platform/little_endian.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int32 kPatchPoints[2] = {16, 15};
// The smallest stored patch: its kind and 15 points.
constexpr int64 kSmallestPtcPatch = 4 + 15 * 12;
constexpr int64 kSmallestPatPatch = 2 + 15 * 6;  // "1" and "0 0 0" per point, with separators
constexpr int64 kMaxModelFile = 16 << 20;

bool ReadWhole(const char *path, const char *mode, std::vector<uInt8> *out) {
  FILE *file = std::fopen(path, mode);
  if (!file) return false;
  uInt8 chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (int64(out->size() + n) > kMaxModelFile) {
      std::fclose(file);
      return false;
    }
    out->insert(out->end(), chunk, chunk + n);
  }
  std::fclose(file);
  return true;
}

// Machine form: false when the bytes end early or a kind is unknown.
bool ParsePtc(const std::vector<uInt8> &bytes, std::vector<RMPatch> *patches) {
  if (bytes.size() < 4) return false;
  const uInt32 count = platform::LoadLittle32(bytes.data());
  if (count == 0 || int64(count) * kSmallestPtcPatch > int64(bytes.size()) - 4) return false;
  size_t at = 4;
  patches->resize(count);
  for (RMPatch &patch : *patches) {
    if (bytes.size() - at < 4) return false;
    const uInt32 kind = platform::LoadLittle32(&bytes[at]);
    at += 4;
    if (kind > 1) return false;
    patch.kind = uInt8(kind);
    const int32 points = kPatchPoints[kind];
    if (bytes.size() - at < size_t(points) * 12) return false;
    for (int32 i = 0; i < points; ++i, at += 12) {
      float xyz[3];
      for (int c = 0; c < 3; ++c) {
        const uInt32 word = platform::LoadLittle32(&bytes[at + 4 * size_t(c)]);
        std::memcpy(&xyz[c], &word, 4);
      }
      patch.x[i] = xyz[0] * 0.01f, patch.y[i] = xyz[1] * 0.01f, patch.z[i] = xyz[2] * 0.01f;
    }
  }
  return true;
}

// Text form.
bool ParsePat(const std::vector<uInt8> &bytes, std::vector<RMPatch> *patches) {
  std::string text(bytes.begin(), bytes.end());
  const char *at = text.c_str();
  int used = 0, count = 0;
  if (std::sscanf(at, "%d%n", &count, &used) != 1 || count <= 0 ||
      int64(count) * kSmallestPatPatch > int64(text.size()))
    return false;
  at += used;
  patches->resize(size_t(count));
  for (RMPatch &patch : *patches) {
    int kind = 0;
    if (std::sscanf(at, "%d%n", &kind, &used) != 1 || kind < 0 || kind > 1) return false;
    at += used;
    patch.kind = uInt8(kind);
    for (int32 i = 0; i < kPatchPoints[kind]; ++i) {
      float x, y, z;
      if (std::sscanf(at, "%f %f %f%n", &x, &y, &z, &used) != 3) return false;
      at += used;
      patch.x[i] = x * 0.01f, patch.y[i] = y * 0.01f, patch.z[i] = z * 0.01f;
    }
  }
  return true;
}

// The model into its unit box: false for a model with no extent in x or
// y (nothing to scale by), or coordinates that are not numbers.
bool NormalisePatches(std::vector<RMPatch> &patches, float zOffset, float *aspect) {
  float maxX = 0, maxY = 0, minZ = 9999;
  for (const RMPatch &p : patches)
    for (int32 i = 0; i < kPatchPoints[p.kind]; ++i) {
      if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i]) || !std::isfinite(p.z[i])) return false;
      maxX = std::fmax(maxX, std::fabs(p.x[i]));
      maxY = std::fmax(maxY, std::fabs(p.y[i]));
      minZ = std::fmin(minZ, p.z[i]);
    }
  if (maxX <= 0 || maxY <= 0) return false;
  const float s = std::fmax(maxX, maxY), shift = minZ - zOffset;
  for (RMPatch &p : patches)
    for (int32 i = 0; i < kPatchPoints[p.kind]; ++i) p.z[i] = (p.z[i] - shift) / s, p.x[i] /= s, p.y[i] /= s;
  *aspect = maxX / maxY;
  return true;
}
}  // namespace

bool RMReadPatchFile(const char *path, RMModel *model) {
  const bool text = std::strstr(path, ".pat") != nullptr;
  if (!text && !std::strstr(path, ".ptc")) {
    DInternalWarn("We only know how to load two formats of patch file.");
    return false;
  }
  std::vector<uInt8> bytes;
  std::vector<RMPatch> patches;
  if (!ReadWhole(path, text ? "rt" : "rb", &bytes)) return false;
  if (!(text ? ParsePat(bytes, &patches) : ParsePtc(bytes, &patches))) return false;
  float aspect = 1;
  if (!NormalisePatches(patches, model->zOffset, &aspect)) return false;
  auto *stored = reinterpret_cast<RMPatch *>(AZNewPtr(patches.size() * sizeof(RMPatch)));
  if (!stored) return false;
  std::memcpy(stored, patches.data(), patches.size() * sizeof(RMPatch));
  RMFreeModelGeometry(model);
  model->patches = stored;
  model->patchCount = uInt32(patches.size());
  model->aspect = aspect;
  return true;
}

void RMFreeModelGeometry(RMModel *model) {
  if (model->patches) (void)AZDisposePtr(reinterpret_cast<UPtr>(model->patches));
  if (model->vertices) (void)AZDisposePtr(reinterpret_cast<UPtr>(model->vertices));
  if (model->normals) (void)AZDisposePtr(reinterpret_cast<UPtr>(model->normals));
  if (model->faces) (void)AZDisposePtr(reinterpret_cast<UPtr>(model->faces));
  model->patches = nullptr, model->patchCount = 0;
  model->vertices = model->normals = nullptr, model->vertexCount = 0;
  model->faces = nullptr, model->faceCount = 0;
}
