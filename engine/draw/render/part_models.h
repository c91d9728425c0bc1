// The models of 3-D control parts: a fixed table of 45 entries, each a
// model file in the folder "models" beside the engine library (Bézier
// patches in ".ptc" machine form or ".pat" text, or a ".3ds" mesh), loaded
// on first use, normalised to a unit box, and issued as OpenGL geometry
// when a part is drawn. Main thread only.
#pragma once

#include "draw/render/gl_table.h"
#include "zr/types.h"

constexpr int32 kRMModelCount = 45;
constexpr int16 kRMNotUsed = int16(0xFFFF);

enum : uInt32 {
  kRMModelLoaded = 0x1,     // loaded, or given up
  kRMModelFillsRect = 0x2,  // covers its rectangle: drawn without a mask
  kRMModelMissing = 0x4,    // its file was not there
};
enum : uInt8 { kRMPatchModel = 0, kRM3DSModel = 1, kRMNoModel = 255 };

// One patch: kind 0 a bicubic tensor-product patch (16 points, P(r, c) at
// 4r + c), kind 1 a quartic triangular patch (15 points, row j of j + 1
// points from j(j + 1) / 2).
struct RMPatch {
  uInt8 kind;
  float x[16], y[16], z[16];
};

struct RMModel {
  uInt32 flags = 0;
  uInt8 kind = kRMNoModel;
  float aspect = 1;
  int16 trayX = 0, trayY = 0, tileX = 0, tileY = 0, gapX = 0, gapY = 0;
  float shadowX = -1, shadowY = -1;
  float zOffset = 0;
  // Patch models.
  float scale = 0;
  uInt32 patchCount = 0;
  RMPatch *patches = nullptr;
  // 3DS models: vertices and normals three floats each, faces three
  // indices each.
  uInt16 vertexCount = 0;
  float *vertices = nullptr;
  float *normals = nullptr;
  uInt16 faceCount = 0;
  uInt16 *faces = nullptr;
};

// The table's file name of a model number ("" outside 0..44).
const char *RMModelFile(int32 model);
// The entry of a model number; null outside 0..44.
RMModel *RMModelEntry(int32 model);
// 1 when the model is available (loading it on first use), else 0.
int32 RMLoadModel(int32 model);
// Issues the model's geometry for a part of width x height pixels.
void RMDrawModel(const RMGLTable *gl, const RMModel &model, int32 width, int32 height);
// Frees every loaded model's geometry.
void RMReleaseModels(void);

// The readers, on the file at the path, into an entry whose table
// parameters are set: true when it loaded (geometry normalised).
bool RMReadPatchFile(const char *path, RMModel *model);
bool RMRead3DSFile(const char *path, RMModel *model);
// Frees an entry's geometry.
void RMFreeModelGeometry(RMModel *model);
// The tessellation level of a patch model for a part of width x height.
int32 RMPatchLevel(float scale, int32 width, int32 height);
