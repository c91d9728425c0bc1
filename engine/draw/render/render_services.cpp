// The renderer's engine-wide settings and lifetime: how pixels reach the
// port (alpha blending, mask blits), the picture scale factor of 3-D
// content, and shutdown.
#include "draw/render/part_models.h"
#include "draw/render/part_renderer.h"
#include "draw/render/render.h"
#include "draw/render/render_context.h"
#include "draw/render/render_internal.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/extcode.h"

namespace {
bool gAlphaBlend = false;
bool gMaskBlit = false;
double gScaleFactor = 1.0;
bool gWireframeRequest = false;

bool ConfigFlag(const char *key) {
  Bool32 on = 1;  // both keys default to true
  (void)CfgGetDefaultC(kCfgBool, key, &on);
  return on != 0;
}
}  // namespace

// This platform is of the NT family, so only the keys and the blending
// function decide.
void RMInitBlending(void) {
  gMaskBlit = ConfigFlag("useMaskBlit");
  gAlphaBlend = false;
  ExtLibModule library = nullptr;
  if (LoadExternalLib("msimg32.dll", &library, nullptr) == kErrNone) {
    void *function = nullptr;
    gAlphaBlend = LoadExternalFunc("AlphaBlend", &library, &function) == kErrNone && function;
    UnloadExternalLib(library);
  }
  gAlphaBlend = gAlphaBlend && ConfigFlag("useAlphaBlend");
}

bool RMUseAlphaBlend(void) { return gAlphaBlend; }
bool RMUseMaskBlit(void) { return gMaskBlit; }
void RMSetBlending(bool alphaBlend, bool maskBlit) { gAlphaBlend = alphaBlend, gMaskBlit = maskBlit; }

double RMSetScaleFactor(double factor) {
  if (factor > 100) DInternalWarn("That's quite a scale factor you've got there buddy.");
  const double previous = gScaleFactor;
  gScaleFactor = factor;
  return previous;
}

double RMScaleFactor(void) { return gScaleFactor; }

void RMToggleWireframe(void) { gWireframeRequest = !gWireframeRequest; }

bool RMTakeWireframeRequest(void) {
  const bool raised = gWireframeRequest;
  gWireframeRequest = false;
  return raised;
}

int32 RMPurgeCache(void) { return RMCacheFlush(); }

void RMShutdown(void) {
  RMFreeContext();
  (void)RMCacheFlush();
  RMReleaseModels();
  RMFreeSceneBuffer();
}
