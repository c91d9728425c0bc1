// Writes the model files of 3-D control parts into a folder: the engine's
// own simple shapes. Patch models are sets of bicubic (or triangular)
// Bézier patches in the machine form (".ptc": little-endian u32 patch
// count, per patch a u32 kind and its points as three float32 each);
// meshes are 3DS files (chunks of u16 id and u32 length). Coordinates are
// in hundredths, as the reader expects.
//
// Usage: models_gen FOLDER
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

void Put16(Bytes &b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutFloat(Bytes &b, float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  Put32(b, w);
}

enum class Shape { kDome, kFlatBox, kCylinder, kTriangle, kMesh };

struct Model {
  const char *file;
  Shape shape;
  float width, height, depth;  // hundredths
};

// Unique files; models that share a file share its shape.
const Model kModels[] = {
    {"knob_h.ptc", Shape::kDome, 100, 100, 60},         {"knob_t.ptc", Shape::kDome, 100, 100, 30},
    {"knob_d.ptc", Shape::kDome, 100, 100, 20},         {"pb_l.ptc", Shape::kFlatBox, 100, 100, 20},
    {"pb_h.ptc", Shape::kFlatBox, 100, 100, 30},        {"pb_d.ptc", Shape::kFlatBox, 100, 100, 10},
    {"rocker.ptc", Shape::kCylinder, 60, 100, 30},      {"frame_i.ptc", Shape::kFlatBox, 100, 100, 10},
    {"frame_o.ptc", Shape::kFlatBox, 100, 100, 15},     {"inc.ptc", Shape::kTriangle, 100, 100, 20},
    {"toggle_s.ptc", Shape::kCylinder, 20, 100, 20},    {"toggle_b.ptc", Shape::kDome, 100, 100, 30},
    {"tank.ptc", Shape::kCylinder, 100, 100, 40},       {"therm_h.ptc", Shape::kCylinder, 100, 100, 40},
    {"therm_e.ptc", Shape::kDome, 100, 100, 40},        {"meter_f.ptc", Shape::kFlatBox, 100, 100, 10},
    {"meter_g.ptc", Shape::kDome, 100, 100, 10},        {"meter_h.ptc", Shape::kDome, 100, 100, 30},
    {"gauge_f.ptc", Shape::kFlatBox, 100, 100, 10},     {"rockerl.ptc", Shape::kCylinder, 60, 100, 30},
    {"rockerr.ptc", Shape::kCylinder, 60, 100, 30},     {"slidet.ptc", Shape::kFlatBox, 40, 100, 20},
    {"slided.3ds", Shape::kMesh, 100, 30, 20},          {"slideh.3ds", Shape::kMesh, 30, 100, 20},
    {"squreled.3ds", Shape::kMesh, 100, 100, 20},       {"slider_d.ptc", Shape::kCylinder, 100, 100, 20},
    {"slider_b.3ds", Shape::kMesh, 100, 40, 10},        {"slider_f.3ds", Shape::kMesh, 100, 100, 10},
    {"tb_h.ptc", Shape::kFlatBox, 100, 30, 20},         {"slider_t.ptc", Shape::kFlatBox, 100, 40, 20},
    {"pro_bar.ptc", Shape::kCylinder, 100, 100, 30},    {"box_inc.ptc", Shape::kFlatBox, 100, 100, 20},
    {"box_incp.ptc", Shape::kFlatBox, 100, 100, 10},    {"arrow.ptc", Shape::kTriangle, 100, 100, 20},
    {"pro_bar_in.ptc", Shape::kCylinder, 100, 100, 15}, {"tb_h_in.ptc", Shape::kFlatBox, 100, 30, 10},
    {"tab.ptc", Shape::kFlatBox, 100, 100, 10},         {"boxshadow.3ds", Shape::kMesh, 100, 100, 5},
    {"toggle_su.ptc", Shape::kCylinder, 20, 100, 20},   {"attank.ptc", Shape::kCylinder, 100, 100, 50},
    {"bowvalve.ptc", Shape::kDome, 100, 60, 40},        {"rectvalve.ptc", Shape::kFlatBox, 100, 60, 40},
};

// One bicubic patch over the rectangle: the control points' positions
// across (fraction of the half-width) and their heights by shape.
Bytes BicubicFile(const Model &m) {
  static const float kDomeAt[4] = {-1, -0.5f, 0.5f, 1}, kBoxAt[4] = {-1, -0.85f, 0.85f, 1};
  static const float kEdgeHeight[4] = {0, 1, 1, 0};
  const float *at = m.shape == Shape::kDome ? kDomeAt : kBoxAt;
  Bytes b;
  Put32(b, 1);
  Put32(b, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float z = 0;
      switch (m.shape) {
        case Shape::kCylinder: z = kEdgeHeight[c]; break;  // round across x, straight along y
        default: z = kEdgeHeight[r] * kEdgeHeight[c]; break;
      }
      // A dome's inner points stand higher, so its top is round.
      if (m.shape == Shape::kDome) z *= 1.33f;
      PutFloat(b, at[c] * m.width), PutFloat(b, at[r] * m.height), PutFloat(b, z * m.depth);
    }
  return b;
}

// A triangular patch: apex up, raised in the middle.
Bytes TriangleFile(const Model &m) {
  Bytes b;
  Put32(b, 1);
  Put32(b, 1);
  for (int j = 0; j <= 4; ++j)
    for (int k = 0; k <= j; ++k) {
      const float across = j ? float(k) / float(j) * 2 - 1 : 0;
      const bool inner = j > 0 && j < 4 && k > 0 && k < j;
      PutFloat(b, across * float(j) / 4 * m.width), PutFloat(b, (1 - float(j) / 2) * m.height),
          PutFloat(b, inner ? m.depth : 0);
    }
  return b;
}

Bytes Chunk(uint16_t id, const Bytes &data) {
  Bytes b;
  Put16(b, id);
  Put32(b, uint32_t(data.size() + 6));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A box mesh: each side its own smoothing group, so its edges stay sharp.
Bytes MeshFile(const Model &m) {
  Bytes vertices;
  Put16(vertices, 8);
  for (int i = 0; i < 8; ++i)
    PutFloat(vertices, i & 1 ? m.width : -m.width), PutFloat(vertices, i & 2 ? m.height : -m.height),
        PutFloat(vertices, i & 4 ? m.depth : 0);
  // Sides as quads (counter-clockwise seen from outside) split in two.
  static const uint16_t kSides[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  Bytes faces, groups;
  Put16(faces, 12);
  for (int s = 0; s < 6; ++s) {
    const uint16_t *q = kSides[s];
    const uint16_t triangles[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
    for (const auto &t : triangles) {
      Put16(faces, t[0]), Put16(faces, t[1]), Put16(faces, t[2]), Put16(faces, 0);
      Put32(groups, 1u << s);
    }
  }
  const Bytes smoothing = Chunk(0x4150, groups);
  faces.insert(faces.end(), smoothing.begin(), smoothing.end());
  const Bytes mesh = Chunk(0x4100, [&] {
    Bytes inner = Chunk(0x4110, vertices);
    const Bytes f = Chunk(0x4120, faces);
    inner.insert(inner.end(), f.begin(), f.end());
    return inner;
  }());
  Bytes named{'p', 'a', 'r', 't', 0};
  named.insert(named.end(), mesh.begin(), mesh.end());
  return Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, named)));
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (const Model &m : kModels) {
    const Bytes bytes = m.shape == Shape::kMesh       ? MeshFile(m)
                        : m.shape == Shape::kTriangle ? TriangleFile(m)
                                                      : BicubicFile(m);
    const std::string path = std::string(argv[1]) + "/" + m.file;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
      std::fprintf(stderr, "models_gen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
