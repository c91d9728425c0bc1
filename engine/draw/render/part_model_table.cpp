// The fixed table of the 45 part models and their loading: an entry is
// looked for once per run; a missing file is remembered.
#include <string>

#include "draw/render/part_models.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/special_folders.h"

namespace {
// A tray or tile size of N means not used, which is distinct from a size of 0; the renderer's
// Scaled passes it through unscaled.
constexpr int16 N = kRMNotUsed;

// The fixed parameters of one model, copied into its RMModel by SetParameters. The row has no gapX
// because that one is set to 0 for each model.
struct ModelRow {
  const char *file;
  uInt8 kind;
  float scale;
  // A value of -1 means the model has no shadow extents; SetProjection then warns and uses 1 for
  // both.
  float shadowX, shadowY;
  float zOffset;
  // Sizes in pixels for an unturned part at scale factor 1; the renderer swaps the x and y values
  // when the part is turned.
  int16 trayX, trayY, tileX, tileY, gapY;
  // When false, DecideFlags gives the part a mask, since pixels of its rectangle may stay
  // uncovered.
  bool fillsRect;
};

// The row index is the model number that requests carry, so inserting or reordering rows changes
// what existing callers draw. A file may appear in several rows with different parameters:
// frame_o.ptc is model 8 with tray 9 x 9, model 29 with 27 x 5 and model 41 with 5 x 27, and each
// loads its own geometry.
const ModelRow kModels[kRMModelCount] = {
    {"knob_h.ptc", kRMPatchModel, 0.9f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"knob_t.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"knob_d.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"pb_l.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"pb_h.ptc", kRMPatchModel, 0.9f, 1.2f, 1.5f, 0.5f, 0, 0, 0, 0, 0, false},
    {"pb_d.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"rocker.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"frame_i.ptc", kRMPatchModel, 0.4f, -1, -1, 0, 11, 11, 0, 0, 0, false},
    {"frame_o.ptc", kRMPatchModel, 0.4f, -1, -1, 0, 9, 9, 0, 0, 0, true},
    {"inc.ptc", kRMPatchModel, 1.0f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"toggle_s.ptc", kRMPatchModel, 0.6f, 3.0f, 1.5f, 0, 0, 0, 0, 0, 0, false},
    {"toggle_b.ptc", kRMPatchModel, 0.5f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"tank.ptc", kRMPatchModel, 0.9f, -1, -1, 0, N, 3, 0, 0, 0, true},
    {"therm_h.ptc", kRMPatchModel, 0.7f, -1, -1, 0, N, 3, N, 10, 1, true},
    {"therm_e.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 16, 8, 0, 0, 0, false},
    {"meter_f.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"meter_g.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"meter_h.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"gauge_f.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"rockerl.ptc", kRMPatchModel, 0.7f, 1.44f, 1.5f, 0, 0, 0, 0, 0, 0, false},
    {"rockerr.ptc", kRMPatchModel, 0.7f, 1.2f, 1.5f, 0, 0, 0, 0, 0, 0, false},
    {"slidet.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"slided.3ds", kRM3DSModel, 0, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"slideh.3ds", kRM3DSModel, 0, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"squreled.3ds", kRM3DSModel, 0, -1, -1, 0, 0, 0, 0, 0, 0, true},
    {"slider_d.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 14, 14, 0, 0, 0, false},
    {"slider_b.3ds", kRM3DSModel, 0, -1, -1, 0, 10, N, 0, 0, 0, false},
    {"slider_f.3ds", kRM3DSModel, 0, -1, -1, 0, 3, 3, 0, 0, 0, true},
    {"tb_h.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 101, N, 0, 0, 0, true},
    {"frame_o.ptc", kRMPatchModel, 0.4f, -1, -1, 0, 27, 5, 0, 0, 0, true},
    {"frame_i.ptc", kRMPatchModel, 0.4f, -1, -1, 0, 13, 5, 0, 0, 0, true},
    {"slider_t.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"pro_bar.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 8, N, 0, 0, 0, true},
    {"box_inc.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 42, N, 0, 0, 0, true},
    {"box_incp.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 42, N, 0, 0, 0, true},
    {"arrow.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"pro_bar_in.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 9, N, 0, 0, 0, true},
    {"tb_h_in.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, true},
    {"tab.ptc", kRMPatchModel, 0.4f, -1, -1, 0, 9, 9, 0, 0, 0, false},
    {"boxshadow.3ds", kRM3DSModel, 0, -1, -1, 0, 11, 11, 0, 0, 0, false},
    {"toggle_su.ptc", kRMPatchModel, 0.8f, 3.8f, 3.8f, 0, 0, 0, 0, 0, 0, false},
    {"frame_o.ptc", kRMPatchModel, 0.4f, -1, -1, 0, 5, 27, 0, 0, 0, true},
    {"attank.ptc", kRMPatchModel, 0.9f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"bowvalve.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
    {"rectvalve.ptc", kRMPatchModel, 0.7f, -1, -1, 0, 0, 0, 0, 0, 0, false},
};

// Runs parallel to kModels by index. An entry starts with kind kRMNoModel, which is why the
// release loop accepts that kind.
RMModel gModels[kRMModelCount];

std::string ModelsFolder() {
  PathHolder folder;
  char text[4096];
  if (FEngineDirPath(folder.out()) != kErrNone || FPathToNativeText(folder.get(), text, sizeof text, 0) != kErrNone)
    return std::string();
  return std::string(text) + "/models/";
}

// Flags are only added to, so the loaded and missing bits survive. The aspect has no column in the
// table and is left alone here.
void SetParameters(RMModel *m, const ModelRow &row) {
  m->kind = row.kind;
  m->scale = row.scale;
  m->shadowX = row.shadowX, m->shadowY = row.shadowY;
  m->zOffset = row.zOffset;
  m->trayX = row.trayX, m->trayY = row.trayY;
  m->tileX = row.tileX, m->tileY = row.tileY;
  m->gapX = 0, m->gapY = row.gapY;
  if (row.fillsRect) m->flags |= kRMModelFillsRect;
}
}  // namespace

const char *RMModelFile(int32 model) { return model >= 0 && model < kRMModelCount ? kModels[model].file : ""; }

// The pointer refers to static storage and stays valid after RMReleaseModels, which empties
// entries but does not move them. The renderer casts an unsigned model number to int32, so a huge
// one arrives negative and gives null.
RMModel *RMModelEntry(int32 model) { return model >= 0 && model < kRMModelCount ? &gModels[model] : nullptr; }

int32 RMLoadModel(int32 model) {
  RMModel *m = RMModelEntry(model);
  if (!m) {
    DInternalWarn("Model does not exist");
    return 0;
  }
  // Loaded means settled, not necessarily usable. After a failed call the renderer sets this bit
  // itself, so an entry that is also marked missing answers 0 from then on without touching the
  // disk.
  if (m->flags & kRMModelLoaded) return (m->flags & kRMModelMissing) ? 0 : 1;
  const std::string path = ModelsFolder() + kModels[model].file;
  // Opening the file first tells an absent file from one that its reader rejects; only the absent
  // one is marked missing.
  if (FILE *probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    m->flags |= kRMModelMissing;
    return 0;
  }
  // This must precede the reading: the kind set here picks the reader, and the readers expect the
  // table parameters in place.
  SetParameters(m, kModels[model]);
  const bool read = m->kind == kRMPatchModel ? RMReadPatchFile(path.c_str(), m) : RMRead3DSFile(path.c_str(), m);
  if (!read) return 0;
  m->flags |= kRMModelLoaded;
  return 1;
}

void RMReleaseModels(void) {
  for (RMModel &m : gModels) {
    // An unknown kind only raises a warning; the entry is still released.
    if (m.kind != kRMPatchModel && m.kind != kRM3DSModel && m.kind != kRMNoModel)
      DInternalWarn("There are no other model types!");
    RMFreeModelGeometry(&m);
    // Clearing the bit makes the next RMLoadModel read the file again. A missing entry keeps its
    // bits, so the search is not repeated.
    if (!(m.flags & kRMModelMissing)) m.flags &= ~uInt32(kRMModelLoaded);
  }
}
