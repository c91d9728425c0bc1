// Reading 3DS meshes: chunks {u16 id, u32 length including the 6-byte
// header}, little-endian. The container chunks are entered, the vertex,
// face and smoothing lists read, everything else skipped by its length.
// Every length and count is checked against the chunk that holds it, and
// every face index against the vertex list; a file that fails any check
// leaves the model unloaded.
//
// Smoothing: a vertex shared by faces whose smoothing groups have no bit
// in common is split, one copy for each cluster of faces linked by common
// bits, so that creases stay sharp. Normals are then the angle-weighted
// sums of the face normals at each vertex.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "draw/render/part_models.h"
#include "platform/little_endian.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int64 kMax3DSFile = 16 << 20;
constexpr int32 kMaxChunkDepth = 16;

struct Mesh {
  std::vector<float> vertices;  // three a vertex
  std::vector<uInt16> faces;    // three a face, stored (a, c, b)
  std::vector<uInt32> groups;   // a smoothing mask a face
};

float LittleFloat(const uInt8 *p) {
  const uInt32 w = platform::LoadLittle32(p);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// The chunks in [at, end): false on a malformed one.
bool ReadChunks(const uInt8 *at, const uInt8 *end, Mesh *mesh, int32 depth) {
  if (depth > kMaxChunkDepth) return false;
  while (end - at >= 6) {
    const uInt16 id = platform::LoadLittle16(at);
    const uInt32 length = platform::LoadLittle32(at + 2);
    if (length < 6 || length > uInt32(end - at)) return false;
    const uInt8 *data = at + 6, *next = at + length;
    const size_t size = length - 6;
    switch (id) {
      case 0x4D4D:
      case 0x3D3D:
      case 0x4100:
        if (!ReadChunks(data, next, mesh, depth + 1)) return false;
        break;
      case 0x4000: {
        const void *nul = std::memchr(data, 0, size);
        if (!nul) return false;
        if (!ReadChunks(static_cast<const uInt8 *>(nul) + 1, next, mesh, depth + 1)) return false;
        break;
      }
      case 0x4110: {
        if (size < 2) return false;
        const uInt16 count = platform::LoadLittle16(data);
        if (size_t(count) * 12 > size - 2) return false;
        mesh->vertices.resize(size_t(count) * 3);
        for (size_t i = 0; i < size_t(count) * 3; ++i) mesh->vertices[i] = LittleFloat(data + 2 + 4 * i);
        break;
      }
      case 0x4120: {
        if (size < 2) return false;
        const uInt16 count = platform::LoadLittle16(data);
        if (size_t(count) * 8 > size - 2) return false;
        mesh->faces.resize(size_t(count) * 3);
        for (size_t f = 0; f < count; ++f) {
          const uInt8 *face = data + 2 + 8 * f;
          mesh->faces[3 * f] = platform::LoadLittle16(face);
          mesh->faces[3 * f + 1] = platform::LoadLittle16(face + 4);  // c
          mesh->faces[3 * f + 2] = platform::LoadLittle16(face + 2);  // b
        }
        // The face list's own sub-chunks (smoothing groups) follow it.
        if (!ReadChunks(data + 2 + 8 * size_t(count), next, mesh, depth + 1)) return false;
        break;
      }
      case 0x4150: {
        const size_t faces = mesh->faces.size() / 3;
        if (faces * 4 > size) return false;
        mesh->groups.resize(faces);
        for (size_t f = 0; f < faces; ++f) mesh->groups[f] = platform::LoadLittle32(data + 4 * f);
        break;
      }
      default: break;  // 0x4160 and the rest: skipped
    }
    at = next;
  }
  return true;
}

int32 Find(std::vector<int32> &parent, int32 i) {
  while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
  return i;
}

// Splits vertices between faces with no smoothing group in common: false
// when the vertices would pass the 16-bit count.
bool Smooth(Mesh *mesh) {
  const size_t faceCount = mesh->faces.size() / 3;
  if (mesh->groups.size() != faceCount) return true;  // no groups: one smooth surface
  const size_t vertexCount = mesh->vertices.size() / 3;
  std::vector<std::vector<size_t>> uses(vertexCount);  // corner indices using each vertex
  for (size_t c = 0; c < mesh->faces.size(); ++c) uses[mesh->faces[c]].push_back(c);
  for (size_t v = 0; v < vertexCount; ++v) {
    const std::vector<size_t> &corners = uses[v];
    if (corners.size() < 2) continue;
    std::vector<int32> parent(corners.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t i = 0; i < corners.size(); ++i)
      for (size_t j = i + 1; j < corners.size(); ++j)
        if (mesh->groups[corners[i] / 3] & mesh->groups[corners[j] / 3])
          parent[size_t(Find(parent, int32(i)))] = Find(parent, int32(j));
    std::vector<int32> copyOf(corners.size(), -1);
    const int32 keep = Find(parent, 0);
    for (size_t i = 0; i < corners.size(); ++i) {
      const int32 root = Find(parent, int32(i));
      if (root == keep) continue;
      if (copyOf[size_t(root)] < 0) {
        const size_t count = mesh->vertices.size() / 3;
        if (count >= 0xFFFF) return false;
        copyOf[size_t(root)] = int32(count);
        for (int k = 0; k < 3; ++k) mesh->vertices.push_back(mesh->vertices[3 * v + size_t(k)]);
      }
      mesh->faces[corners[i]] = uInt16(copyOf[size_t(root)]);
    }
  }
  return true;
}

void Sub(const float *a, const float *b, float *out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
float Length(const float *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::vector<float> Normals(const Mesh &mesh) {
  std::vector<float> normals(mesh.vertices.size(), 0.0f);
  for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3)
    for (int corner = 0; corner < 3; ++corner) {
      const float *v = &mesh.vertices[3 * size_t(mesh.faces[f + size_t(corner)])];
      const float *next = &mesh.vertices[3 * size_t(mesh.faces[f + size_t((corner + 1) % 3)])];
      const float *prev = &mesh.vertices[3 * size_t(mesh.faces[f + size_t((corner + 2) % 3)])];
      float a[3], b[3];
      Sub(prev, v, a), Sub(next, v, b);
      const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      const float ln = Length(n), la = Length(a), lb = Length(b);
      if (ln <= 0 || la <= 0 || lb <= 0) continue;
      float cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
      cosine = cosine > 1 ? 1 : cosine < -1 ? -1 : cosine;
      const float angle = std::acos(cosine);
      float *sum = &normals[3 * size_t(mesh.faces[f + size_t(corner)])];
      for (int i = 0; i < 3; ++i) sum[i] += n[i] / ln * angle;
    }
  for (size_t v = 0; v < normals.size(); v += 3) {
    const float l = Length(&normals[v]);
    if (l > 0)
      for (int i = 0; i < 3; ++i) normals[v + size_t(i)] /= l;
  }
  return normals;
}

template <typename T>
T *Stored(const std::vector<T> &values) {
  T *out = reinterpret_cast<T *>(AZNewPtr(values.size() * sizeof(T) + 1));
  if (out) std::memcpy(out, values.data(), values.size() * sizeof(T));
  return out;
}
}  // namespace

bool RMRead3DSFile(const char *path, RMModel *model) {
  if (model->zOffset != 0) DInternalWarn("A 3DS model's zOffset is not applied");
  FILE *file = std::fopen(path, "rb");
  if (!file) {
    DPrintf("Couldn't open 3DS file.  Should check error.");
    return false;
  }
  std::vector<uInt8> bytes;
  uInt8 chunk[4096];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && !tooLarge) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    tooLarge = int64(bytes.size()) > kMax3DSFile;
  }
  std::fclose(file);
  Mesh mesh;
  try {
    if (tooLarge || !ReadChunks(bytes.data(), bytes.data() + bytes.size(), &mesh, 0)) return false;
    if (mesh.vertices.empty() || mesh.faces.empty()) return false;
    for (uInt16 index : mesh.faces)
      if (size_t(index) >= mesh.vertices.size() / 3) return false;
    float maxX = 0, maxY = 0;
    for (size_t v = 0; v < mesh.vertices.size(); v += 3) {
      if (!std::isfinite(mesh.vertices[v]) || !std::isfinite(mesh.vertices[v + 1]) ||
          !std::isfinite(mesh.vertices[v + 2]))
        return false;
      maxX = std::fmax(maxX, std::fabs(mesh.vertices[v]));
      maxY = std::fmax(maxY, std::fabs(mesh.vertices[v + 1]));
    }
    const float s = std::fmax(maxX, maxY) > 0 ? std::fmax(maxX, maxY) : 1;
    // The scale is the largest x or y: a z far larger (or an x or y far
    // larger than a tiny scale) overflows, and such a model is refused.
    for (float &c : mesh.vertices) {
      c /= s;
      if (!std::isfinite(c)) return false;
    }
    // Running out of memory here leaves the model unloaded.
    if (!Smooth(&mesh)) return false;
    const std::vector<float> normals = Normals(mesh);
    float *vertices = Stored(mesh.vertices), *storedNormals = Stored(normals);
    uInt16 *faces = Stored(mesh.faces);
    RMFreeModelGeometry(model);
    model->vertices = vertices, model->normals = storedNormals, model->faces = faces;
    if (!vertices || !storedNormals || !faces) {
      RMFreeModelGeometry(model);
      return false;
    }
    model->vertexCount = uInt16(mesh.vertices.size() / 3);
    model->faceCount = uInt16(mesh.faces.size() / 3);
    model->aspect = maxY > 0 ? maxX / maxY : 1;
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}
