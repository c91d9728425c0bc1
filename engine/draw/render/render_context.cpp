/*
 * Owns the off-screen buffer and the OSMesa context that draws into it, and the separate buffer of
 * composed pixels. RMSetupContext is the way in for GL work: it grows the buffer, makes a context
 * if none is left, and binds it at the requested size. The order matters, because growing the
 * buffer destroys the context bound to the old address. Pointers handed out here go stale when
 * their buffer grows or RMFreeContext runs.
 */
#include "draw/render/render_context.h"

#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"

// The fourth component, 1, makes this a point light at a place, not a direction.
const float kRMLightPosition[4] = {-100.0f, 100.0f, 200.0f, 1.0f};

namespace {
struct RenderBuffer {
  UHandle pixels = nullptr;
  int32 width = 0, height = 0;
  OSMesaContext context = nullptr;
  bool contextFailed = false;
};
RenderBuffer gRender;
UHandle gDest = nullptr;
bool gResetLight = true;

void DestroyContext() {
  if (gRender.context) {
    if (const RMGLTable *gl = RMGL()) gl->OSMesaDestroyContext(gRender.context);
  }
  gRender.context = nullptr;
}

// "Mesa 3.0", "Mesa3.0" and "Mesa-3.0" keep the light where it was set.
bool VersionKeepsLight(const char *version) {
  // The name may stand anywhere in the text: "1.2 Mesa 3.4" is found but fails the "3.0" test, so
  // its light is set before each draw.
  const char *mesa = version ? std::strstr(version, "Mesa") : nullptr;
  if (!mesa) return false;
  mesa += 4;
  if (*mesa == ' ' || *mesa == '-') ++mesa;
  return std::strncmp(mesa, "3.0", 3) == 0;
}

// Needs gRender.pixels to be allocated. On failure no context is left behind, so the next setup
// tries again.
bool CreateContext(const RMGLTable *gl) {
  DestroyContext();
  gRender.context = gl->OSMesaCreateContext(OSMESA_RGBA, nullptr);
  if (!gRender.context) {
    DPrintf("Unable to create OSMesa Context");
    return false;
  }
  if (!gl->OSMesaMakeCurrent(gRender.context, *gRender.pixels, GL_UNSIGNED_BYTE, gRender.width, gRender.height)) {
    DPrintf("Unable to make the context current");
    DestroyContext();
    return false;
  }
  gl->OSMesaPixelStore(OSMESA_Y_UP, 1);
  gl->glClearDepth(1.0);
  gl->glEnable(GL_LIGHT0);
  // GL transforms a light position by the current modelview matrix, so the identity must be loaded
  // before GL_POSITION is set.
  gl->glLoadIdentity();
  const char *version = reinterpret_cast<const char *>(gl->glGetString(GL_VERSION));
  DPrintf("GL_VERSION: %s!", version ? version : "");
  gResetLight = !VersionKeepsLight(version);
  static const float kWhite[4] = {1, 1, 1, 1};
  gl->glLightfv(GL_LIGHT0, GL_POSITION, kRMLightPosition);
  gl->glLightfv(GL_LIGHT0, GL_DIFFUSE, kWhite);
  gl->glLightfv(GL_LIGHT0, GL_SPECULAR, kWhite);
  gl->glLightfv(GL_LIGHT0, GL_AMBIENT, kWhite);
  gl->glClearColor(0, 0, 0, 0);
  gl->glEnable(GL_SCISSOR_TEST);
  gl->glDisable(GL_DITHER);
  gl->glEnableClientState(GL_VERTEX_ARRAY);
  gl->glEnableClientState(GL_NORMAL_ARRAY);
  gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl->glHint(GL_POLYGON_SMOOTH_HINT, GL_DONT_CARE);
  gl->glCullFace(GL_BACK);
  gl->glEnable(GL_CULL_FACE);
  gl->glFrontFace(GL_CW);
  return true;
}

// The buffer at least width x height; false when it cannot be had (the
// old one is kept). A move destroys the context.
bool GrowBuffer(int32 width, int32 height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (gRender.pixels && width <= gRender.width && height <= gRender.height) return true;
  // Each side grows on its own: a 200 x 100 buffer asked for 150 x 300 becomes 200 x 300, 240000
  // bytes.
  const int32 w = width > gRender.width ? width : gRender.width;
  const int32 h = height > gRender.height ? height : gRender.height;
  const int64 bytes = int64(w) * int64(h) * 4;
  if (bytes > 0x7FFFFFFF) return false;
  UHandle grown = AZNewHandle(size_t(bytes));
  if (!grown) return false;
  // The new buffer is already in hand, so a failed allocation has cost nothing. The context goes
  // before the pixels it points at; the old contents are not copied.
  DestroyContext();
  if (gRender.pixels) (void)AZDisposeHandle(gRender.pixels);
  gRender.pixels = grown;
  gRender.width = w, gRender.height = h;
  return true;
}
}  // namespace

const RMGLTable *RMSetupContext(int32 width, int32 height) {
  const RMGLTable *gl = RMGL();
  if (!gl) return nullptr;
  if (!GrowBuffer(width, height)) {
    DPrintf("Unable to allocate the render buffer");
    return nullptr;
  }
  // Tested after GrowBuffer, which may just have destroyed the context.
  if (!gRender.context && !CreateContext(gl)) return nullptr;
  // Bound again on every call, because the size sets the row spacing: a render 100 pixels wide has
  // rows 400 bytes apart, however wide the buffer is.
  if (!gl->OSMesaMakeCurrent(gRender.context, *gRender.pixels, GL_UNSIGNED_BYTE, width < 1 ? 1 : width,
                             height < 1 ? 1 : height)) {
    DPrintf("Unable to make the context current");
    return nullptr;
  }
  return gl;
}

uInt8 *RMRenderPixels(void) { return gRender.pixels ? reinterpret_cast<uInt8 *>(*gRender.pixels) : nullptr; }

uInt8 *RMRenderScratch(int32 width, int32 height) {
  if (!GrowBuffer(width, height)) return nullptr;
  return RMRenderPixels();
}

uInt32 *RMDestPixels(int32 count) {
  // Counted in 64 bits so that a large count cannot wrap before the limit is tested; a count below
  // 1 still gets one pixel.
  const int64 bytes = int64(count < 1 ? 1 : count) * 4;
  if (bytes > 0x7FFFFFFF) return nullptr;
  if (!gDest) {
    gDest = AZNewHandle(size_t(bytes));
    if (!gDest) {
      DPrintf("Couldn't alloc dest buffer");
      return nullptr;
    }
  } else if (AZGetHandleSize(gDest) < bytes && AZSetHandleSize(gDest, int32(bytes)) != kErrNone) {
    DPrintf("Couldn't resize dest buffer");
    return nullptr;
  }
  return reinterpret_cast<uInt32 *>(*gDest);
}

bool RMResetLightEachDraw(void) { return gResetLight; }

void RMFreeContext(void) {
  DestroyContext();
  if (gRender.pixels) (void)AZDisposeHandle(gRender.pixels);
  if (gDest) (void)AZDisposeHandle(gDest);
  // Zero sizes make the next GrowBuffer allocate afresh.
  gRender = RenderBuffer{};
  gDest = nullptr;
}
