// Models of 3-D parts: patch files (machine form and text) and 3DS meshes
// written byte by byte here, their normalisation, smoothing and normals
// worked out by hand, hostile files that must leave a model unloaded, and
// the geometry a model issues with GL bound to recording stubs.
#include "draw/render/part_models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/draw/gl_recorder.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"

namespace part_models_test {
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

void Put32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes &b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void PutFloat(Bytes &b, float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  Put32(b, w);
}

class PartModelsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    RMFreeModelGeometry(&model_);
    gl_recorder::Remove();
  }
  std::string Write(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::string WriteText(const std::string &name, const std::string &text) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string folder_ = MakeTempFolder();
  RMModel model_;
};

// ---- Patch files -------------------------------------------------------------

// One bicubic patch, P(r, c) = (c < 2 ? -200 : 200, r < 2 ? -100 : 100, 50),
// but P(1, 1) at z 150. Read at 0.01: x +-2, y +-1, z 0.5 and 1.5. maxX 2,
// maxY 1, minZ 0.5: s = 2, aspect 2; with zOffset 0 the shift is 0.5, so x
// becomes +-1, y +-0.5 and z (0.5 - 0.5) / 2 = 0 and (1.5 - 0.5) / 2 = 0.5.
float PointX(int i) { return i % 4 < 2 ? -200.0f : 200.0f; }
float PointY(int i) { return i / 4 < 2 ? -100.0f : 100.0f; }
float PointZ(int i) { return i == 5 ? 150.0f : 50.0f; }

Bytes OnePatchPtc() {
  Bytes b;
  Put32(b, 1);
  Put32(b, 0);
  for (int i = 0; i < 16; ++i) PutFloat(b, PointX(i)), PutFloat(b, PointY(i)), PutFloat(b, PointZ(i));
  return b;
}

std::string OnePatchPat() {
  std::string text = "1\n0\n";
  for (int i = 0; i < 16; ++i)
    text += std::to_string(int(PointX(i))) + " " + std::to_string(int(PointY(i))) + " " +
            std::to_string(int(PointZ(i))) + "\n";
  return text;
}

void ExpectNormalised(const RMModel &m, float zLow, float zHigh) {
  ASSERT_EQ(m.patchCount, 1u);
  ASSERT_NE(m.patches, nullptr);
  EXPECT_FLOAT_EQ(m.aspect, 2.0f);
  const RMPatch &p = m.patches[0];
  EXPECT_EQ(p.kind, 0);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(p.x[i], i % 4 < 2 ? -1.0f : 1.0f);
    EXPECT_FLOAT_EQ(p.y[i], i / 4 < 2 ? -0.5f : 0.5f);
    EXPECT_FLOAT_EQ(p.z[i], i == 5 ? zHigh : zLow);
  }
}

TEST_F(PartModelsTest, MachineAndTextPatchFilesGiveTheSameGeometry) {
  ASSERT_TRUE(RMReadPatchFile(Write("one.ptc", OnePatchPtc()).c_str(), &model_));
  ExpectNormalised(model_, 0.0f, 0.5f);
  RMModel text;
  ASSERT_TRUE(RMReadPatchFile(WriteText("one.pat", OnePatchPat()).c_str(), &text));
  ExpectNormalised(text, 0.0f, 0.5f);
  RMFreeModelGeometry(&text);
}

// With zOffset 0.5 the shift is 0.5 - 0.5 = 0: z is only scaled.
TEST_F(PartModelsTest, TheZOffsetLiftsTheModel) {
  model_.zOffset = 0.5f;
  ASSERT_TRUE(RMReadPatchFile(Write("one.ptc", OnePatchPtc()).c_str(), &model_));
  ExpectNormalised(model_, 0.25f, 0.75f);
}

TEST_F(PartModelsTest, HostilePatchFilesLeaveTheModelUnloaded) {
  const Bytes good = OnePatchPtc();
  struct Case {
    const char *what;
    Bytes bytes;
  };
  Bytes huge = good;
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
  Bytes zero = good;
  zero[0] = 0;
  Bytes badKind = good;
  badKind[4] = 2;
  Bytes flat = OnePatchPtc();
  for (int i = 0; i < 16; ++i) std::memset(&flat[8 + 12 * size_t(i)], 0, 4);  // every x 0
  const Case cases[] = {
      {"empty", {}},
      {"a count no file of this size holds", huge},
      {"no patches", zero},
      {"a kind that is neither patch form", badKind},
      {"points cut short", Bytes(good.begin(), good.end() - 5)},
      {"no extent in x to scale by", flat},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RMModel m;
    EXPECT_FALSE(RMReadPatchFile(Write("bad.ptc", c.bytes).c_str(), &m));
    EXPECT_EQ(m.patches, nullptr);
  }
  RMModel m;
  EXPECT_FALSE(RMReadPatchFile(WriteText("bad.pat", "1\n0\n1 2 3\n").c_str(), &m));
  std::string log = CaptureDebugOutput([&] { EXPECT_FALSE(RMReadPatchFile(Write("one.dat", good).c_str(), &m)); });
  EXPECT_NE(log.find("We only know how to load two formats of patch file."), std::string::npos) << log;
}

// ---- 3DS meshes -------------------------------------------------------------

Bytes Chunk(uint16_t id, const Bytes &data) {
  Bytes b;
  Put16(b, id);
  Put32(b, uint32_t(data.size() + 6));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A 2 x 1 rectangle of two faces: vertices (0, 0), (2, 0), (0, 1), (2, 1)
// at z 0; faces (0, 1, 2) and (1, 3, 2); smoothing masks as given. The x
// and y can be scaled and the first vertex lifted.
Bytes Rectangle3DS(uint32_t group0, uint32_t group1, uint16_t badIndex = 0, float xy = 1, float z0 = 0) {
  Bytes vertices;
  Put16(vertices, 4);
  const float coords[4][3] = {{0, 0, z0}, {2 * xy, 0, 0}, {0, xy, 0}, {2 * xy, xy, 0}};
  for (const auto &v : coords)
    for (float c : v) PutFloat(vertices, c);
  Bytes groups;
  Put32(groups, group0), Put32(groups, group1);
  Bytes faces;
  Put16(faces, 2);
  for (uint16_t i : {uint16_t(0), uint16_t(1), uint16_t(badIndex ? badIndex : 2), uint16_t(0), uint16_t(1), uint16_t(3),
                     uint16_t(2), uint16_t(0)})
    Put16(faces, i);
  faces = Cat({faces, Chunk(0x4150, groups)});
  Bytes matrix;
  for (int i = 0; i < 12; ++i) PutFloat(matrix, 0);
  const Bytes mesh = Chunk(0x4100, Cat({Chunk(0x4110, vertices), Chunk(0x4120, faces), Chunk(0x4160, matrix)}));
  Bytes named{'r', 'e', 'c', 't', 0};
  return Chunk(0x4D4D, Cat({Chunk(0x0002, {3, 0, 0, 0}), Chunk(0x3D3D, Chunk(0x4000, Cat({named, mesh})))}));
}

TEST_F(PartModelsTest, A3DSMeshIsReadScaledAndItsFacesTurned) {
  ASSERT_TRUE(RMRead3DSFile(Write("rect.3ds", Rectangle3DS(1, 1)).c_str(), &model_));
  // One smoothing group: no vertex is split.
  ASSERT_EQ(model_.vertexCount, 4);
  ASSERT_EQ(model_.faceCount, 2);
  EXPECT_FLOAT_EQ(model_.aspect, 2.0f);
  const float expected[12] = {0, 0, 0, 1, 0, 0, 0, 0.5f, 0, 1, 0.5f, 0};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(model_.vertices[i], expected[i]) << i;
  // Face (a, b, c) is kept as (a, c, b).
  const uint16_t faces[6] = {0, 2, 1, 1, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(model_.faces[i], faces[i]) << i;
  // Flat in z = 0: every normal is (0, 0, 1).
  for (int v = 0; v < 4; ++v) {
    EXPECT_FLOAT_EQ(model_.normals[3 * v], 0);
    EXPECT_FLOAT_EQ(model_.normals[3 * v + 1], 0);
    EXPECT_FLOAT_EQ(model_.normals[3 * v + 2], 1);
  }
}

// Masks 1 and 2 share no bit: vertices 1 and 2, used by both faces, get a
// copy each for the second face (4 and 5).
TEST_F(PartModelsTest, FacesOfDifferentSmoothingGroupsSplitTheirVertices) {
  ASSERT_TRUE(RMRead3DSFile(Write("rect.3ds", Rectangle3DS(1, 2)).c_str(), &model_));
  ASSERT_EQ(model_.vertexCount, 6);
  const uint16_t faces[6] = {0, 2, 1, 4, 5, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(model_.faces[i], faces[i]) << i;
  EXPECT_FLOAT_EQ(model_.vertices[12], 1.0f);  // vertex 4 is a copy of vertex 1
  EXPECT_FLOAT_EQ(model_.vertices[16], 0.5f);  // vertex 5 a copy of vertex 2
}

TEST_F(PartModelsTest, Hostile3DSFilesLeaveTheModelUnloaded) {
  const Bytes good = Rectangle3DS(1, 1);
  Bytes shortLength = good;
  shortLength[2] = 3, shortLength[3] = shortLength[4] = shortLength[5] = 0;  // main chunk length 3
  Bytes pastEnd = good;
  pastEnd[2] = 0xFF, pastEnd[3] = 0xFF;
  Bytes deep;
  Bytes inner = Chunk(0x4110, {0, 0});
  for (int i = 0; i < 40; ++i) inner = Chunk(0x3D3D, inner);
  deep = inner;
  Bytes manyVertices = Chunk(0x4D4D, Chunk(0x4100, Chunk(0x4110, {0xFF, 0xFF, 0, 0})));
  Bytes noName = Chunk(0x4D4D, Chunk(0x4000, {'a', 'b', 'c'}));
  struct Case {
    const char *what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"a face index past the vertices", Rectangle3DS(1, 1, 9)},
      {"a chunk shorter than its header", shortLength},
      {"a chunk past its parent", pastEnd},
      {"chunks nested without end", deep},
      {"more vertices than the chunk holds", manyVertices},
      {"a name without its end", noName},
      {"no faces", Chunk(0x4D4D, Chunk(0x4100, Chunk(0x4110, {0, 0})))},
      // Scaled by the largest x or y (0.002), a z of 1e38 overflows.
      {"a z beyond what the scale can hold", Rectangle3DS(1, 1, 0, 0.001f, 1e38f)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RMModel m;
    EXPECT_FALSE(RMRead3DSFile(Write("bad.3ds", c.bytes).c_str(), &m));
    EXPECT_EQ(m.vertices, nullptr);
  }
  RMModel m;
  const std::string log = CaptureDebugOutput([&] { EXPECT_FALSE(RMRead3DSFile((folder_ + "/none.3ds").c_str(), &m)); });
  EXPECT_NE(log.find("Couldn't open 3DS file.  Should check error."), std::string::npos) << log;
}

// ---- The table ---------------------------------------------------------------

TEST(PartModelTable, NumbersOutsideTheTableLoadNothing) {
  for (int32 model : {-1, 45, 1000}) {
    std::string log = CaptureDebugOutput([&] { EXPECT_EQ(RMLoadModel(model), 0); });
    EXPECT_NE(log.find("Model does not exist"), std::string::npos) << model << ": " << log;
    EXPECT_EQ(RMModelEntry(model), nullptr);
  }
  EXPECT_STREQ(RMModelFile(8), "frame_o.ptc");
  EXPECT_STREQ(RMModelFile(29), "frame_o.ptc");
  EXPECT_STREQ(RMModelFile(41), "frame_o.ptc");
  EXPECT_STREQ(RMModelFile(44), "rectvalve.ptc");
}

// ---- Drawing -----------------------------------------------------------------

TEST(PartModelDraw, TessellationLevels) {
  struct Case {
    float scale;
    int32 width, height, level;
  };
  const Case cases[] = {
      {0.7f, 100, 30, 7},                            // 0.7 x 10 + 0.5 = 7.5
      {0.9f, 64, 64, 7},                             // 0.9 x 8 + 0.5 = 7.7
      {0.4f, 1, 1, 0},                               // 0.4 + 0.5 = 0.9: nothing is drawn
      {1.0f, 0, 0, 0},        {1.0f, 65536, 10, 0},  // 256 kept to 8 bits
      {1.0f, 65025, 10, 255},
  };
  for (const Case &c : cases) EXPECT_EQ(RMPatchLevel(c.scale, c.width, c.height), c.level) << c.width;
}

class PartModelDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { gl_recorder::Install(); }
  void TearDown() override { gl_recorder::Remove(); }
};

// A flat bicubic patch P(r, c) = (2c/3 - 1, 2r/3 - 1, 0) is the square
// (2v - 1, 2u - 1, 0); at level 1 it is one strip through (u, v) = (0, 0),
// (1, 0), (0, 1), (1, 1). dv runs along x and du along y, so every normal
// is x cross y = (0, 0, 1).
TEST_F(PartModelDrawTest, ABicubicPatchIsOneStripPerRow) {
  RMPatch patch{};
  patch.kind = 0;
  for (int i = 0; i < 16; ++i) patch.x[i] = 2.0f * float(i % 4) / 3 - 1, patch.y[i] = 2.0f * float(i / 4) / 3 - 1;
  RMModel m;
  m.kind = kRMPatchModel, m.scale = 1.0f, m.patchCount = 1, m.patches = &patch;
  RMDrawModel(&gl_recorder::Table(), m, 1, 1);
  const Lines expected{
      "glBegin 5",         "glNormal3fv 0 0 1",  "glVertex3fv -1 -1 0", "glNormal3fv 0 0 1", "glVertex3fv -1 1 0",
      "glNormal3fv 0 0 1", "glVertex3fv 1 -1 0", "glNormal3fv 0 0 1",   "glVertex3fv 1 1 0", "glEnd"};
  EXPECT_EQ(gl_recorder::Log(), expected);
  // Level 2 (scale 2 at 1 pixel: 2.5): two strips of 2 x 3 vertices.
  gl_recorder::Log().clear();
  m.scale = 2.0f;
  RMDrawModel(&gl_recorder::Table(), m, 1, 1);
  EXPECT_EQ(gl_recorder::Calls("glBegin").size(), 2u);
  EXPECT_EQ(gl_recorder::Calls("glVertex3fv").size(), 12u);
  // Strip 0 goes (u 0, v 0), (u 0.5, v 0), (u 0, v 0.5): the third is (0, -1, 0).
  EXPECT_EQ(gl_recorder::Calls("glVertex3fv")[2], "glVertex3fv 0 -1 0");
  m.patches = nullptr;
}

// The linear triangle with apex A = (0, 1, 0) at u = 1, B = (0, 0, 0) at
// v = 1 and C = (1, 0, 0) at w = 1, degree-raised: P(j, k) = A (4 - j) / 4
// + B (j - k) / 4 + C k / 4. Level 1: (u 0, v 1) = B, (u 1, v 0) = A, then
// (u 0, v 0) = C; the normal (A - C) x (B - C) = (0, 0, 1).
TEST_F(PartModelDrawTest, ATriangularPatchIsOneStripPerRow) {
  RMPatch patch{};
  patch.kind = 1;
  for (int j = 0; j <= 4; ++j)
    for (int k = 0; k <= j; ++k) {
      const int i = j * (j + 1) / 2 + k;
      patch.x[i] = float(k) / 4;
      patch.y[i] = float(4 - j) / 4;
    }
  RMModel m;
  m.kind = kRMPatchModel, m.scale = 1.0f, m.patchCount = 1, m.patches = &patch;
  RMDrawModel(&gl_recorder::Table(), m, 1, 1);
  const Lines expected{"glBegin 5",         "glNormal3fv 0 0 1", "glVertex3fv 0 0 0", "glNormal3fv 0 0 1",
                       "glVertex3fv 0 1 0", "glNormal3fv 0 0 1", "glVertex3fv 1 0 0", "glEnd"};
  EXPECT_EQ(gl_recorder::Log(), expected);
  m.patches = nullptr;
}

TEST_F(PartModelDrawTest, A3DSMeshIsOneDrawOfItsElements) {
  float vertices[9] = {}, normals[9] = {};
  uint16_t faces[3] = {0, 2, 1};
  RMModel m;
  m.kind = kRM3DSModel, m.vertexCount = 3, m.vertices = vertices, m.normals = normals, m.faceCount = 1, m.faces = faces;
  RMDrawModel(&gl_recorder::Table(), m, 50, 50);
  const Lines expected{"glVertexPointer 3 5126 0", "glNormalPointer 5126 0", "glDrawElements 4 3 5123"};
  EXPECT_EQ(gl_recorder::Log(), expected);
  m.vertices = m.normals = nullptr, m.faces = nullptr;
}
}  // namespace part_models_test
