// Issuing a model's geometry. A 3DS mesh goes out as vertex and normal
// arrays with one glDrawElements. Patches are tessellated here, at a level
// that grows with the square root of the part's size, every vertex
// evaluated by de Casteljau's algorithm with its normal from the last
// reduction step, and sent in triangle strips.
#include <cmath>

#include "draw/render/part_models.h"

namespace {
struct Vec {
  float x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(float s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
// Right-handed, so x cross y gives +z; swapping the operands would turn a patch's normals around.
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector, such as the cross product where patch points coincide, comes back unchanged,
// which avoids dividing by its length.
Vec Normalised(Vec a) {
  const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return l > 0 ? (1 / l) * a : a;
}

// The normal must go first, because glVertex3fv issues the vertex with whatever normal is current.
void Emit(const RMGLTable *gl, Vec point, Vec normal) {
  const float n[3] = {normal.x, normal.y, normal.z}, p[3] = {point.x, point.y, point.z};
  gl->glNormal3fv(n);
  gl->glVertex3fv(p);
}

// The tensor-product patch at (u, v).
void EvalQuad(const RMPatch &patch, float u, float v, Vec *point, Vec *normal) {
  Vec p[16];
  for (int i = 0; i < 16; ++i) p[i] = {patch.x[i], patch.y[i], patch.z[i]};
  Vec q00{}, q01{}, q10{}, q11{};
  for (int size = 4; size > 1; --size) {
    // The last round overwrites p[0], so the 2 by 2 net is kept here for the tangents.
    if (size == 2) q00 = p[0], q01 = p[1], q10 = p[4], q11 = p[5];
    // Rising r and c let the reduction run in place: each step reads only entries at or after the
    // one it writes.
    for (int r = 0; r < size - 1; ++r)
      for (int c = 0; c < size - 1; ++c)
        p[4 * r + c] = (1 - v) * ((1 - u) * p[4 * r + c] + u * p[4 * (r + 1) + c]) +
                       v * ((1 - u) * p[4 * r + c + 1] + u * p[4 * (r + 1) + c + 1]);
  }
  *point = p[0];
  // The true derivatives carry a factor of 3, which normalising removes. With v running to +x and
  // u to +y, dv cross du points to +z.
  const Vec dv = ((1 - u) * q01 + u * q11) - ((1 - u) * q00 + u * q10);
  const Vec du = ((1 - v) * q10 + v * q11) - ((1 - v) * q00 + v * q01);
  *normal = Normalised(Cross(dv, du));
}

// The triangular patch at barycentric (u, v, 1 - u - v).
void EvalTriangle(const RMPatch &patch, float u, float v, Vec *point, Vec *normal) {
  Vec p[15];
  for (int i = 0; i < 15; ++i) p[i] = {patch.x[i], patch.y[i], patch.z[i]};
  const float w = 1 - u - v;
  // Row j holds j + 1 points, so at(2, 1) is 3 + 1 = 4. The corners u = 1, v = 1 and w = 1 are
  // points 0, 10 and 14.
  const auto at = [](int j, int k) { return j * (j + 1) / 2 + k; };
  Vec r00{}, r10{}, r11{};
  for (int rows = 5; rows > 1; --rows) {
    if (rows == 2) r00 = p[at(0, 0)], r10 = p[at(1, 0)], r11 = p[at(1, 1)];
    for (int j = 0; j < rows - 1; ++j)
      for (int k = 0; k <= j; ++k) p[at(j, k)] = u * p[at(j, k)] + v * p[at(j + 1, k)] + w * p[at(j + 1, k + 1)];
  }
  *point = p[0];
  *normal = Normalised(Cross(r00 - r11, r10 - r11));
}

void DrawPatch(const RMGLTable *gl, const RMPatch &patch, int32 n) {
  Vec point, normal;
  const float step = 1.0f / float(n);
  if (patch.kind == 0) {
    // Neighbouring strips compute their shared edge from the same products, so no cracks open
    // between them.
    for (int32 a = 0; a < n; ++a) {
      gl->glBegin(GL_TRIANGLE_STRIP);
      for (int32 j = 0; j <= n; ++j) {
        EvalQuad(patch, float(a) * step, float(j) * step, &point, &normal);
        Emit(gl, point, normal);
        EvalQuad(patch, float(a + 1) * step, float(j) * step, &point, &normal);
        Emit(gl, point, normal);
      }
      gl->glEnd();
    }
    return;
  }
  for (int32 i = 0; i < n; ++i) {
    gl->glBegin(GL_TRIANGLE_STRIP);
    // Strip i has 2 * (n - i) + 1 vertices, the last one added after this loop; n = 4 gives 7 + 5
    // + 3 + 1 = 16 triangles.
    for (int32 m = n - i; m >= 1; --m) {
      EvalTriangle(patch, float(i) * step, float(m) * step, &point, &normal);
      Emit(gl, point, normal);
      EvalTriangle(patch, float(i + 1) * step, float(m - 1) * step, &point, &normal);
      Emit(gl, point, normal);
    }
    EvalTriangle(patch, float(i) * step, 0, &point, &normal);
    Emit(gl, point, normal);
    gl->glEnd();
  }
}
}  // namespace

int32 RMPatchLevel(float scale, int32 width, int32 height) {
  const int32 larger = width > height ? width : height;
  return int32(uInt8(int32(std::floor(scale * std::sqrt(double(larger > 0 ? larger : 0)) + 0.5))));
}

void RMDrawModel(const RMGLTable *gl, const RMModel &model, int32 width, int32 height) {
  if (model.kind == kRM3DSModel) {
    if (!model.vertices || !model.faceCount) return;
    // The vertex and normal arrays must already be enabled in GL, since nothing here enables them.
    gl->glVertexPointer(3, GL_FLOAT, 0, model.vertices);
    gl->glNormalPointer(GL_FLOAT, 0, model.normals);
    gl->glDrawElements(GL_TRIANGLES, 3 * model.faceCount, GL_UNSIGNED_SHORT, model.faces);
    return;
  }
  if (model.kind != kRMPatchModel || !model.patches) return;
  const int32 n = RMPatchLevel(model.scale, width, height);
  // Level 0 draws nothing, which also keeps DrawPatch from dividing by zero.
  if (n == 0) return;
  for (uInt32 i = 0; i < model.patchCount; ++i) DrawPatch(gl, model.patches[i], n);
}
